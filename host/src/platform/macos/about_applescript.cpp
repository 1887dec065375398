#include "about_applescript.hpp"

namespace petalune::macos {

namespace {

// An AppleScript string literal. Backslashes and double quotes are escaped so
// that no text can end the literal early and inject script of its own.
std::string applescript_string(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string about_applescript(const AboutBox& box) {
  std::string message;
  for (std::size_t i = 0; i < box.message_lines.size(); ++i) {
    if (i > 0)
      message += "\n";
    message += box.message_lines[i];
  }
  // Lines are joined with a real line feed first and then written with the
  // two-character escape \n, which AppleScript turns back into a line break.
  std::string escaped;
  for (char c : applescript_string(message)) {
    if (c == '\n')
      escaped += "\\n";
    else
      escaped += c;
  }
  const std::string button = applescript_string(box.button);
  return "display dialog " + escaped + " buttons {" + button + "} default button " + button +
         " with title " + applescript_string(box.title);
}

std::vector<std::string> about_command(const AboutBox& box) {
  // Each -e is one line of the script.
  return {"osascript", "-e", "activate", "-e", about_applescript(box)};
}

}  // namespace petalune::macos
