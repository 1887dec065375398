// The mailbox against a recording web view and a main loop the test steps by
// hand, so that holding, ordering, replay and the reload pauses are visible.
#include "bridge/page_mailbox.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/page_bridge.hpp"
#include "manual_main_thread.hpp"

namespace petalune::bridge {
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kReload = "reload";

// Logs each call the mailbox makes on the view as one string; take swaps the log out under the
// same lock record appends under, so each take shows only calls since the last.
class RecordingView final : public PageView {
 public:
  void evaluate_script(const std::string& script) override { record(script); }
  void reload_page() override { record(kReload); }

  // What the mailbox asked of the view since the last call.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(log_, {});
  }

 private:
  void record(std::string entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
  }

  std::mutex mutex_;
  std::vector<std::string> log_;
};

// Built by the same delivery_script the mailbox uses, so expectations compare exact script text.
std::string delivered(std::string_view name, std::string_view payload) {
  return delivery_script(name, payload);
}

class PageMailboxTest : public ::testing::Test {
 protected:
  // A failing ASSERT_TRUE here ends only this helper; the test itself runs on.
  void send(std::string_view name, std::string_view payload) {
    ASSERT_TRUE(mailbox->send(name, payload).ok()) << name << " " << payload;
  }
  void load() {
    mailbox->load_started();
    mailbox->load_finished();
  }

  // Declared before mailbox, so main_thread and view are built first and destroyed after it: the
  // mailbox keeps a reference to view, and its poster and clock capture main_thread.
  testing::ManualMainThread main_thread;
  RecordingView view;
  std::shared_ptr<PageMailbox> mailbox =
      PageMailbox::create(view, main_thread.poster(), main_thread.clock());
};

TEST_F(PageMailboxTest, HoldsEventsUntilThePageHasLoadedThenDeliversThemInOrder) {
  send("aruvel-mode-changed", "\"magic\"");
  send("aruvel-paused-changed", "true");
  send("aruvel-mode-changed", "\"spark\"");
  // No task exists yet: send posts a drain only once page_loaded_ is set, so both run_due calls
  // find nothing.
  main_thread.run_due();
  mailbox->load_started();
  main_thread.run_due();
  EXPECT_THAT(view.take(), IsEmpty());

  // The first load gets every held event, not just the latest of each name.
  mailbox->load_finished();
  // load_finished hands the queue to the view directly rather than posting a drain, so the scripts
  // are there without a run_due.
  EXPECT_THAT(view.take(), ElementsAre(delivered("aruvel-mode-changed", "\"magic\""),
                                       delivered("aruvel-paused-changed", "true"),
                                       delivered("aruvel-mode-changed", "\"spark\"")));

  // Once loaded, events go out on the main thread's next turn.
  send("aruvel-night-changed", "true");
  // The previous send posted a drain; this one finds drain_scheduled_ set and posts nothing, and
  // the single drain takes both events.
  send("aruvel-night-changed", "false");
  EXPECT_THAT(view.take(), IsEmpty());
  main_thread.run_due();
  EXPECT_THAT(view.take(), ElementsAre(delivered("aruvel-night-changed", "true"),
                                       delivered("aruvel-night-changed", "false")));
}

TEST_F(PageMailboxTest, ALaterLoadIsAReloadThatGetsTheLatestValueOfEachEventOnce) {
  load();
  send("aruvel-mode-changed", "\"magic\"");
  send("aruvel-paused-changed", "true");
  send("aruvel-mode-changed", "\"spark\"");
  send("aruvel-cursor-moved", "[1,2]");
  main_thread.run_due();
  view.take();

  // A load_started after a completed load sets reloading_, so the send below only updates latest_
  // and is not queued.
  mailbox->load_started();
  send("aruvel-paused-changed", "false");
  main_thread.run_due();
  EXPECT_THAT(view.take(), IsEmpty());
  mailbox->load_finished();
  // Replay follows the order each name was first sent: mode (now "spark"), paused (the "false"
  // sent mid-reload), then cursor.
  EXPECT_THAT(view.take(), ElementsAre(delivered("aruvel-mode-changed", "\"spark\""),
                                       delivered("aruvel-paused-changed", "false"),
                                       delivered("aruvel-cursor-moved", "[1,2]")));
  // The event held during the reload was part of that state, not news.
  main_thread.run_due();
  EXPECT_THAT(view.take(), IsEmpty());
}

