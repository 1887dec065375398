// How a second launch hands an action to the copy that is running: a UNIX
// stream socket beside the instance lock, in the same private folder. The
// supervising parent binds it for as long as it holds the lock and gives it
// to each overlay process it starts, which accepts on it; an action sent
// while the overlay restarts waits in the socket's queue for the next one.
//
// One action per connection: the sender writes the action's name and a line
// feed, and reads back "ok" and a line feed once the action has run (for
// quit, just before it runs, since the program then ends). A peer of another
// user, a message that is too long or slow, or an unknown action is answered
// with nothing and the connection closed.
#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

#include "core/launcher_actions.hpp"
#include "posix/unique_fd.hpp"
#include "shell/result.hpp"

namespace petalune::process {

// The socket's name in the lock's folder.
inline constexpr std::string_view kActionSocketName = "com.petalune.actions";

// A name and its line feed fit easily; anything longer is not an action.
inline constexpr std::size_t kMaxActionMessage = 64;

// Binds and listens at path, removing what an earlier run left there. Only
// the holder of the instance lock may call it. The descriptor is
// close-on-exec.
Result<UniqueFd> listen_for_actions(const std::filesystem::path& path);

// Accepts connections on listener on a thread of its own, for as long as the
// process runs, and runs each action from a peer with the user id
// allowed_uid through run_command. Senders are read side by side, so one
// that connects and says nothing holds up no one. Never blocks the calling
// thread.
void serve_actions(UniqueFd listener, unsigned allowed_uid, RunMenuCommand run_command);

// Connects to path, sends the action and waits up to timeout for the answer
// that it has run. An error, saying why, when nobody listens there or the
// copy there does not carry the action out in time.
Status send_action(const std::filesystem::path& path, std::string_view name,
                   std::chrono::milliseconds timeout);

}  // namespace petalune::process
