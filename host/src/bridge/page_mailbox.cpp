#include "bridge/page_mailbox.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "bridge/page_bridge.hpp"
#include "bridge/paused_cursor_filter.hpp"

namespace petalune::bridge {
namespace {

using std::chrono::milliseconds;

struct Event {
  std::string name;
  std::string payload;
};

class Mailbox final : public PageMailbox, public std::enable_shared_from_this<Mailbox> {
 public:
  Mailbox(PageView& view, PostToMainThread post, SteadyClock clock)
      : view_(view), post_(std::move(post)), clock_(std::move(clock)) {}

  Status send(std::string_view event, std::string_view json_payload) override;
  void load_started() override;
  void load_finished() override;
  void web_process_terminated() override;
  void set_page_hidden(bool hidden) override;
  void close() override;

 private:
  // Runs one of our steps on the main thread, unless the mailbox is gone by then.
  void post(milliseconds delay, void (Mailbox::*step)());
  void drain();
  void reload();
  void deliver(const std::vector<Event>& events);
  bool is_closed();

  PageView& view_;
  const PostToMainThread post_;
  const SteadyClock clock_;

  // Shared with sending threads.
  std::mutex mutex_;
  std::deque<Event> pending_;
  // The last payload sent under each name, in order of first use: what a
  // reloaded page needs to show the current state again.
  std::vector<Event> latest_;
  bool drain_scheduled_ = false;
  bool page_loaded_ = false;
  bool has_loaded_once_ = false;
  bool reloading_ = false;
  bool closed_ = false;

  // What the page has been handed (main thread only): spares a paused page
  // the cursor reports that would change nothing it shows.
  PausedCursorFilter delivered_;

  // Reloads after the web process died (main thread only). A web process
  // that keeps dying right after its reload (a broken GL stack, say) is
  // given growing pauses instead of being restarted in a tight loop.
  static constexpr std::chrono::seconds kCrashLoopWindow{10};
  static constexpr milliseconds kFirstRetryDelay{500};
  static constexpr milliseconds kLongestRetryDelay{30000};
  std::optional<std::chrono::steady_clock::time_point> last_reload_;
  milliseconds reload_delay_{0};
};

Status Mailbox::send(std::string_view event, std::string_view json_payload) {
  if (Status checked = check_event(event, json_payload); !checked) {
    return checked;
  }
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      return Error{"the overlay has no web view to deliver to"};
    }
    auto same_name = [&](const Event& e) { return e.name == event; };
    if (auto it = std::find_if(latest_.begin(), latest_.end(), same_name); it != latest_.end()) {
      it->payload = json_payload;
    } else {
      latest_.push_back({std::string(event), std::string(json_payload)});
    }
    // A reloading page gets the latest values instead of the queue, so the
    // queue need not grow while the web process is down.
    if (!reloading_) {
      pending_.push_back({std::string(event), std::string(json_payload)});
    }
    if (page_loaded_ && !drain_scheduled_) {
      drain_scheduled_ = schedule = true;
    }
  }
  // One drain takes everything queued by then, so the order of the queue is
  // the order of delivery.
  if (schedule) {
    post(milliseconds(0), &Mailbox::drain);
  }
  return success();
}

void Mailbox::load_started() {
  std::lock_guard lock(mutex_);
  // Any load after the first one is a reload: the new page starts from its
  // defaults and must be told the current state again.
  page_loaded_ = false;
  reloading_ = reloading_ || has_loaded_once_;
  delivered_.forget();
}

void Mailbox::set_page_hidden(bool hidden) {
  std::lock_guard lock(mutex_);
  delivered_.set_hidden(hidden);
}

void Mailbox::load_finished() {
  std::vector<Event> ready;
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      return;
    }
    page_loaded_ = true;
    has_loaded_once_ = true;
    if (reloading_) {
      // The latest value under each name is the whole current state; the
      // queued events are older news about the same names.
      reloading_ = false;
      pending_.clear();
      ready = latest_;
    } else {
      ready.assign(std::make_move_iterator(pending_.begin()),
                   std::make_move_iterator(pending_.end()));
      pending_.clear();
    }
  }
  deliver(ready);
}

void Mailbox::web_process_terminated() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      return;
    }
    page_loaded_ = false;
    reloading_ = true;
    pending_.clear();
  }
  const auto now = clock_();
  const bool soon_after_reload = last_reload_ && now - *last_reload_ < kCrashLoopWindow;
  reload_delay_ = soon_after_reload
                      ? std::clamp(reload_delay_ * 2, kFirstRetryDelay, kLongestRetryDelay)
                      : milliseconds(0);
  post(reload_delay_, &Mailbox::reload);
}

void Mailbox::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  pending_.clear();
  latest_.clear();
}

void Mailbox::post(milliseconds delay, void (Mailbox::*step)()) {
  post_(delay, [weak = weak_from_this(), step] {
    if (auto self = weak.lock()) {
      ((*self).*step)();
    }
  });
}

void Mailbox::drain() {
  std::vector<Event> ready;
  {
    std::lock_guard lock(mutex_);
    drain_scheduled_ = false;
    if (closed_ || !page_loaded_) {
      return;  // the load handler delivers them once the page is there
    }
    ready.assign(std::make_move_iterator(pending_.begin()),
                 std::make_move_iterator(pending_.end()));
    pending_.clear();
  }
  deliver(ready);
}

void Mailbox::reload() {
  if (is_closed()) {
    return;
  }
  last_reload_ = clock_();
  view_.reload_page();
}

void Mailbox::deliver(const std::vector<Event>& events) {
  for (const Event& event : events) {
    if (!delivered_.admit(event.name, event.payload)) {
      continue;
    }
    view_.evaluate_script(delivery_script(event.name, event.payload));
  }
}

bool Mailbox::is_closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace

std::shared_ptr<PageMailbox> PageMailbox::create(PageView& view, PostToMainThread post) {
  return create(view, std::move(post), [] { return std::chrono::steady_clock::now(); });
}

std::shared_ptr<PageMailbox> PageMailbox::create(PageView& view, PostToMainThread post,
                                                 SteadyClock clock) {
  return std::make_shared<Mailbox>(view, std::move(post), std::move(clock));
}

}  // namespace petalune::bridge
