// The utility object on Linux: each operation hands over to a platform service under
// platform/native/ and keeps the framework's rules (what counts as failure, what is logged).
#include "lx1/utils.h"

#include <cmath>
#include <new>
#include <thread>

#include "lx1/log.h"
#include "native/display.h"
#include "native/folders.h"
#include "native/locale.h"
#include "native/message_box.h"
#include "native/opener.h"
#include "native/resources.h"

namespace lx1 {
namespace {

constexpr const char* maker_folder = "Lumentra";
constexpr std::size_t longest_url = 1023;  // UTF-16 characters

// One code point from text at i; advances i past it, or past the longest ill-formed
// prefix (at least one byte) and returns false.
bool decode_utf8(const std::string& text, std::size_t& i, char32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    code = b0;
    ++i;
    return true;
  }
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  char32_t value;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;   // overlong
    if (b0 == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    ++i;
    return false;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size() || byte(i + k) < low || byte(i + k) > high) {
      i += k;
      return false;
    }
    value = (value << 6) | (byte(i + k) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  i += length;
  code = value;
  return true;
}

class cutils_linux final : public iutils {
 public:
  cutils_linux() { native::add_resource_table(native::module_resources()); }

  bool message_box(native_window parent, const std::string& caption, const std::string& text,
                   const std::string& first_label, const std::string& second_label) override {
    const bool two_buttons = !(second_label.empty() && first_label == "OK");
    // A box that asks for consent and cannot be shown as asked answers "no".
    if (!is_valid_utf8(caption) || !is_valid_utf8(text) ||
        (two_buttons && (!is_valid_utf8(first_label) || !is_valid_utf8(second_label)))) {
      log("Message box not shown: its text is not valid UTF-8");
      return !two_buttons;
    }
    native::message_box_request request;
    request.parent = parent;
    request.caption = caption;
    request.text = text;
    request.first_label = first_label;
    request.second_label = two_buttons ? second_label : std::string();
    request.two_buttons = two_buttons;
    const native::message_box_answer answer = native::show_message_box(request);
    if (answer == native::message_box_answer::not_shown) {
      if (two_buttons) {
        log("{0}: {1} [{2} / {3}: no box could be shown, answered {3}]", caption, text, first_label, second_label);
        return false;
      }
      log("{0}: {1}", caption, text);
      return true;
    }
    // A box with one button has nothing to refuse, however it was closed.
    return !two_buttons || answer == native::message_box_answer::first;
  }

  bool message_box_ok(native_window parent, const std::string& caption, const std::string& text,
                      const std::string& second_label) override {
    return message_box(parent, caption, text, "OK", second_label);
  }

  bool load_resource_data(const std::string& name, std::vector<uint8_t>& out) override {
    out.clear();
    const native::resource_entry* entry = native::find_resource(name);
    if (!entry) return false;
    try {
      out.assign(entry->data, entry->data + entry->size);
    } catch (const std::bad_alloc&) {
      out.clear();
      return false;
    }
    return true;
  }

  void open_url(const std::string& url) override {
    if (url.empty() || !is_valid_utf8(url) || utf8_to_utf16(url).size() > longest_url) return;
    native::open_with_desktop(url);
  }

  bool is_main_thread() override {
    static const std::thread::id first = std::this_thread::get_id();
    return std::this_thread::get_id() == first;
  }

  bool create_directory(const std::string& path) override { return native::make_folder(path); }

  const std::string& path_separator() override {
    static const std::string separator = "/";
    return separator;
  }

  void get_screen_size(native_window window, int32_t& width, int32_t& height) override {
    const native::screen_size size = native::screen_size_for(window);
    width = size.width;
    height = size.height;
  }

  std::string get_user_data_folder() override {
    const std::string base = native::user_data_home();
    if (base.empty()) return {};
    // A fresh account may not have the data home yet.
    native::make_folders(base);
    std::string folder = base;
    if (folder.back() != '/') folder += path_separator();
    folder += maker_folder;
    create_directory(folder);
    return folder;
  }

