// Spares the web process the cursor reports that cannot change anything the
// page will show: while the page is paused or hidden (it draws no frames
// then), a resting pointer's position that the page has already taken twice
// in a row.
//
// The page keeps the pointer's last two positions; its velocity is their
// difference, and the wind and the "active" flag are functions of the last
// one. Two equal reports in a row leave it at that position with zero
// velocity, and every further equal report rewrites the same values. So
// while paused or hidden (no frame reads the pointer, and nothing is drawn), those
// further reports can be left out without changing the pointer record the
// first frame after the resume sees. A moving pointer, any other event,
// and every report while running go through unchanged: the running page
// relies on the steady stream, and after a resume or a return to the screen
// the next report always goes through, so the page recomputes the wind
// against its current size.
#pragma once

#include <string>
#include <string_view>

namespace petalune::bridge {

class PausedCursorFilter {
 public:
  // Called for each event, in the order the page receives them; false when
  // delivering it would change nothing. An event that is let through is
  // taken as delivered.
  bool admit(std::string_view event, std::string_view json_payload);

  // The overlay was taken off the screen (true) or put back (false).
  void set_hidden(bool hidden);

  // The page was loaded afresh and knows nothing yet; whether the overlay
  // is hidden stays as it is.
  void forget();

 private:
  bool paused_ = false;
  bool hidden_ = false;
  std::string last_cursor_;
  int repeats_ = 0;  // consecutive deliveries of last_cursor_, up to 2
};

}  // namespace petalune::bridge
