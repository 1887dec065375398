#include "bridge/paused_cursor_filter.hpp"

#include "core/events.hpp"

namespace petalune::bridge {

bool PausedCursorFilter::admit(std::string_view event, std::string_view json_payload) {
  if (event == kPausedChanged) {
    // Only the host's own "true" counts as a pause: any payload this filter
    // would have to interpret leaves it open, which is always safe.
    paused_ = json_payload == bool_payload(true);
    if (!paused_) {
      repeats_ = 0;
    }
    return true;
  }
  if (event != kCursorMoved) {
    return true;
  }
  if (json_payload == last_cursor_) {
    if ((paused_ || hidden_) && repeats_ >= 2) {
      return false;
    }
    repeats_ = repeats_ < 2 ? repeats_ + 1 : 2;
  } else {
    last_cursor_ = json_payload;
    repeats_ = 1;
  }
  return true;
}

void PausedCursorFilter::set_hidden(bool hidden) {
  hidden_ = hidden;
  if (!hidden_) {
    repeats_ = 0;
  }
}

void PausedCursorFilter::forget() {
  const bool hidden = hidden_;
  *this = PausedCursorFilter();
  hidden_ = hidden;
}

}  // namespace petalune::bridge
