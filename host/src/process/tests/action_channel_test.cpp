#include "process/action_channel.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace petalune::process {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The commands the serving side ran, as the program's main thread would.
class Recorder {
 public:
  RunMenuCommand runner() {
    return [this](std::string_view id) {
      std::lock_guard lock(mutex_);
      ran_.emplace_back(id);
    };
  }
  std::vector<std::string> ran() {
    std::lock_guard lock(mutex_);
    return ran_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> ran_;
};

class ActionChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/petalune-actions-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
    socket_ = folder_ / kActionSocketName;
  }
  void TearDown() override { fs::remove_all(folder_); }

  UniqueFd listen() {
    Result<UniqueFd> listener = listen_for_actions(socket_);
    EXPECT_TRUE(listener) << listener.error().message;
    return listener ? std::move(*listener) : UniqueFd();
  }

  // A raw connection, for senders that do not follow the protocol.
  UniqueFd connect_raw() {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_.c_str());
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

  fs::path folder_;
  fs::path socket_;
  Recorder recorder_;
};

TEST_F(ActionChannelTest, AnActionRunsBeforeTheSenderHearsItIsDone) {
  serve_actions(listen(), ::getuid(), recorder_.runner());
  for (const char* name : {"night", "pause", "quit"}) {
    Status delivered = send_action(socket_, name, 10s);
    ASSERT_TRUE(delivered) << name << ": " << delivered.error().message;
  }
  // The answer to quit goes out first, since quit ends the program; its
  // command follows at once.
  for (int wait = 0; recorder_.ran().size() < 3 && wait < 200; ++wait)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(recorder_.ran(), (std::vector<std::string>{"night", "pause", "quit"}));
}

TEST_F(ActionChannelTest, WithNobodyListeningTheSenderIsToldWhy) {
  Status no_socket = send_action(socket_, "pause", 10s);
  ASSERT_FALSE(no_socket);
  EXPECT_EQ(no_socket.error().message,
            "cannot connect to " + socket_.string() + ": No such file or directory");

  // The name a copy that has ended leaves behind.
  listen().reset();
  ASSERT_TRUE(fs::exists(socket_));
  Status stale = send_action(socket_, "pause", 10s);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message,
            "cannot connect to " + socket_.string() + ": Connection refused");

  // The next copy to hold the lock takes the name over.
  serve_actions(listen(), ::getuid(), recorder_.runner());
  Status delivered = send_action(socket_, "night", 10s);
  EXPECT_TRUE(delivered) << delivered.error().message;
}

// The overlay process accepts; while it is being restarted, nobody does, and
// the sender waits in the queue for the next one.
TEST_F(ActionChannelTest, AnActionSentWhileNobodyAcceptsWaitsForTheNextServer) {
  UniqueFd listener = listen();
  auto sent = std::async(std::launch::async, [&] { return send_action(socket_, "pause", 20s); });
  ASSERT_EQ(sent.wait_for(300ms), std::future_status::timeout) << "answered with nobody serving";
  serve_actions(std::move(listener), ::getuid(), recorder_.runner());
  Status delivered = sent.get();
  ASSERT_TRUE(delivered) << delivered.error().message;
  EXPECT_EQ(recorder_.ran(), std::vector<std::string>{"pause"});
}

TEST_F(ActionChannelTest, APeerOfAnotherUserIsRefused) {
  // The socket's owner stands in for another user: the server expects uid + 1.
  {
    Recorder stand_in;
    serve_actions(listen(), ::getuid() + 1, stand_in.runner());
    EXPECT_FALSE(send_action(socket_, "quit", 5s)) << "another user's action was carried out";
    EXPECT_TRUE(stand_in.ran().empty());
  }
  if (::geteuid() != 0)
    GTEST_SKIP() << "a process of another user needs root to start";
  // A real process of another user, let through the folder and the socket's
  // own permissions, which alone keep it out otherwise: only the kernel's
  // word on the peer stops it.
  fs::remove(socket_);
  serve_actions(listen(), ::getuid(), recorder_.runner());
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(socket_, fs::perms::all);
  const pid_t other = ::fork();
  if (other == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
      ::_exit(3);
    ::_exit(send_action(socket_, "quit", 5s) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
      << "status " << status << ": 0 would mean carried out, 3 that the user could not be changed";
  EXPECT_TRUE(recorder_.ran().empty());
  // And the owner is still served.
  EXPECT_TRUE(send_action(socket_, "night", 5s));
  EXPECT_EQ(recorder_.ran(), std::vector<std::string>{"night"});
}

// Senders that connect and then say nothing, or half a name, or stay in the
// queue unaccepted, by the dozen: a real action still runs at once.
TEST_F(ActionChannelTest, IdleAndHalfSentConnectionsHoldUpNoRealAction) {
  serve_actions(listen(), ::getuid(), recorder_.runner());
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 40; ++i) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_.c_str());
    // A full queue refuses more at once (EAGAIN); those are simply not there.
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      continue;
    if (i % 2 == 0)
      ::send(fd.get(), "pau", 3, MSG_NOSIGNAL);
    idle.push_back(std::move(fd));
  }
  ASSERT_GE(idle.size(), 8u);
  // Well inside the time one idle sender is given: served one after another,
  // a single one of them would use it all.
  Status delivered = send_action(socket_, "night", 1500ms);
  ASSERT_TRUE(delivered) << delivered.error().message;
  EXPECT_EQ(recorder_.ran(), std::vector<std::string>{"night"});
}

TEST_F(ActionChannelTest, MessagesThatAreNoActionAreDroppedAndServingGoesOn) {
  serve_actions(listen(), ::getuid(), recorder_.runner());
  const auto answer_to = [&](const std::string& message) {
    UniqueFd connection = connect_raw();
    ::send(connection.get(), message.data(), message.size(), MSG_NOSIGNAL);
    char reply[16] = {};
    // The server closes the connection: end of file, or a reset when it
    // left unread bytes behind.
    const ssize_t got = ::recv(connection.get(), reply, sizeof reply, 0);
    return got > 0 ? std::string(reply, static_cast<std::size_t>(got)) : std::string();
  };
  EXPECT_EQ(answer_to("reset\n"), "") << "a menu command that is no launcher action";
  EXPECT_EQ(answer_to("mode_magic\n"), "");
  EXPECT_EQ(answer_to("pause\nquit\n"), "") << "more than one line";
  EXPECT_EQ(answer_to(std::string(kMaxActionMessage * 4, 'p')), "") << "a message too long";
  EXPECT_EQ(answer_to(std::string("\0\xff\xfe\x01pause\n", 9)), "") << "binary bytes";
  EXPECT_EQ(answer_to("pause\r\n"), "") << "a line ended the DOS way";
  EXPECT_EQ(answer_to("pau"), "") << "a sender that stalls mid-line is dropped in time";
  EXPECT_TRUE(recorder_.ran().empty());

  Status delivered = send_action(socket_, "night", 10s);
  ASSERT_TRUE(delivered) << delivered.error().message;
  EXPECT_EQ(recorder_.ran(), std::vector<std::string>{"night"});
}

TEST_F(ActionChannelTest, ASocketPathTooLongForTheSystemIsAnError) {
  const fs::path deep = folder_ / std::string(120, 'd') / kActionSocketName;
  EXPECT_FALSE(listen_for_actions(deep));
  EXPECT_FALSE(send_action(deep, "pause", 1s));
}

}  // namespace
}  // namespace petalune::process
