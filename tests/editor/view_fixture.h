#pragma once
// The editor view in tests: the real Velvane component with the view its create_view makes,
// a host that records the events it hears and has a chosen language, a screen of a chosen
// size and UI scale, a headless window, scripted message boxes, and the user data folder
// below a temporary XDG_DATA_HOME.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editor/controls/arc_slider.h"
#include "editor/controls/callout_slider.h"
#include "editor/toolbar.h"
#include "editor/velvane_ui.h"
#include "effect/factory.h"
#include "kit/frame.h"
#include "lx1/component.h"
#include "lx1/ids.h"
#include "lx1/parameter.h"
#include "lx1/utils.h"
#include "native/message_box.h"
#include "native/window_layer.h"
#include "toolbar_fixture.h"

namespace lx1::testing {

// The platform's utilities with the screen and its UI scale replaced.
class screen_utils : public iutils {
 public:
  explicit screen_utils(iutils& base) : base_(base) {}
  bool message_box(native_window p, const std::string& c, const std::string& t, const std::string& a,
                   const std::string& b) override {
    return base_.message_box(p, c, t, a, b);
  }
  bool message_box_ok(native_window p, const std::string& c, const std::string& t, const std::string& b) override {
    return base_.message_box_ok(p, c, t, b);
  }
  bool load_resource_data(const std::string& name, std::vector<uint8_t>& out) override {
    return base_.load_resource_data(name, out);
  }
  void open_url(const std::string& url) override { base_.open_url(url); }
  bool is_main_thread() override { return base_.is_main_thread(); }
  bool create_directory(const std::string& path) override { return base_.create_directory(path); }
  const std::string& path_separator() override { return base_.path_separator(); }
  void get_screen_size(native_window, int32_t& w, int32_t& h) override { w = width, h = height; }
  std::string get_user_data_folder() override { return base_.get_user_data_folder(); }
  bool list_directory(const std::string& folder, std::vector<std::string>* folders, std::vector<std::string>* files,
                      bool with_prefix) override {
    return base_.list_directory(folder, folders, files, with_prefix);
  }
  double get_ui_scale() override { return scale; }

  int32_t width = 1024;
  int32_t height = 768;
  double scale = 1.0;

 private:
  iutils& base_;
};

// A host that keeps every event it hears (type, parameter) before the component handles it.
class recording_host : public chost_v1 {
 public:
  recording_host(std::weak_ptr<icomponent_v1> c, int32_t lang) : chost_v1(std::move(c)), language(lang) {}
  int32_t get_language() override { return language; }
  void notify(host_event event) override {
    events.push_back({event.event_type, event.parameter_id});
    chost_v1::notify(std::move(event));
  }
  // How many events of the type the parameter (by name) had.
  int count(int32_t type, const char* name) const {
    int n = 0;
    for (const auto& e : events)
      if (e.type == type && e.id == fnv1a_id(name)) ++n;
    return n;
  }
  struct heard {
    int32_t type;
    uint32_t id;
  };
  int32_t language;
  std::vector<heard> events;
};

class view_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(native::use_headless_layer());
    previous_utils = replace_utils(nullptr);
    screen = std::make_unique<screen_utils>(get_utils());
    replace_utils(screen.get());
    previous_boxes = native::set_message_box_provider(
        [this](const native::message_box_request&) { return ++boxes, native::message_box_answer::first; });
    preset_manager::forget_preset_folder();
    saved_modifier = kit::CControl::kDefaultValueModifier;
  }
  void TearDown() override {
    close();
    native::set_message_box_provider(previous_boxes);
    preset_manager::forget_preset_folder();
    replace_utils(previous_utils);
    kit::CControl::kDefaultValueModifier = saved_modifier;
  }

  // The product component on a host, its own view open in a window of the preferred size.
  void open(int32_t language = 0) {
    if (!component) {
      component.reset(create_ccomponent());
      host = std::make_shared<recording_host>(component, language);
      component->set_host(host);
    }
    view = std::dynamic_pointer_cast<velvane_ui>(component->create_view());
    ASSERT_NE(view, nullptr);
    win = get_window_class("lx_icon").create_window(view->preferred_size(), "Lumentra - Velvane", nullptr);
    ASSERT_TRUE(view->open_editor(win));
    ASSERT_NE(view->get_frame(), nullptr);
    frame = view->get_frame();
    host->events.clear();
  }
  void close() {
    if (view) view->close_editor();
    view = nullptr;
    frame = nullptr;
    if (component) component->release_host();
    component = nullptr;
    host = nullptr;
    win = nullptr;
  }

  std::shared_ptr<cparameter_continuous_v1> param(const char* name) {
    return std::dynamic_pointer_cast<cparameter_continuous_v1>(component->find_parameter(std::string(name)));
  }
  float value_of(const char* name) { return param(name)->get_typed_value(); }
  kit::CControl* synced(const char* name) {
    for (kit::CControl* c : view->get_synced_controls())
      if (c->getTag() == static_cast<int32_t>(fnv1a_id(name))) return c;
    return nullptr;
  }

  // Mouse gestures in frame units at points of a view (fractions of its mouseable area).
  kit::CPoint at(kit::CView* v, double fx, double fy) {
    const kit::CRect r = v->translateToFrame(v->getViewSize());
    return {r.left + fx * r.getWidth(), r.top + fy * r.getHeight()};
  }
  void press(kit::CPoint p, int32_t buttons = kit::kLButton) {
    kit::CButtonState b(buttons);
    frame->onMouseDown(p, b);
  }
  void move(kit::CPoint p, int32_t buttons = kit::kLButton) {
    kit::CButtonState b(buttons);
    frame->onMouseMoved(p, b);
  }
  void release(kit::CPoint p, int32_t buttons = kit::kLButton) {
    kit::CButtonState b(buttons);
    frame->onMouseUp(p, b);
  }
  void click(kit::CView* v) {
    const kit::CPoint p = at(v, 0.5, 0.5);
    press(p);
    release(p);
  }

  temp_folder data;
  env_var data_home{"XDG_DATA_HOME", data.str()};
  std::unique_ptr<screen_utils> screen;
  int boxes = 0;

  std::shared_ptr<icomponent_v1> component;
  std::shared_ptr<recording_host> host;
  std::shared_ptr<velvane_ui> view;
  std::shared_ptr<window> win;
  kit::CFrame* frame = nullptr;

 private:
  iutils* previous_utils = nullptr;
  native::message_box_provider previous_boxes;
  int32_t saved_modifier = 0;
};

}  // namespace lx1::testing