  bool list_directory(const std::string& folder, std::vector<std::string>* folders, std::vector<std::string>* files,
                      bool with_folder_prefix) override {
    if (folder.empty() || (!folders && !files)) return false;
    if (folders) folders->clear();
    if (files) files->clear();
    std::vector<native::folder_entry> entries;
    const bool complete = native::read_folder(folder, entries);
    if (!complete && entries.empty()) return false;
    const std::string prefix = with_folder_prefix ? folder + path_separator() : std::string();
    for (const native::folder_entry& e : entries) {
      std::vector<std::string>* list = e.is_folder ? folders : files;
      if (list) list->push_back(prefix + e.name);
    }
    return complete;
  }

  double get_ui_scale() override {
    double horizontal = 0, vertical = 0;
    if (!native::screen_dpi(horizontal, vertical)) return 1.0;
    return ui_scale_for_dpi(horizontal, vertical);
  }
};

iutils*& replacement_slot() {
  static iutils* slot = nullptr;
  return slot;
}

}  // namespace

std::string iutils::localize(int32_t language, const std::string& text) const {
  const char wanted[2] = {language == 1 ? 'd' : 'e', language == 1 ? 'e' : 'n'};
  const auto is_brace = [](char c) { return c == '{' || c == '}'; };
  std::string result;
  std::size_t last = 0;  // start of literal text not yet copied
  std::size_t i = 0;     // where the search for the next brace starts
  for (;;) {
    const std::size_t m = text.find('{', i);
    if (m == std::string::npos) break;
    // A block opens with a two-character code and a colon; a brace in the code (as in a
    // placeholder "{0}:") means this brace is ordinary text.
    const bool opens = m + 3 < text.size() && text[m + 3] == ':' && !is_brace(text[m + 1]) && !is_brace(text[m + 2]);
    if (!opens) {
      i = m + 1;
      continue;
    }
    std::size_t j = std::string::npos;
    int depth = 0;
    for (std::size_t k = m + 1; k < text.size(); ++k) {
      if (text[k] == '{') {
        ++depth;
      } else if (text[k] == '}') {
        if (depth == 0) {
          j = k;
          break;
        }
        --depth;
      }
    }
    if (j == std::string::npos) break;
    result.append(text, last, m - last);
    if (text[m + 1] == wanted[0] && text[m + 2] == wanted[1]) result.append(text, m + 4, j - (m + 4));
    last = i = j + 1;
  }
  result.append(text, last, std::string::npos);
  return result;
}

iutils& get_utils() {
  static cutils_linux platform;
  if (iutils* r = replacement_slot()) return *r;
  return platform;
}

iutils* replace_utils(iutils* replacement) {
  iutils* previous = replacement_slot();
  replacement_slot() = replacement;
  return previous;
}

std::u16string utf8_to_utf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t code = 0;
    if (!decode_utf8(text, i, code)) code = 0xFFFD;
    if (code < 0x10000) {
      out.push_back(char16_t(code));
    } else {
      code -= 0x10000;
      out.push_back(char16_t(0xD800 + (code >> 10)));
      out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
    }
  }
  while (!out.empty() && out.back() == u'\0') out.pop_back();
  return out;
}

bool is_valid_utf8(const std::string& text) {
  std::size_t i = 0;
  char32_t code = 0;
  while (i < text.size())
    if (!decode_utf8(text, i, code)) return false;
  return true;
}

double ui_scale_for_dpi(double horizontal_dpi, double vertical_dpi) {
  if (!std::isfinite(horizontal_dpi) || !std::isfinite(vertical_dpi) || horizontal_dpi <= 0 || vertical_dpi <= 0)
    return 1.0;
  const double x = (horizontal_dpi + vertical_dpi) * 0.5 / 96;
  if (x <= 1) return 1.0;
  if (x <= 1.25) return 1.25;
  if (x <= 1.5) return 1.5;
  if (x <= 2) return 2.0;
  // A density read from the desktop can be any number ("Xft.dpi: 1e300"); no screen needs
  // more than four times the size, and a larger scale only makes frames of absurd sizes.
  if (x >= max_ui_scale) return max_ui_scale;
  return std::floor(4 * x) / 4;
}

int32_t locale_language() { return native::user_language(); }

}  // namespace lx1
