#pragma once
// The process-wide utility object: the framework's one way to the operating system.
#include <cstdint>
#include <string>
#include <vector>

#include "lx1/object.h"

namespace lx1 {

class iutils {
 public:
  virtual ~iutils() = default;
  // A modal box with two buttons (first_label, second_label): true only when the first was
  // chosen. With second_label empty and first_label "OK" it is a box with the one button OK,
  // which answers true.
  virtual bool message_box(native_window parent, const std::string& caption, const std::string& text,
                           const std::string& first_label, const std::string& second_label) = 0;
  // message_box(parent, caption, text, "OK", second_label).
  virtual bool message_box_ok(native_window parent, const std::string& caption, const std::string& text,
                              const std::string& second_label) = 0;
  // Empties out; false when no resource has that name (compared ignoring case), else its
  // bytes in out and true.
  virtual bool load_resource_data(const std::string& name, std::vector<uint8_t>& out) = 0;
  // Opens the address with the desktop's opener; nothing for an empty address, one longer
  // than 1023 UTF-16 characters, one that is not UTF-8 or one starting with "-".
  virtual void open_url(const std::string& url) = 0;
  // True on the thread that called it first in the process.
  virtual bool is_main_thread() = 0;
  // Creates the one folder named by path (its parent must exist); true when it was created.
  virtual bool create_directory(const std::string& path) = 0;
  virtual const std::string& path_separator() = 0;
  // The size of the monitor that shows the window, else of the primary screen.
  virtual void get_screen_size(native_window window, int32_t& width, int32_t& height) = 0;
  // The maker's per-user data folder, created when missing; empty when the user has no data
  // folder (callers must then refuse, never fall back to another folder).
  virtual std::string get_user_data_folder() = 0;
  // The entries of folder ("." and ".." included) into the lists that are given.
  virtual bool list_directory(const std::string& folder, std::vector<std::string>* folders,
                              std::vector<std::string>* files, bool with_folder_prefix) = 0;
  // The user-interface scale of the screen (1.0 when its density is unknown).
  virtual double get_ui_scale() = 0;

  // Picks the blocks of one language out of a bilingual text ("{en:...}{de:...}"): language 1
  // is German, every other English. Text outside blocks is kept.
  std::string localize(int32_t language, const std::string& text) const;
};

// The process-wide utility object.
iutils& get_utils();
// Tests put their own utility object in place; nullptr restores the platform's.
// Returns the one that was in place.
iutils* replace_utils(iutils* replacement);

// UTF-8 to UTF-16; an ill-formed sequence becomes U+FFFD, trailing zero characters are
// removed.
std::u16string utf8_to_utf16(const std::string& text);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(const std::string& text);

// The largest interface scale that a screen density gives.
inline constexpr double max_ui_scale = 4.0;

// The interface scale for a screen density in pixels per inch: 1.0, 1.25, 1.5 or 2.0 up
// to twice 96 dpi, quarter steps (rounded down) above, at most max_ui_scale; 1.0 when the
// density is unknown (not a positive finite number).
double ui_scale_for_dpi(double horizontal_dpi, double vertical_dpi);

// The language of the user's locale for bilingual texts: 1 German, 0 English.
int32_t locale_language();

}  // namespace lx1
