// The host side of host-to-page events, shared by every backend: events are
// held until the page has loaded and then delivered in order; when the web
// process dies the page is reloaded (with growing pauses if it keeps dying)
// and the latest value of each event is sent again once it has loaded.
//
// A backend supplies only what its web view can do (evaluate a script,
// reload the page) and a way to post work to its main thread, and reports
// the page's load events and the web process's death.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace petalune::bridge {

// The web view as the mailbox sees it. Called on the main thread only.
class PageView {
 public:
  virtual ~PageView() = default;
  // Runs one script in the page; its result is not needed.
  virtual void evaluate_script(const std::string& script) = 0;
  // Loads the page afresh in a new web process.
  virtual void reload_page() = 0;
};

// Any thread: runs task on the main thread after delay (zero: as soon as the
// loop is free), without waiting for it. Tasks posted from one thread with
// the same delay run in the order posted.
using PostToMainThread =
    std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;

// The clock that paces reloads after the web process died.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

class PageMailbox {
 public:
  // Main thread. The view must outlive the mailbox or be detached by close().
  static std::shared_ptr<PageMailbox> create(PageView& view, PostToMainThread post);
  // The same with a clock of the caller's (std::chrono::steady_clock::now by
  // default), for tests that step through the pauses between reloads.
  static std::shared_ptr<PageMailbox> create(PageView& view, PostToMainThread post,
                                             SteadyClock clock);
  virtual ~PageMailbox() = default;

  // Any thread. Checks the event (a name of lower-case letters and hyphens,
  // a payload that is one JSON value) and queues it for the page. An error
  // for a malformed event or after close().
  virtual Status send(std::string_view event, std::string_view json_payload) = 0;

  // Main thread, from the backend's web-view callbacks.
  virtual void load_started() = 0;
  virtual void load_finished() = 0;
  virtual void web_process_terminated() = 0;
  // Main thread: the backend took the view off the screen (true) or put it
  // back; the page draws no frames meanwhile.
  virtual void set_page_hidden(bool hidden) = 0;

  // Main thread: the view is going away. Later sends fail; queued and
  // scheduled work is dropped without touching the view.
  virtual void close() = 0;
};

}  // namespace petalune::bridge
