// The strict reader of settings.json. Anything short of one well-formed value
// holding all three settings gives the defaults for all three: a partly right
// file must not mix stored and default values.
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/settings.hpp"

namespace petalune {

namespace {

using json = nlohmann::json;

// Events from the JSON lexer, checked as they come so that a repeated key is
// seen (a parsed object would keep only one of the two values).
class SettingsSax final : public nlohmann::json_sax<json> {
 public:
  // The settings, when the whole value held all three with the right types.
  std::optional<AppSettings> result() const {
    if (!night_ || !mode_ || !focus_)
      return std::nullopt;
    return AppSettings{*night_, *mode_, *focus_};
  }

  bool null() override { return scalar(); }
  bool boolean(bool value) override {
    if (depth_ != 1)
      return depth_ > 1;
    switch (next_slot()) {
      case Slot::night:
        night_ = value;
        return true;
      case Slot::skipped:
        return true;
      default:
        return false;
    }
  }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t& value) override {
    if (depth_ != 1)
      return depth_ > 1;
    switch (next_slot()) {
      case Slot::mode:
        mode_ = value;
        return true;
      case Slot::focus:
        focus_ = value;
        return true;
      case Slot::skipped:
        return true;
      default:
        return false;
    }
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(Form::object); }
  bool start_array(std::size_t) override { return open(Form::array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ != 1)
      return true;  // keys of skipped members' own objects do not matter
    if (!seen_keys_.insert(name).second)
      return false;
    pending_key_ = name;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Form { none, object, array };
  // Where the next value at the top level goes.
  enum class Slot { night, mode, focus, skipped, refused };

  Slot next_slot() {
    if (form_ == Form::object) {
      if (pending_key_ == "night")
        return Slot::night;
      if (pending_key_ == "mode")
        return Slot::mode;
      if (pending_key_ == "focus")
        return Slot::focus;
      return Slot::skipped;
    }
    switch (element_count_++) {
      case 0:
        return Slot::night;
      case 1:
        return Slot::mode;
      case 2:
        return Slot::focus;
      default:
        return Slot::refused;  // more than three elements
    }
  }

  // null and numbers are only ever fine inside a skipped member.
  bool scalar() {
    if (depth_ != 1)
      return depth_ > 1;
    return next_slot() == Slot::skipped;
  }

  bool open(Form form) {
    if (depth_ == 0) {
      form_ = form;
    } else if (depth_ == 1 && next_slot() != Slot::skipped) {
      return false;
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  Form form_ = Form::none;
  int depth_ = 0;  // containers open around the current event
  std::size_t element_count_ = 0;
  std::string pending_key_;
  std::set<std::string> seen_keys_;
  std::optional<bool> night_;
  std::optional<std::string> mode_;
  std::optional<std::string> focus_;
};

}  // namespace

std::optional<AppSettings> parse_settings_strictly(std::string_view text) {
  // The JSON lexer drops a leading byte-order mark silently; the file format
  // has none, so a file that starts with one is refused here.
  if (text.starts_with("\xEF\xBB\xBF"))
    return std::nullopt;
  // The lexer also takes a NUL byte for the end of the input, which would let
  // anything after it through. Raw NUL is never valid JSON anywhere.
  if (text.find('\0') != std::string_view::npos)
    return std::nullopt;
  SettingsSax sax;
  // strict: nothing but white space may follow the value; comments stay errors.
  const bool parsed = json::sax_parse(text, &sax, json::input_format_t::json, /*strict=*/true,
                                      /*ignore_comments=*/false);
  if (!parsed)
    return std::nullopt;
  return sax.result();
}

AppSettings parse_settings(std::string_view text) {
  AppSettings settings;
  try {
    if (auto read = parse_settings_strictly(text))
      settings = std::move(*read);
  } catch (...) {
    return AppSettings{};  // out of memory on a huge file: the defaults, like any other fault
  }
  if (!is_known_mode(settings.mode))
    settings.mode = std::string(kDefaultMode);
  if (!is_known_focus(settings.focus))
    settings.focus = std::string(kDefaultFocus);
  return settings;
}

}  // namespace petalune