TEST_F(PageMailboxTest, AfterTheWebProcessDiesThePageIsReloadedAndToldTheLatestValues) {
  load();
  send("aruvel-night-changed", "true");
  send("aruvel-mode-changed", "\"magic\"");
  main_thread.run_due();
  view.take();

  // First death: last_reload_ is unset, so the reload is posted with no pause; the send after it
  // only updates latest_.
  mailbox->web_process_terminated();
  send("aruvel-mode-changed", "\"spark\"");
  main_thread.run_due();
  EXPECT_THAT(view.take(), ElementsAre(kReload));
  load();
  EXPECT_THAT(view.take(), ElementsAre(delivered("aruvel-night-changed", "true"),
                                       delivered("aruvel-mode-changed", "\"spark\"")));
  main_thread.run_due();
  EXPECT_THAT(view.take(), IsEmpty());

  // The page goes on as usual afterwards.
  send("aruvel-night-changed", "false");
  main_thread.run_due();
  EXPECT_THAT(view.take(), ElementsAre(delivered("aruvel-night-changed", "false")));
}

TEST_F(PageMailboxTest, ADeathBeforeTheFirstLoadReplacesTheHeldEventsWithTheLatestValues) {
  send("aruvel-mode-changed", "\"magic\"");
  send("aruvel-mode-changed", "\"spark\"");
  mailbox->load_started();
  // The death clears the held "magic" and "spark" from the queue; the load after the reload
  // replays only the latest value per name.
  mailbox->web_process_terminated();
  main_thread.run_due();
  EXPECT_THAT(view.take(), ElementsAre(kReload));
  load();
  EXPECT_THAT(view.take(), ElementsAre(delivered("aruvel-mode-changed", "\"spark\"")));
}

TEST_F(PageMailboxTest, ReloadPausesGrowWhileDeathsFollowReloadsAndResetAfterAQuietSpell) {
  struct Death {
    milliseconds after_last_reload;
    milliseconds expected_pause;
  };
  // A death under 10 s after the last reload doubles the pause, clamped to 500..30000 ms: 0
  // becomes 500, then 1000 up to 16000, then 32000 clamps to 30000; 9999 ms still counts as soon,
  // 10000 does not and the pause drops to 0.
  const Death deaths[] = {
      {milliseconds(1000), milliseconds(0)},  // the first death: the first load was no reload
      {milliseconds(1000), milliseconds(500)}, {milliseconds(9999), milliseconds(1000)},
      {milliseconds(0), milliseconds(2000)},   {milliseconds(10), milliseconds(4000)},
      {milliseconds(10), milliseconds(8000)},  {milliseconds(10), milliseconds(16000)},
      {milliseconds(10), milliseconds(30000)}, {milliseconds(10), milliseconds(30000)},
      {milliseconds(10000), milliseconds(0)},  // ten quiet seconds start afresh
      {milliseconds(3000), milliseconds(500)}, {milliseconds(60000), milliseconds(0)},
  };
  load();
  for (const Death& death : deaths) {
    SCOPED_TRACE(death.expected_pause.count());
    // From the second row on, the clock stands where the last reload ran, since the load after it
    // took no clock time, so this step is exactly the time since last_reload_.
    main_thread.advance(death.after_last_reload);
    mailbox->web_process_terminated();
    EXPECT_EQ(main_thread.next_delay(), death.expected_pause);
    if (death.expected_pause > milliseconds(0)) {
      // One millisecond short, the reload is not yet due and the view stays untouched.
      main_thread.advance(death.expected_pause - milliseconds(1));
      EXPECT_THAT(view.take(), IsEmpty());
    }
    // The reload is now exactly next_delay away (1 ms after the check above, 0 for a zero pause),
    // so this advance runs it in every row.
    main_thread.advance(main_thread.next_delay().value_or(milliseconds(0)));
    EXPECT_THAT(view.take(), ElementsAre(kReload));
    load();
    view.take();
  }
}

