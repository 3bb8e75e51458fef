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
  virtual bool message_box(native_window parent, const std::string& caption, const std::string& text,
                           const std::string& first_label, const std::string& second_label) = 0;
  virtual bool message_box_ok(native_window parent, const std::string& caption, const std::string& text,
                              const std::string& second_label) = 0;
  virtual bool load_resource_data(const std::string& name, std::vector<uint8_t>& out) = 0;
  virtual void open_url(const std::string& url) = 0;
  virtual bool is_main_thread() = 0;
  virtual bool create_directory(const std::string& path) = 0;
  virtual const std::string& path_separator() = 0;
  virtual void get_screen_size(native_window window, int32_t& width, int32_t& height) = 0;
  virtual std::string get_user_data_folder() = 0;
  virtual bool list_directory(const std::string& folder, std::vector<std::string>* folders,
                              std::vector<std::string>* files, bool with_folder_prefix) = 0;
  virtual double get_ui_scale() = 0;

  // Picks the blocks of one language out of a bilingual text ("{en:...}{de:...}").
  std::string localize(int32_t language, const std::string& text) const;
};

// The process-wide utility object.
iutils& get_utils();
// Tests put their own utility object in place; nullptr restores the platform's.
// Returns the one that was in place.
iutils* replace_utils(iutils* replacement);

}  // namespace lx1
