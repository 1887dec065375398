#include "process/action_channel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/detached_thread.hpp"

namespace petalune::process {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kDone = "ok\n";
// A sender of our own writes its line at once; one that stalls is dropped.
constexpr std::chrono::milliseconds kPeerReadTimeout{2000};
constexpr int kBacklog = 8;
// Senders waiting for their line to come in at one time. Each waits beside
// the others, so none holds up the rest; past this many the one that has
// waited longest is dropped, so a flood costs a bounded few descriptors.
constexpr std::size_t kMaxWaitingSenders = 16;

#if defined(MSG_NOSIGNAL)
constexpr int kNoSigPipe = MSG_NOSIGNAL;
#else
constexpr int kNoSigPipe = 0;
#endif

Error system_error(const std::string& what) {
  return Error{what + ": " + std::strerror(errno)};
}

Result<sockaddr_un> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path)
    return Error{"the socket's path is too long: " + text};
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

void set_timeout(int fd, int option, std::chrono::milliseconds timeout) {
  timeval value{};
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

bool send_text(int fd, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL: a peer that has gone must not end this process by SIGPIPE.
    const ssize_t sent = ::send(fd, text.data(), text.size(), kNoSigPipe);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return false;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// What the bytes received so far come to.
enum class Line { incomplete, complete, refused };

// One line of at most max_bytes, line feed included, and nothing after it.
// A complete line loses its line feed.
Line line_in(std::string& received, std::size_t max_bytes) {
  const std::size_t end = received.find('\n');
  if (end == std::string::npos)
    return received.size() < max_bytes ? Line::incomplete : Line::refused;
  if (end + 1 != received.size() || received.size() > max_bytes)
    return Line::refused;
  received.pop_back();
  return Line::complete;
}

// Takes what has arrived on fd into received, which holds less than
// max_bytes; false at the end of the stream or on an error.
bool receive_some(int fd, std::string& received, std::size_t max_bytes) {
  char buffer[kMaxActionMessage];
  const std::size_t room = std::min(sizeof buffer, max_bytes - received.size());
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, room, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return true;
    if (got <= 0)
      return false;
    received.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
}

// Reads one line of at most max_bytes (line feed included) before the
// deadline; nullopt for anything else.
std::optional<std::string> read_line(int fd, std::size_t max_bytes, Clock::time_point deadline) {
  std::string received;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
      return std::nullopt;
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0 || !receive_some(fd, received, max_bytes))
      return std::nullopt;
    switch (line_in(received, max_bytes)) {
      case Line::complete:
        return received;
      case Line::refused:
        return std::nullopt;
      case Line::incomplete:
        break;
    }
  }
}

// The kernel's word on who connected, not anything the peer says.
bool peer_is(int connection, unsigned uid) {
#if defined(__linux__)
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         size == sizeof peer && peer.uid == uid;
#else
  uid_t peer_uid = 0;
  gid_t peer_gid = 0;
  return ::getpeereid(connection, &peer_uid, &peer_gid) == 0 && peer_uid == uid;
#endif
}

// A socket or accepted connection that no started program inherits, and
// whose writes to a peer that has gone never raise SIGPIPE (where send()
// cannot be told so with MSG_NOSIGNAL).
[[maybe_unused]] int close_on_exec(int fd) {
  if (fd >= 0) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  }
  return fd;
}

int new_socket() {
#if defined(SOCK_CLOEXEC)
  return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
  return close_on_exec(::socket(AF_UNIX, SOCK_STREAM, 0));
#endif
}

int accept_connection(int listener) {
#if defined(__linux__)
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
#else
  return close_on_exec(::accept(listener, nullptr, nullptr));
#endif
}

void run_action(int connection, const std::string& name, const RunMenuCommand& run_command) {
  if (!is_launcher_action(name))
    return;
  if (name == kQuitId) {
    // The program ends inside the command; the answer goes first.
    send_text(connection, kDone);
    run_command(name);
    return;
  }
  run_command(name);
  send_text(connection, kDone);
}

// A sender whose line has not all come in yet.
struct Waiting {
  UniqueFd connection;
  std::string received;
  Clock::time_point deadline;
};