TEST(PageMailboxClose, DropsWaitingWorkAndLaterCallsWithoutTouchingTheView) {
  struct Case {
    const char* waiting;
    std::function<void(PageMailbox&, testing::ManualMainThread&)> prepare;
  };
  // Each case leaves one task waiting at close: a posted drain, a reload with no pause, or a
  // reload 500 ms out.
  const Case cases[] = {
      {"a delivery",
       [](PageMailbox& mailbox, testing::ManualMainThread&) {
         ASSERT_TRUE(mailbox.send("aruvel-paused-changed", "true").ok());
       }},
      {"a reload",
       [](PageMailbox& mailbox, testing::ManualMainThread&) { mailbox.web_process_terminated(); }},
      {"a paused reload",
       [](PageMailbox& mailbox, testing::ManualMainThread& main_thread) {
         // The first reload runs at once and stamps last_reload_ at the unchanged clock, so the
         // next death comes 0 ms after it.
         mailbox.web_process_terminated();
         main_thread.run_due();
         mailbox.load_started();
         mailbox.load_finished();
         mailbox.web_process_terminated();  // right after the reload: 500 ms
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting);
    testing::ManualMainThread main_thread;
    RecordingView view;
    auto mailbox = PageMailbox::create(view, main_thread.poster(), main_thread.clock());
    mailbox->load_started();
    mailbox->load_finished();
    c.prepare(*mailbox, main_thread);
    view.take();

    mailbox->close();
    // Sixty seconds makes every waiting task due; drain and reload each see closed_ and return
    // before calling the view.
    main_thread.advance(milliseconds(60000));
    EXPECT_THAT(view.take(), IsEmpty());

    EXPECT_FALSE(mailbox->send("aruvel-paused-changed", "false").ok());
    mailbox->load_started();
    mailbox->load_finished();
    mailbox->web_process_terminated();
    main_thread.advance(milliseconds(60000));
    EXPECT_THAT(view.take(), IsEmpty());
  }
}

TEST_F(PageMailboxTest, WorkLeftBehindByADestroyedMailboxDoesNothing) {
  load();
  send("aruvel-paused-changed", "true");
  mailbox->web_process_terminated();
  // The fixture held the only owning pointer; the waiting drain and reload hold weak pointers that
  // no longer lock, so they run as no-ops.
  mailbox.reset();
  main_thread.run_due();
  EXPECT_THAT(view.take(), IsEmpty());
}

TEST_F(PageMailboxTest, MalformedEventsAreRefusedAndNeverReachThePage) {
  // check_event refuses these before anything is queued or stored in latest_, so the first load
  // has nothing to deliver.
  EXPECT_FALSE(mailbox->send("Aruvel-mode", "\"magic\"").ok());
  EXPECT_FALSE(mailbox->send("aruvel-mode-changed", "magic").ok());
  EXPECT_FALSE(mailbox->send("aruvel-mode-changed", "").ok());
  load();
  main_thread.run_due();
  EXPECT_THAT(view.take(), IsEmpty());
}

TEST_F(PageMailboxTest, SendsFromTwoThreadsKeepEachThreadsOrder) {
  load();
  constexpr int kPerThread = 3000;
  auto sender = [&](std::string name) {
    for (int i = 0; i < kPerThread; ++i) {
      send(name, std::to_string(i));
    }
  };
  std::atomic<int> running = 2;
  auto run = [&](std::string name) {
    sender(name);
    --running;
  };
  std::thread first(run, "thread-a");
  std::thread second(run, "thread-b");
  // The main loop turns while the events come in.
  std::vector<std::string> log;
  // run_due turns while the senders work, so drains interleave with sends and each takes whatever
  // the queue holds by then.
  while (running > 0) {
    main_thread.run_due();
    for (std::string& entry : view.take()) {
      log.push_back(std::move(entry));
    }
  }
  first.join();
  second.join();
  // A drain scheduled by the last sends may still wait after the joins; this turn delivers it.
  main_thread.run_due();
  for (std::string& entry : view.take()) {
    log.push_back(std::move(entry));
  }

  for (const char* name : {"thread-a", "thread-b"}) {
    std::vector<std::string> expected;
    for (int i = 0; i < kPerThread; ++i) {
      expected.push_back(delivered(name, std::to_string(i)));
    }
    std::vector<std::string> seen;
    // The script text up to its first comma is the call with the quoted name, e.g.
    // __petaluneDeliver("thread-a", which picks out one thread's entries.
    const std::string prefix = delivered(name, "0").substr(0, delivered(name, "0").find(','));
    for (const std::string& entry : log) {
      if (entry.starts_with(prefix)) {
        seen.push_back(entry);
      }
    }
    EXPECT_EQ(seen, expected) << name;
  }
  EXPECT_EQ(log.size(), 2u * kPerThread);
}

TEST_F(PageMailboxTest, APausedPageIsSparedARestingPointerUntilItIsLoadedAfresh) {
  load();
  send("aruvel-paused-changed", "true");
  // The first report sets repeats_ to 1, the second to 2; the third and fourth meet a paused
  // filter already at 2 and are refused.
  for (int pass = 0; pass < 4; ++pass)
    send("aruvel-cursor-moved", "[5,6]");
  main_thread.run_due();
  // Two equal reports leave the page's pointer at rest there; the others
  // would only write the same values again.
  EXPECT_THAT(view.take(), ElementsAre(delivered("aruvel-paused-changed", "true"),
                                       delivered("aruvel-cursor-moved", "[5,6]"),
                                       delivered("aruvel-cursor-moved", "[5,6]")));

  // A reloaded page knows nothing: it is told the pause and the position again.
  load();
  // The reload's load_started made the filter forget, so the replayed pause and cursor pass again
  // and this send counts as the second equal report, which still passes.
  send("aruvel-cursor-moved", "[5,6]");
  main_thread.run_due();
  EXPECT_THAT(view.take(), ElementsAre(delivered("aruvel-paused-changed", "true"),
                                       delivered("aruvel-cursor-moved", "[5,6]"),
                                       delivered("aruvel-cursor-moved", "[5,6]")));
}

}  // namespace
}  // namespace petalune::bridge
