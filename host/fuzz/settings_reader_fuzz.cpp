// Fuzzes the settings reader and writer together. For every input text:
//  - loading gives a usable record: known mode and focus, and all defaults
//    whenever the strict reader refuses the text;
//  - a text the strict reader accepts survives format -> read unchanged, and
//    formatting the result again gives the same bytes;
//  - any record at all, even one holding bytes that are not UTF-8, formats to
//    a text the strict reader accepts, and that text is a fixed point.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings.hpp"

namespace {

using petalune::AppSettings;

void require(bool holds, const char* property, std::string_view text) {
  if (holds)
    return;
  std::fprintf(stderr, "property broken: %s\nfor the text: %.*s\n", property,
               static_cast<int>(text.size()), text.data());
  std::abort();
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  }
  return true;
}

void check_reading(std::string_view text) {
  const AppSettings loaded = petalune::parse_settings(text);
  require(petalune::is_known_mode(loaded.mode) && petalune::is_known_focus(loaded.focus),
          "loading gives a known mode and focus", text);

  const std::optional<AppSettings> accepted = petalune::parse_settings_strictly(text);
  if (!accepted) {
    require(loaded == AppSettings{}, "a refused text loads as all defaults", text);
    return;
  }
  const std::string once = petalune::format_settings(*accepted);
  const std::optional<AppSettings> reread = petalune::parse_settings_strictly(once);
  require(reread.has_value(), "the formatted text is accepted", once);
  require(*reread == *accepted, "format then read gives the same record", text);
  require(petalune::format_settings(*reread) == once, "formatting twice gives the same bytes",
          text);
  require(petalune::parse_settings(once) == loaded, "the saved file loads as the text did", text);
}

// A record made from the raw bytes: night from the first byte, mode and focus
// from the rest split at the first 0xFF byte.
void check_writing(std::string_view data) {
  if (data.empty())
    return;
  AppSettings record;
  record.night = (data[0] & 1) != 0;
  data.remove_prefix(1);
  const std::size_t split = data.find('\xFF');
  record.mode = std::string(data.substr(0, split));
  record.focus = split == std::string_view::npos ? "" : std::string(data.substr(split + 1));

  const std::string text = petalune::format_settings(record);
  const std::optional<AppSettings> reread = petalune::parse_settings_strictly(text);
  require(reread.has_value(), "any record formats to an accepted text", text);
  require(petalune::format_settings(*reread) == text, "a formatted text is a fixed point", text);
  if (is_ascii(record.mode) && is_ascii(record.focus))
    require(*reread == record, "an ASCII record reads back unchanged", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_reading(bytes);
  check_writing(bytes);
  return 0;
}