// Takes the next connection, if one is there; false when the listener
// itself is broken and serving must end.
bool accept_into(int listener, unsigned allowed_uid, std::vector<Waiting>& waiting) {
  UniqueFd connection(accept_connection(listener));
  if (!connection) {
    if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN || errno == EWOULDBLOCK)
      return true;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // Out of descriptors or memory for a moment: try again shortly
      // instead of spinning.
      ::usleep(100'000);
      return true;
    }
    return false;
  }
  // Another user's connection is closed at once, before it is read.
  if (!peer_is(connection.get(), allowed_uid))
    return true;
  if (waiting.size() >= kMaxWaitingSenders)
    waiting.erase(waiting.begin());
  waiting.push_back({std::move(connection), {}, Clock::now() + kPeerReadTimeout});
  return true;
}

void serve_forever(int listener, unsigned allowed_uid, const RunMenuCommand& run_command) {
  // A connection that goes before it is accepted must not leave accept()
  // waiting for the next while others wait to be read. The flag is on the
  // listener the supervising parent shares, which never accepts.
  ::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK);
  std::vector<Waiting> waiting;
  std::vector<pollfd> watched;
  for (;;) {
    const auto now = Clock::now();
    std::erase_if(waiting, [now](const Waiting& sender) { return sender.deadline <= now; });
    int timeout = -1;
    watched.assign(1, pollfd{listener, POLLIN, 0});
    for (const Waiting& sender : waiting) {
      watched.push_back(pollfd{sender.connection.get(), POLLIN, 0});
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(sender.deadline - now);
      timeout = std::min(timeout < 0 ? INT_MAX : timeout, static_cast<int>(left.count()));
    }
    if (::poll(watched.data(), watched.size(), timeout) < 0) {
      if (errno != EINTR)
        ::usleep(100'000);
      continue;
    }
    // The senders already waiting first, in the order they came.
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      if (watched[i + 1].revents == 0)
        continue;
      Waiting& sender = waiting[i];
      Line line = Line::refused;
      if (receive_some(sender.connection.get(), sender.received, kMaxActionMessage))
        line = line_in(sender.received, kMaxActionMessage);
      if (line == Line::incomplete)
        continue;
      if (line == Line::complete)
        run_action(sender.connection.get(), sender.received, run_command);
      sender.deadline = Clock::time_point::min();  // done with: closed below
    }
    std::erase_if(
        waiting, [](const Waiting& sender) { return sender.deadline == Clock::time_point::min(); });
    if ((watched[0].revents & (POLLERR | POLLNVAL)) != 0)
      return;
    if ((watched[0].revents & POLLIN) != 0 && !accept_into(listener, allowed_uid, waiting))
      return;
  }
}

}  // namespace

Result<UniqueFd> listen_for_actions(const std::filesystem::path& path) {
  Result<sockaddr_un> address = address_of(path);
  if (!address)
    return address.error();
  UniqueFd listener(new_socket());
  if (!listener)
    return system_error("cannot make a socket");
  // A socket left by an earlier run (the kernel never removes the name);
  // the lock says that no copy uses it any more.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return system_error("cannot remove the old " + path.string());
  // Private to the user, as is the folder around it.
  const mode_t old_mask = ::umask(077);
  const int bound =
      ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  ::umask(old_mask);
  if (bound != 0)
    return system_error("cannot bind " + path.string());
  if (::listen(listener.get(), kBacklog) != 0)
    return system_error("cannot listen on " + path.string());
  return listener;
}

void serve_actions(UniqueFd listener, unsigned allowed_uid, RunMenuCommand run_command) {
  auto shared_listener = std::make_shared<UniqueFd>(std::move(listener));
  spawn_detached([shared_listener, allowed_uid, run_command = std::move(run_command)] {
    serve_forever(shared_listener->get(), allowed_uid, run_command);
  });
}

Status send_action(const std::filesystem::path& path, std::string_view name,
                   std::chrono::milliseconds timeout) {
  Result<sockaddr_un> address = address_of(path);
  if (!address)
    return address.error();
  UniqueFd connection(new_socket());
  if (!connection)
    return system_error("cannot make a socket");
  // A connect to a full queue waits, but no longer than the send timeout.
  set_timeout(connection.get(), SO_SNDTIMEO, timeout);
  if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
      0)
    return system_error("cannot connect to " + path.string());
  const auto deadline = Clock::now() + timeout;
  if (!send_text(connection.get(), std::string(name) + "\n"))
    return system_error("cannot send the action");
  const std::optional<std::string> answer = read_line(connection.get(), kDone.size(), deadline);
  if (!answer || *answer + "\n" != kDone)
    return Error{"it did not carry out the action"};
  return success();
}

}  // namespace petalune::process
