#include "process/supervisor.hpp"

#include <fcntl.h>
#include <poll.h>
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
// In the child: where fatal() tells the parent not to restart it.
int fatal_report_fd = -1;

void on_signal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  errno = saved;
}

void tell_parent_start_up_failed() {
  const char mark = 'F';
  [[maybe_unused]] const ssize_t ignored = ::write(fatal_report_fd, &mark, 1);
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

#if !defined(__linux__)
// Without PR_SET_PDEATHSIG: the parent holds the only write end of this
// pipe, so the child reads end-of-file exactly when the parent is gone.
int parent_alive_pipe[2] = {-1, -1};

void exit_when_parent_ends() {
  std::thread([fd = parent_alive_pipe[0]] {
    char byte;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(1);
  }).detach();
}
#endif

// In the child, before the program runs.
void become_overlay_process(pid_t parent, int fatal_write_end) {
  set_handlers(SIG_DFL);
  const sigset_t handled = handled_signals();
  ::sigprocmask(SIG_UNBLOCK, &handled, nullptr);
  ::close(wake_pipe[0]);
  ::close(wake_pipe[1]);
#if defined(__linux__)
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#else
  ::close(parent_alive_pipe[1]);
  exit_when_parent_ends();
#endif
  // The parent may have died before the death signal was armed.
  if (::getppid() != parent)
    ::_exit(1);
  fatal_report_fd = fatal_write_end;
  set_fatal_listener(tell_parent_start_up_failed);
}

struct Child {
  pid_t pid;
  int fatal_read_end;
  Clock::time_point started;
};

std::optional<Child> start_child(const std::function<void()>& program) {
  int fatal_pipe[2];
  if (!make_pipe(fatal_pipe))
    return std::nullopt;
  const pid_t parent = ::getpid();
  // Blocked across fork, so a signal cannot reach the child while it still
  // has the parent's handlers.
  const sigset_t handled = handled_signals();
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &handled, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fatal_pipe[0]);
    become_overlay_process(parent, fatal_pipe[1]);
    program();
    ::_exit(0);
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  ::close(fatal_pipe[1]);
  if (pid < 0) {
    ::close(fatal_pipe[0]);
    return std::nullopt;
  }
  return Child{pid, fatal_pipe[0], Clock::now()};
}

ChildEnd describe_end(const Child& child, int status) {
  ChildEnd end;
  if (WIFSIGNALED(status))
    end.signal = WTERMSIG(status);
  else
    end.exit_status = WEXITSTATUS(status);
  char mark = 0;
  end.reported_fatal = ::read(child.fatal_read_end, &mark, 1) == 1 && mark == 'F';
  ::close(child.fatal_read_end);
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

void supervise(const std::function<void()>& program, RestartTimings timings) {
  if (!make_pipe(wake_pipe))
    report_and_exit("cannot make a pipe to watch the overlay process", 1);
#if !defined(__linux__)
  if (::pipe(parent_alive_pipe) != 0)
    report_and_exit("cannot make a pipe to watch the overlay process", 1);
  ::fcntl(parent_alive_pipe[1], F_SETFD, FD_CLOEXEC);
#endif
  set_handlers(on_signal);

  RestartPolicy policy(timings);
  std::optional<Child> child = start_child(program);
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
      child = start_child(program);
      if (!child)
        report_and_exit("cannot start the overlay process again", 1);
    }
  }
}

}  // namespace petalune::process
