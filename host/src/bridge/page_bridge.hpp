// The page side of host-to-page events: the script placed in the page before
// its own scripts run, and the call that delivers one event to it. Plain
// JavaScript that any web engine runs.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace petalune::bridge {

// Defines the global petaluneShell.event.listen(name, handler), which gives
// back a Promise that settles once the handler is subscribed; handler
// receives { event, payload }. Every backend installs it in every page: the
// page's only way to hear from the host.
extern const char* const kPageBridgeScript;

// Checks an event before it is queued: a name of lower-case letters and
// hyphens, a payload that is one well-formed JSON value.
Status check_event(std::string_view name, std::string_view json_payload);

// JavaScript that hands one checked event to the page's listeners. The
// payload travels as a string literal and is parsed on the page, so no
// payload text ever runs as code.
std::string delivery_script(std::string_view name, std::string_view json_payload);

}  // namespace petalune::bridge
