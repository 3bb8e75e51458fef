/*
 * Lets a test drive the toolbar synchronously, with no desktop and no real user. The fixture swaps
 * the global message box and file selector providers for lambdas that record each request and hand
 * back scripted answers. A test calls open or attach, acts through click, pick and tick, then
 * checks the recorded requests, the parameters or the written files. TearDown closes the window
 * and puts the former providers back, since the lambdas capture the fixture. Two small RAII types,
 * for a folder and an environment variable, undo their own changes.
 */
#pragma once
// The toolbar in tests: the real Velvane component (with an editor view that is a plain
// cview_v1, so undo steps are recorded), a host with a chosen language, a headless window
// and frame, scripted message boxes and file dialogs, and the user data folder below a
// temporary XDG_DATA_HOME.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/controls/nine_part_bitmap.h"
#include "editor/toolbar.h"
#include "effect/velvane.h"
#include "kit/file_selector.h"
#include "lx1/utils.h"
#include "lx1/view.h"
#include "native/message_box.h"
#include "native/window_layer.h"

namespace lx1::testing {

namespace fs = std::filesystem;

// Owns a fresh folder for its lifetime. It must not be copied: both copies would name one folder,
// and the first destroyed would delete it under the other.
struct temp_folder {
  fs::path path;
  temp_folder() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("velvane-toolbar-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~temp_folder() {
    // The error_code overload reports failure without throwing, and an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
};

// A file that is missing or can't be opened gives an empty string, just like an empty file. Binary
// mode keeps the bytes unchanged.
inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class test_host : public chost_v1 {
 public:
  test_host(std::weak_ptr<icomponent_v1> c, int32_t lang) : chost_v1(std::move(c)), language(lang) {}
  int32_t get_language() override { return language; }
  bool request_redraw() override {
    ++redraws;
    return true;
  }
  int32_t language;
  int32_t redraws = 0;
};

// The product component with a plain editor view, and a refusal that tests can switch on.
class test_velvane : public velvane {
 public:
  std::shared_ptr<iview_v1> create_view() override {
    // weak_from_this yields a usable pointer only when a shared_ptr owns the component, so tests
    // create it with make_shared.
    view_ = std::make_shared<cview_v1>(weak_from_this());
    return view_;
  }
  // With refusal empty the product's own check decides. Any other text refuses each state, from
  // the host or not, and becomes the reason.
  bool refuses_state(const std::vector<uint8_t>& state, bool from_host, std::string& reason) override {
    if (!refusal.empty()) {
      reason = refusal;
      return true;
    }
    return velvane::refuses_state(state, from_host, reason);
  }
  void open_tutorials() override { ++tutorials; }
  std::string refusal;
  int32_t tutorials = 0;
};

// A component with one parameter: no LUT export, no bypass.
class plain_component : public ccomponent_v1 {
 public:
  void create_parameters() override {
    add_parameter(std::make_shared<cparameter_continuous_v1>(weak_from_this(), "Amount", 0.f, 1.f, 0.f));
  }
};

// Sets a variable for one scope. Objects for the same name must nest, because each restores the
// value it found.
struct env_var {
  std::string name, previous;
  bool had = false;
  env_var(std::string n, const std::string& value) : name(std::move(n)) {
    // The comma puts both assignments under the if. had tells a variable set to "" from one that
    // was unset, so the destructor knows whether to restore or remove it. The value is copied
    // before setenv can invalidate the pointer.
    if (const char* v = std::getenv(name.c_str())) previous = v, had = true;
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~env_var() {
    if (had)
      ::setenv(name.c_str(), previous.c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};

class toolbar_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(native::use_headless_layer());
    // The editor view installs the module's images for the kit; a component without one
    // needs them too.
    kit::setResourceLoader(
        [](const std::string& name, std::vector<uint8_t>& out) { return get_utils().load_resource_data(name, out); });
    previous_boxes = native::set_message_box_provider([this](const native::message_box_request& r) {
      boxes.push_back(r);
      native::message_box_answer a = native::message_box_answer::first;
      // Answers are used up in order, then the first button is the default: with one queued
      // answer, box one gets it and box two gets first.
      if (!answers.empty()) a = answers.front(), answers.pop_front();
      return a;
    });
    previous_files = kit::setFileSelectorProvider([this](const kit::file_selector_request& r) {
      dialogs.push_back(r);
      return next_file;
    });
    // Members are constructed before SetUp runs, so XDG_DATA_HOME already points to the temporary
    // folder here.
    preset_manager::forget_preset_folder();
  }
  void TearDown() override {
    close();
    native::set_message_box_provider(previous_boxes);
    kit::setFileSelectorProvider(previous_files);
    preset_manager::forget_preset_folder();
  }

  // The product component attached to a host and its editor view open in a window.
  void open(int32_t language = 0) {
    component = std::make_shared<test_velvane>();
    host = std::make_shared<test_host>(component, language);
    // The host is attached before the view and the toolbar are created, so it is already in place
    // while they are built.
    component->set_host(host);
    attach(component);
  }
  void attach(std::shared_ptr<icomponent_v1> c) {
    owner = std::move(c);
    // The cast is unchecked: create_view must return a cview_v1 or null. With null, the toolbar is
    // built without a view to listen to.
    view = std::static_pointer_cast<cview_v1>(owner->create_view());
    if (view) {
      win = get_window_class("lx_icon").create_window({1024, 528}, "Lumentra - Velvane", nullptr);
      ASSERT_TRUE(view->open_editor(win));
    } else {
      win = get_window_class("lx_icon").create_window({1024, 528}, "Test", nullptr);
    }
    frame = kit::makeOwned<kit::CFrame>(kit::CRect(0, 0, 1024, 528));
    ASSERT_TRUE(frame->open(win->frame_parent));
    // Spans x from 1024 - 494 = 530 to 1024, flush with the frame's right edge.
    toolbar = kit::owned(new CLXPluginToolbar(kit::CRect(1024 - 494, 0, 1024, 64), frame, owner, win));
    if (view) view->add_listener(toolbar.get());
    toolbar->getUndoButton()->setVisible(true);
    toolbar->getRedoButton()->setVisible(true);
    frame->addView(toolbar);
  }
  // Can run again after a test has closed early, as each call is guarded by a null check. The view
  // is handed a raw listener pointer, so it is removed before the toolbar reference is dropped.
  void close() {
    if (view) view->remove_listener(toolbar.get());
    toolbar = nullptr;
    if (frame) frame->close();
    frame = nullptr;
    if (view) view->close_editor();
    view = nullptr;
    if (owner) owner->release_host();
    owner = nullptr;
    component = nullptr;
    host = nullptr;
    win = nullptr;
  }

  // A left click at a point of a control, in frame units.
  void click(kit::CView* v) {
    kit::CRect r = v->translateToFrame(v->getMouseableArea());
    kit::CPoint p = r.getCenter();
    kit::CButtonState left(kit::kLButton);
    frame->onMouseDown(p, left);
    // Taken again from the rectangle computed before the press, so the release hits the same point
    // whatever the press did to p or the view.
    p = r.getCenter();
    frame->onMouseUp(p, left);
  }
  // Calls the timer handler directly, so the test decides when a tick happens.
  void tick() { toolbar->notify(toolbar->getTimer(), kit::kMsgTimer); }
  // Picks a menu entry (counting separators) as the user does: the menu opens, the entry is clicked.
  void pick(int32_t index) {
    click(toolbar->getPresetMenu());
    kit::CGenericOptionMenu* open = toolbar->getPresetMenu()->getOpenMenu();
    ASSERT_NE(open, nullptr);
    kit::CPoint p = open->entryRect(index).getCenter();
    kit::CButtonState left(kit::kLButton);
    frame->onMouseDown(p, left);
    frame->onMouseUp(p, left);
    ASSERT_EQ(toolbar->getPresetMenu()->getOpenMenu(), nullptr);
  }
  void type_name(const std::string& name) { toolbar->getPresetNameEdit()->setText(name); }
  // Separators appear as "-", so a position in this list is the index that pick takes.
  std::vector<std::string> menu_titles() {
    std::vector<std::string> t;
    kit::COptionMenu* m = toolbar->getPresetMenu();
    for (int32_t i = 0; i < m->getNbEntries(); ++i)
      t.push_back(m->getEntry(i)->isSeparator() ? "-" : m->getEntry(i)->getTitle());
    return t;
  }
  std::string preset_folder() const { return data.str() + "/Lumentra/Plugin Presets/Velvane"; }
  std::shared_ptr<iparameter_v1> param(const char* name) { return owner->find_parameter(std::string(name)); }
  // The name must belong to a continuous parameter; for another kind the cast gives null.
  float value_of(const char* name) {
    return std::dynamic_pointer_cast<cparameter_continuous_v1>(param(name))->get_typed_value();
  }
  void set(const char* name, float v) {
    std::dynamic_pointer_cast<cparameter_continuous_v1>(param(name))->set_typed_value(v, false);
  }

  // Must stay declared before data_home, which reads its path. Destruction runs in reverse, so the
  // variable is restored before the folder is deleted.
  temp_folder data;
  env_var data_home{"XDG_DATA_HOME", data.str()};
  std::deque<native::message_box_answer> answers;
  std::vector<native::message_box_request> boxes;
  // Stays in force after use: each later dialog gets the same answer until a test replaces it.
  kit::file_selector_answer next_file;
  std::vector<kit::file_selector_request> dialogs;

  std::shared_ptr<test_velvane> component;
  std::shared_ptr<icomponent_v1> owner;
  std::shared_ptr<test_host> host;
  std::shared_ptr<cview_v1> view;
  std::shared_ptr<window> win;
  kit::SharedPointer<kit::CFrame> frame;
  kit::SharedPointer<CLXPluginToolbar> toolbar;

 private:
  native::message_box_provider previous_boxes;
  kit::file_selector_provider previous_files;
};

}  // namespace lx1::testing
