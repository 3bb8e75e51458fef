#pragma once
// A utility object for tests: every operation answers as a machine without those services
// would (no resources, no folders, one 1920 x 1080 screen at scale 1, boxes confirmed).
// Fakes derive from it and override only what their test looks at.
#include <cstdint>
#include <string>
#include <vector>

#include "lx1/utils.h"

namespace lx1::testing {

class stub_utils : public iutils {
 public:
  bool message_box(native_window, const std::string&, const std::string&, const std::string&,
                   const std::string&) override {
    return true;
  }
  bool message_box_ok(native_window parent, const std::string& caption, const std::string& text,
                      const std::string& second) override {
    return message_box(parent, caption, text, "OK", second);
  }
  bool load_resource_data(const std::string&, std::vector<uint8_t>& out) override {
    out.clear();
    return false;
  }
  void open_url(const std::string&) override {}
  bool is_main_thread() override { return true; }
  bool create_directory(const std::string&) override { return false; }
  const std::string& path_separator() override {
    static const std::string separator = "/";
    return separator;
  }
  void get_screen_size(native_window, int32_t& width, int32_t& height) override {
    width = 1920;
    height = 1080;
  }
  std::string get_user_data_folder() override { return {}; }
  bool list_directory(const std::string&, std::vector<std::string>*, std::vector<std::string>*, bool) override {
    return false;
  }
  double get_ui_scale() override { return 1.0; }
};

}  // namespace lx1::testing
