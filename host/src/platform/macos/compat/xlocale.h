// Apple's <xlocale.h>: the C library's functions that take an explicit
// locale. libc++ includes it on Apple platforms. glibc declares most of them
// itself (with _GNU_SOURCE); the formatted input and output functions it
// lacks are declared here as Apple's xlocale(3) documents them.
#pragma once

#include <ctype.h>
#include <locale.h>
#include <stddef.h>
#include <stdlib.h>

// glibc's isdigit_l and isxdigit_l are also macros that read the locale
// structure; Apple's are functions, which libc++ calls with a null locale.
#undef isdigit_l
#undef isxdigit_l

#ifdef __cplusplus
extern "C" {
#endif
int snprintf_l(char* buffer, size_t size, locale_t locale, const char* format, ...);
int asprintf_l(char** result, locale_t locale, const char* format, ...);
int sscanf_l(const char* text, locale_t locale, const char* format, ...);
#ifdef __cplusplus
}
#endif
