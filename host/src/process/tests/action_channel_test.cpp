#include "process/action_channel.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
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
    Result<Delivery> delivered = send_action(socket_, name, 10s);
    ASSERT_TRUE(delivered) << name << ": " << delivered.error().message;
    EXPECT_EQ(*delivered, Delivery::done);
  }
  // The answer to quit goes out first, since quit ends the program; its
  // command follows at once.
  for (int wait = 0; recorder_.ran().size() < 3 && wait < 200; ++wait)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(recorder_.ran(), (std::vector<std::string>{"night", "pause", "quit"}));
}

TEST_F(ActionChannelTest, WithNoCopyListeningNothingIsRunning) {
  Result<Delivery> no_socket = send_action(socket_, "pause", 10s);
  ASSERT_TRUE(no_socket) << no_socket.error().message;
  EXPECT_EQ(*no_socket, Delivery::not_running);

  // The name a copy that has ended leaves behind.
  listen().reset();
  ASSERT_TRUE(fs::exists(socket_));
  Result<Delivery> stale = send_action(socket_, "pause", 10s);
  ASSERT_TRUE(stale) << stale.error().message;
  EXPECT_EQ(*stale, Delivery::not_running);

  // The next copy to hold the lock takes the name over.
  serve_actions(listen(), ::getuid(), recorder_.runner());
  Result<Delivery> delivered = send_action(socket_, "night", 10s);
  ASSERT_TRUE(delivered) << delivered.error().message;
  EXPECT_EQ(*delivered, Delivery::done);
}

// The overlay process accepts; while it is being restarted, nobody does, and
// the sender waits in the queue for the next one.
TEST_F(ActionChannelTest, AnActionSentWhileNobodyAcceptsWaitsForTheNextServer) {
  UniqueFd listener = listen();
  auto sent = std::async(std::launch::async, [&] { return send_action(socket_, "pause", 20s); });
  ASSERT_EQ(sent.wait_for(300ms), std::future_status::timeout) << "answered with nobody serving";
  serve_actions(std::move(listener), ::getuid(), recorder_.runner());
  Result<Delivery> delivered = sent.get();
  ASSERT_TRUE(delivered) << delivered.error().message;
  EXPECT_EQ(*delivered, Delivery::done);
  EXPECT_EQ(recorder_.ran(), std::vector<std::string>{"pause"});
}

TEST_F(ActionChannelTest, APeerOfAnotherUserIsRefused) {
  // The socket's owner stands in for another user: the server expects uid + 1.
  serve_actions(listen(), ::getuid() + 1, recorder_.runner());
  Result<Delivery> delivered = send_action(socket_, "quit", 5s);
  EXPECT_FALSE(delivered) << "another user's action was carried out";
  EXPECT_TRUE(recorder_.ran().empty());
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
  EXPECT_EQ(answer_to("pau"), "") << "a sender that stalls mid-line is dropped in time";
  EXPECT_TRUE(recorder_.ran().empty());

  Result<Delivery> delivered = send_action(socket_, "night", 10s);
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
