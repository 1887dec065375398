// glibc's unistd.h, plus what Apple's unistd.h declares beside the POSIX
// functions and the plain C++ files use on a Mac: the BSD getpeereid(3) and
// confstr(3)'s name for the per-user temporary folder.
#pragma once

#include_next <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

// The effective user and group of a UNIX-domain socket's peer.
int getpeereid(int socket, uid_t* euid, gid_t* egid);

#ifdef __cplusplus
}
#endif

// Darwin's own confstr(3) name: the user's private temporary folder (mode
// 0700), made on first use. The number is Apple's; only the name matters
// to a check that compiles nothing.
#define _CS_DARWIN_USER_TEMP_DIR 65537
