#include "process/supervisor.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "core/fatal.hpp"
#include "process/restart_policy.hpp"

namespace petalune::process {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array kForwardedSignals{SIGTERM, SIGINT, SIGHUP};

// Signal handlers only write the signal's number here; the loop reads it.
int wake_pipe[2] = {-1, -1};
// In the overlay process: where fatal() tells the parent not to restart it.
int report_to_parent_fd = -1;

void on_signal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  errno = saved;
}

void tell_parent_start_up_failed() {
  const char mark = 'F';
  [[maybe_unused]] const ssize_t ignored = ::write(report_to_parent_fd, &mark, 1);
}

bool make_pipe(int (&ends)[2]) {
  if (::pipe(ends) != 0)
    return false;
  for (int fd : ends) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return true;
}

void set_handlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kForwardedSignals)
    ::sigaction(signal, &action, nullptr);
  ::sigaction(SIGCHLD, &action, nullptr);
}

sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kForwardedSignals)
    sigaddset(&set, signal);
  sigaddset(&set, SIGCHLD);
  return set;
}

[[noreturn]] void report_and_exit(const char* report, int status) {
  std::fprintf(stderr, "Petalune: %s\n", report);
  std::fflush(stderr);
  ::_exit(status);
}

// Ends this process by the signal, with its default action, as the child
// ended or as the sender asked.
[[noreturn]] void end_by_signal(int signal) {
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

// In the forked child: async-signal-safe calls only, up to the exec.
[[noreturn]] void start_in_child(const ChildStart& start, pid_t parent, int report_fd) {
  set_handlers(SIG_DFL);
  const sigset_t handled = handled_signals();
  ::sigprocmask(SIG_UNBLOCK, &handled, nullptr);
  ::close(wake_pipe[0]);
  ::close(wake_pipe[1]);
#if defined(__linux__)
  // Kept across exec: the overlay process never outlives the parent.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // The parent may have died before the death signal was armed.
  if (::getppid() != parent)
    ::_exit(1);
  // At a fixed number, so the exec'd program can be told where in advance.
  if (report_fd == kChildReportFd)
    ::fcntl(report_fd, F_SETFD, 0);
  else if (::dup2(report_fd, kChildReportFd) < 0)
    ::_exit(127);
  start(kChildReportFd);
  ::_exit(127);
}

struct Child {
  pid_t pid;
  int report_fd;
  Clock::time_point started;
};

std::optional<Child> start_child(const ChildStart& start) {
  // One socket pair: the child writes its start-up failure mark on it, and
  // reads end-of-file from it once the parent is gone.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
    return std::nullopt;
  for (int fd : ends)
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  const pid_t parent = ::getpid();
  // Blocked across fork, so a signal cannot reach the child while it still
  // has the parent's handlers.
  const sigset_t handled = handled_signals();
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &handled, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    start_in_child(start, parent, ends[1]);
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    return std::nullopt;
  }
  return Child{pid, ends[0], Clock::now()};
}

ChildEnd describe_end(const Child& child, int status) {
  ChildEnd end;
  if (WIFSIGNALED(status))
    end.signal = WTERMSIG(status);
  else
    end.exit_status = WEXITSTATUS(status);
  char mark = 0;
  end.reported_fatal = ::read(child.report_fd, &mark, 1) == 1 && mark == 'F';
  ::close(child.report_fd);
  end.lifetime = Clock::now() - child.started;
  return end;
}

void report_restart(const ChildEnd& end, std::chrono::milliseconds delay) {
  std::fprintf(stderr,
               "Petalune: the overlay process ended by signal %d (%s); restarting it in %lld ms\n",
               end.signal, ::strsignal(end.signal), static_cast<long long>(delay.count()));
  std::fflush(stderr);
}

[[noreturn]] void report_give_up(const GiveUp& gave_up) {
  std::fprintf(stderr,
               "Petalune: the overlay process crashed %d times in a row right after starting; "
               "giving up\n",
               gave_up.crashes);
  std::fflush(stderr);
  ::_exit(1);
}

// Reads the signals the handlers noted. Gives the last request to end, if any.
int drain_wake_pipe() {
  int requested_end = 0;
  unsigned char bytes[64];
  ssize_t count;
  while ((count = ::read(wake_pipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      if (bytes[i] != SIGCHLD)
        requested_end = bytes[i];
    }
  }
  return requested_end;
}

// No restart due: the loop waits for signals alone.
constexpr Clock::time_point kNoRestart = Clock::time_point::max();

int poll_timeout(Clock::time_point restart_at) {
  if (restart_at == kNoRestart)
    return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(restart_at - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

void supervise(const ChildStart& start, RestartTimings timings) {
  if (!make_pipe(wake_pipe))
    report_and_exit("cannot make a pipe to watch the overlay process", 1);
  set_handlers(on_signal);

  RestartPolicy policy(timings);
  std::optional<Child> child = start_child(start);
  if (!child)
    report_and_exit("cannot start the overlay process", 1);
  Clock::time_point restart_at = kNoRestart;
  int requested_end = 0;

  for (;;) {
    pollfd wake{wake_pipe[0], POLLIN, 0};
    if (::poll(&wake, 1, poll_timeout(restart_at)) < 0 && errno != EINTR)
      report_and_exit("cannot wait for the overlay process", 1);

    if (const int request = drain_wake_pipe(); request != 0) {
      requested_end = request;
      if (child)
        ::kill(child->pid, request);
    }

    if (child) {
      int status = 0;
      if (::waitpid(child->pid, &status, WNOHANG) == child->pid) {
        const ChildEnd end = describe_end(*child, status);
        child.reset();
        if (requested_end == 0) {
          const Decision decision = policy.decide(end);
          if (const auto* exit = std::get_if<EndWithStatus>(&decision)) {
            std::fflush(nullptr);
            ::_exit(exit->status);
          }
          if (const auto* signal = std::get_if<EndWithSignal>(&decision))
            end_by_signal(signal->signal);
          if (const auto* gave_up = std::get_if<GiveUp>(&decision))
            report_give_up(*gave_up);
          const auto delay = std::get<RestartAfter>(decision).delay;
          report_restart(end, delay);
          restart_at = Clock::now() + delay;
        }
      }
    }

    if (!child && requested_end != 0)
      end_by_signal(requested_end);
    if (!child && restart_at != kNoRestart && Clock::now() >= restart_at) {
      restart_at = kNoRestart;
      child = start_child(start);
      if (!child)
        report_and_exit("cannot start the overlay process again", 1);
    }
  }
}

void become_supervised_child(int report_fd) {
  // Helpers the program starts (web processes, xdg-open) must not hold it.
  ::fcntl(report_fd, F_SETFD, FD_CLOEXEC);
  report_to_parent_fd = report_fd;
  set_fatal_listener(tell_parent_start_up_failed);
#if !defined(__linux__)
  // No parent-death signal here: end-of-file on the line says the parent is gone.
  std::thread([report_fd] {
    char byte;
    for (;;) {
      const ssize_t got = ::read(report_fd, &byte, 1);
      if (got == 0 || (got < 0 && errno != EINTR))
        ::_exit(1);
    }
  }).detach();
#endif
}

}  // namespace petalune::process
