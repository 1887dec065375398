/*
 * Carries one host event into the page. The injected script defines a frozen
 * petaluneShell.event.listen and a hidden __petaluneDeliver that parses the payload text and calls
 * each handler subscribed under that name. check_event vets a name and payload before they are
 * queued, and delivery_script builds the call that hands both over as JSON string literals.
 */
#include "bridge/page_bridge.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/json_string.hpp"

namespace petalune::bridge {

// The early return leaves a second injection without effect; deliver loops over a copy of the
// list, so a handler added during delivery waits for the next event.
const char* const kPageBridgeScript = R"js((() => {
  'use strict';
  if (window.petaluneShell) return;
  const listeners = new Map();

  // The page subscribes once for the whole run and never unsubscribes.
  function listen(name, handler) {
    if (typeof name !== 'string' || typeof handler !== 'function') {
      return Promise.reject(new TypeError('listen(name, handler) needs a name and a function'));
    }
    if (!listeners.has(name)) listeners.set(name, []);
    listeners.get(name).push(handler);
    return Promise.resolve();
  }

  function deliver(name, payloadText) {
    const handlers = listeners.get(name);
    if (!handlers || handlers.length === 0) return;
    const payload = JSON.parse(payloadText);
    for (const handler of [...handlers]) {
      // One failing listener must not keep the event from the others.
      try {
        handler({ event: name, payload });
      } catch (error) {
        setTimeout(() => { throw error; });
      }
    }
  }

  const shell = Object.freeze({ event: Object.freeze({ listen }) });
  Object.defineProperty(window, 'petaluneShell', { value: shell, enumerable: true });
  Object.defineProperty(window, '__petaluneDeliver', { value: deliver });
})();
)js";

Status check_event(std::string_view name, std::string_view json_payload) {
  // An empty name fails, as does any character outside a to z and '-': "aruvel_mode" fails on its
  // '_'.
  const bool name_ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || c == '-';
  });
  if (!name_ok) {
    return Error{"event names are lower-case letters and hyphens: " + std::string(name)};
  }
  if (!nlohmann::json::accept(json_payload)) {
    return Error{"the payload of " + std::string(name) + " is not one JSON value"};
  }
  return success();
}

std::string delivery_script(std::string_view name, std::string_view json_payload) {
  return "__petaluneDeliver(" + json_string(name) + "," + json_string(json_payload) + ");";
}

}  // namespace petalune::bridge
