// Placeholder utility object until the platform services land: every operation reports
// failure, so callers take their "not available" paths.
#include "lx1/utils.h"

namespace lx1 {
namespace {

class null_utils final : public iutils {
 public:
  bool message_box(native_window, const std::string&, const std::string&, const std::string&,
                   const std::string& second) override {
    return second.empty();
  }
  bool message_box_ok(native_window p, const std::string& c, const std::string& t, const std::string& s) override {
    return message_box(p, c, t, "OK", s);
  }
  bool load_resource_data(const std::string&, std::vector<uint8_t>& out) override {
    out.clear();
    return false;
  }
  void open_url(const std::string&) override {}
  bool is_main_thread() override { return false; }
  bool create_directory(const std::string&) override { return false; }
  const std::string& path_separator() override {
    static const std::string sep = "/";
    return sep;
  }
  void get_screen_size(native_window, int32_t& w, int32_t& h) override {
    w = 1920;
    h = 1080;
  }
  std::string get_user_data_folder() override { return {}; }
  bool list_directory(const std::string&, std::vector<std::string>*, std::vector<std::string>*, bool) override {
    return false;
  }
  double get_ui_scale() override { return 1.0; }
};

iutils*& replacement_slot() {
  static iutils* slot = nullptr;
  return slot;
}

}  // namespace

std::string iutils::localize(int32_t, const std::string& text) const { return text; }

iutils& get_utils() {
  static null_utils platform;
  if (iutils* r = replacement_slot()) return *r;
  return platform;
}

iutils* replace_utils(iutils* replacement) {
  iutils* previous = replacement_slot();
  replacement_slot() = replacement;
  return previous;
}

}  // namespace lx1
