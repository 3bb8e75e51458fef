#pragma once
// Windows in tests: the headless layer (whatever DISPLAY says), a utility object with a
// scripted screen and icon, and a component whose view is a real cview_v1.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "lx1/utils.h"
#include "lx1/view.h"
#include "lx1/window.h"
#include "native/window_layer.h"
#include "stub_utils.h"

namespace lx1::testing {

// Answers a fixed screen size and knows two icons; everything else is the placeholder's way.
class screen_utils : public stub_utils {
 public:
  bool load_resource_data(const std::string& name, std::vector<uint8_t>& out) override {
    out.clear();
    if (name == "lx_icon.ico")
      out = {1, 2, 3};
    else if (name == "other.ico")
      out = {9, 9};
    else
      return false;
    return true;
  }
  void get_screen_size(native_window w, int32_t& width, int32_t& height) override {
    asked_for = w;
    width = screen_width;
    height = screen_height;
  }

  int32_t screen_width = 1920;
  int32_t screen_height = 1080;
  native_window asked_for = nullptr;
};

class headless_windows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(native::use_headless_layer()) << "another window layer is already in use";
    native::headless::set_monitors({{0, 0, 1920, 1080}});
    previous_ = replace_utils(&utils);
  }
  void TearDown() override { replace_utils(previous_); }

  native::window_layer& layer() { return native::get_window_layer(); }
  std::shared_ptr<window> make_window(view_size size = {640, 480}, native_window parent = nullptr) {
    return get_window_class("lx_icon").create_window(size, "Lumentra - Test", parent);
  }

  screen_utils utils;

 private:
  iutils* previous_ = nullptr;
};

// The test component with a real editor view.
class view_component : public test_component {
 public:
  void set_view(std::shared_ptr<iview_v1> v) { view_ = std::move(v); }
};

}  // namespace lx1::testing
