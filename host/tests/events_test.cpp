// The host-to-page events: wire bytes of each payload and what is sent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/events.hpp"
#include "fakes/fake_shell.hpp"

namespace petalune {
namespace {

using testing::CallLog;
using testing::FakeWindow;
using testing::SentEvent;

TEST(EventPayloads, BooleansAndTextsAreCompactJson) {
  EXPECT_EQ(bool_payload(true), "true");
  EXPECT_EQ(bool_payload(false), "false");
  EXPECT_EQ(string_payload("spark"), "\"spark\"");
  EXPECT_EQ(string_payload(""), "\"\"");
  EXPECT_EQ(string_payload("a\"b\\c\nd\x01"), R"("a\"b\\c\nd\u0001")");
  EXPECT_EQ(string_payload("桜"), "\"桜\"");
  // Bytes that are not UTF-8 cannot travel as JSON; they are replaced rather
  // than making the payload unparsable.
  const std::string replaced = string_payload("a\xFFz");
  EXPECT_EQ(replaced, "\"a\xEF\xBF\xBDz\"");
}

TEST(EventPayloads, CursorIsAnArrayOfTwoNumbersXFirst) {
  EXPECT_EQ(cursor_payload(150.0, 150.5), "[150.0,150.5]");
  EXPECT_EQ(cursor_payload(-20.25, 3000), "[-20.25,3000.0]");
  EXPECT_EQ(cursor_payload(0, 1e300), "[0.0,1e+300]");
}

TEST(EventPayloads, CursorCoordinatesThatAreNotFiniteAreNull) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(cursor_payload(nan, 10.5), "[null,10.5]");
  EXPECT_EQ(cursor_payload(4, inf), "[4.0,null]");
  EXPECT_EQ(cursor_payload(-inf, nan), "[null,null]");
}

TEST(EventPayloads, CursorNumbersReadBackExactly) {
  const std::vector<double> values = {0.1,
                                      1.0 / 3.0,
                                      -123.456,
                                      1e-7,
                                      2.5e-300,
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(),
                                      -0.0};
  for (double x : values) {
    const std::string payload = cursor_payload(x, -x);
    const auto parsed = nlohmann::json::parse(payload);  // throws on anything but JSON
    ASSERT_TRUE(parsed.is_array()) << payload;
    ASSERT_EQ(parsed.size(), 2u) << payload;
    EXPECT_EQ(parsed[0].get<double>(), x) << payload;
    EXPECT_EQ(parsed[1].get<double>(), -x) << payload;
    EXPECT_EQ(payload.find(' '), std::string::npos) << payload;
  }
}

class EventSendTest : public ::testing::Test {
 protected:
  std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
  FakeWindow window_{log_};
};

TEST_F(EventSendTest, PausedAndCursorGoOutUnderTheirNames) {
  EXPECT_TRUE(send_paused(window_, true).ok());
  EXPECT_TRUE(send_paused(window_, false).ok());
  EXPECT_TRUE(send_cursor(window_, 12.5, -3).ok());
  EXPECT_EQ(window_.sent(), (std::vector<SentEvent>{{"aruvel-paused-changed", "true"},
                                                    {"aruvel-paused-changed", "false"},
                                                    {"aruvel-cursor-moved", "[12.5,-3.0]"}}));
}

TEST_F(EventSendTest, PausedAndCursorHandBackAFailedSend) {
  window_.failing.insert("send");
  EXPECT_FALSE(send_paused(window_, true).ok());
  EXPECT_FALSE(send_cursor(window_, 1, 2).ok());
}

TEST_F(EventSendTest, EmitSettingsSendsNightModeFocusInOrder) {
  emit_settings(window_, AppSettings{true, "spark", "quiet"});
  emit_settings(window_, AppSettings{});
  EXPECT_EQ(window_.sent(), (std::vector<SentEvent>{{"aruvel-night-changed", "true"},
                                                    {"aruvel-mode-changed", "\"spark\""},
                                                    {"aruvel-focus-changed", "\"quiet\""},
                                                    {"aruvel-night-changed", "false"},
                                                    {"aruvel-mode-changed", "\"aruvel\""},
                                                    {"aruvel-focus-changed", "\"normal\""}}));
}

// Refuses the first send only, as a web view going away and coming back might.
class FirstSendFails : public FakeWindow {
 public:
  using FakeWindow::FakeWindow;
  Status send(std::string_view event, std::string_view json_payload) override {
    if (!refused_one_) {
      refused_one_ = true;
      return Error{"no web view"};
    }
    return FakeWindow::send(event, json_payload);
  }

 private:
  bool refused_one_ = false;
};

TEST_F(EventSendTest, EmitSettingsGoesOnAfterAFailedSend) {
  FirstSendFails window(log_);
  emit_settings(window, AppSettings{true, "magic", "play"});
  EXPECT_EQ(window.sent(), (std::vector<SentEvent>{{"aruvel-mode-changed", "\"magic\""},
                                                   {"aruvel-focus-changed", "\"play\""}}));

  // Every send failing: all three are still tried.
  log_->clear();
  window_.failing.insert("send");
  emit_settings(window_, AppSettings{});
  EXPECT_EQ(log_->matching("window.send").size(), 3u);
}

}  // namespace
}  // namespace petalune
