// Collects what the code under test writes to standard error (descriptor 2)
// while the object lives, for checking the one-line failure reports. A pipe
// drained by a thread, not a file, so that a test's file-size limit cannot
// cut the report short.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace petalune::testing {

class CapturedStderr {
 public:
  CapturedStderr() {
    int ends[2];
    if (::pipe(ends) != 0)
      std::abort();
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    reader_ = std::thread([this, read_end = ends[0]] {
      char buffer[512];
      ssize_t got;
      while ((got = ::read(read_end, buffer, sizeof buffer)) > 0)
        text_.append(buffer, static_cast<std::size_t>(got));
      ::close(read_end);
    });
  }
  ~CapturedStderr() { restore(); }
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // Everything written so far; standard error is given back at the first call.
  std::string text() {
    restore();
    return text_;
  }

 private:
  void restore() {
    if (saved_ < 0)
      return;
    std::fflush(stderr);
    // The pipe's last write end goes, so the reader sees its end.
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    reader_.join();
  }

  int saved_ = -1;
  std::thread reader_;
  std::string text_;
};

}  // namespace petalune::testing
