/*
 * Drives a cview_v1 through opening, parameter changes, edit gestures, idling and closing, using
 * windows from the headless fixture. The fixture wires one component to a host and a view, so a
 * value set on a parameter travels through the component to the view and on to its listeners. Undo
 * and snapshot results are read back from the component. Log lines are collected through the
 * process-wide diagnostics sink, which TearDown restores.
 */
#include <gtest/gtest.h>

#include <thread>

#include "lx1/ids.h"
#include "lx1/log.h"
#include "window_fixture.h"

namespace lx1::testing {
namespace {

struct counting_listener : iparameter_change_listener_v1 {
  void on_parameter_changed(std::shared_ptr<iparameter_v1> p, bool from_host) override {
    heard.push_back({p->get_name(), from_host});
  }
  std::vector<std::pair<std::string, bool>> heard;
};

class parent_host : public recording_host {
 public:
  using recording_host::recording_host;
  // Answers false while no parent is set, but still writes the null to out.
  bool get_parent_window(native_window* out) override {
    *out = parent;
    return parent != nullptr;
  }
  native_window parent = nullptr;
};

class editor_view : public headless_windows {
 protected:
  void SetUp() override {
    headless_windows::SetUp();
    component->set_host(host);
    component->set_view(view);
    // The sink writes into a member of this fixture, so TearDown must restore the previous one
    // before the fixture goes away.
    previous_sink_ = set_diagnostics_sink([this](std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    set_diagnostics_sink(previous_sink_);
    headless_windows::TearDown();
  }
  // Declared first because host and view are built from it, and members are initialised in order
  // of declaration.
  std::shared_ptr<view_component> component = std::make_shared<view_component>();
  std::shared_ptr<parent_host> host = std::make_shared<parent_host>(component);
  std::shared_ptr<cview_v1> view = std::make_shared<cview_v1>(component);
  std::vector<std::string> lines;

 private:
  diagnostics_sink previous_sink_;
};

// A control of the kit with a tag, to drive the gesture callbacks.
struct tagged : kit::CControl {
  explicit tagged(int32_t tag) : kit::CControl(kit::CRect(0, 0, 10, 10), nullptr, tag) {}
};

TEST_F(editor_view, preferred_size_follows_the_parents_screen) {
  // The width is 0.9 of the screen, truncated, and at least 1024: 1920 gives 1728, while 800 gives
  // 720 and is raised. The height is width * 528 / 988, so 1728 gives 923. The smaller screens end
  // at 528 instead of following that ratio, as 1229 would give 656.
  struct size_case {
    int32_t screen_w, screen_h, w, h;
  } cases[] = {{1920, 1080, 1728, 923},
               {1366, 768, 1229, 528},
               {1280, 1024, 1152, 528},
               {1024, 768, 1024, 528},
               {3840, 2160, 3456, 1846},
               {800, 600, 1024, 528},
               // The height follows the truncated width: 1287 * 528 / 988 = 687.8.
               {1431, 1080, 1287, 687},
               // Wide, low screens: 0.9 of the screen height caps the height.
               {1920, 900, 1728, 810},
               {3840, 1200, 3456, 1080}};
  // Its address serves as a parent window that can be recognised later.
  int parent_marker = 0;
  host->parent = &parent_marker;
  for (const auto& c : cases) {
    utils.screen_width = c.screen_w;
    utils.screen_height = c.screen_h;
    const view_size s = view->preferred_size();
    EXPECT_EQ(s.width, c.w) << c.screen_w << " x " << c.screen_h;
    EXPECT_EQ(s.height, c.h) << c.screen_w << " x " << c.screen_h;
  }
  EXPECT_EQ(utils.asked_for, &parent_marker);

  host->parent = nullptr;
  view->preferred_size();
  EXPECT_EQ(utils.asked_for, nullptr);
  utils.screen_width = 1920;
  // The owner is already gone, so no host can be asked for a parent; the width still follows the
  // screen, 0.9 * 1920 = 1728.
  auto orphan = std::make_shared<cview_v1>(std::weak_ptr<icomponent_v1>());
  EXPECT_EQ(orphan->preferred_size().width, 1728);
}

TEST_F(editor_view, opening_twice_fails_and_keeps_the_first_window) {
  auto first = make_window();
  ASSERT_TRUE(view->open_editor(first));
  EXPECT_TRUE(view->is_open());
  auto second = make_window();
  EXPECT_FALSE(view->open_editor(second));
  EXPECT_EQ(view->get_window(), first);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Cannot open GUI window.");
}

TEST_F(editor_view, a_window_without_a_frame_parent_does_not_open) {
  auto failed = make_window({0, 0});
  // Drops whatever making the window logged, so the two lines expected below belong to the two
  // open_editor calls.
  lines.clear();
  EXPECT_FALSE(view->open_editor(failed));
  EXPECT_FALSE(view->open_editor(nullptr));
  EXPECT_FALSE(view->is_open());
  EXPECT_EQ(lines, std::vector<std::string>(2, "Cannot open GUI window."));
}

TEST_F(editor_view, opening_takes_the_snapshot_and_clears_the_history) {
  // The tag equals the parameter's id, which is how the view finds the parameter for a gesture.
  tagged control(static_cast<int32_t>(component->amount->get_id()));
  const auto drag = [&](float v) {
    view->controlBeginEdit(&control);
    component->amount->set_typed_value(v, false);
    view->controlEndEdit(&control);
  };
  // A first session leaves a history behind.
  ASSERT_TRUE(view->open_editor(make_window()));
  drag(20.f);
  drag(30.f);
  view->close_editor();
  // Set while closed, so 10 is the value the next opening must take as its snapshot.
  component->amount->set_typed_value(10.f, false);

  ASSERT_TRUE(view->open_editor(make_window()));
  component->undo();
  EXPECT_FLOAT_EQ(component->amount->get_typed_value(), 10.f);  // nothing of the old session
  component->go_to_undo_step(1);
  EXPECT_FLOAT_EQ(component->amount->get_typed_value(), 10.f);
  // Moves the value away from 10 first, otherwise the revert would prove nothing.
  drag(70.f);
  EXPECT_TRUE(component->revert_to_snapshot());
  EXPECT_FLOAT_EQ(component->amount->get_typed_value(), 10.f);  // the values at opening
}

// The controls learn their values when the editor opens; that is no host change.
TEST_F(editor_view, opening_refreshes_every_parameter_as_not_from_the_host) {
  struct building_view : cview_v1 {
    using cview_v1::cview_v1;
    // Opening empties the listener set, so a listener added here hears the refresh only if
    // building comes after the emptying and before the refresh.
    void build_ui() override { add_listener(&controls); }
    counting_listener controls;
  };
  auto v = std::make_shared<building_view>(component);
  component->set_view(v);
  ASSERT_TRUE(v->open_editor(make_window()));
  std::vector<std::pair<std::string, bool>> expected;
  for (int32_t i = 0; i < component->get_parameter_count(); ++i)
    expected.emplace_back(component->get_parameter(i)->get_name(), false);
  EXPECT_EQ(v->controls.heard, expected);
}

TEST_F(editor_view, listeners_hear_changes_only_while_open_and_once_each) {
  counting_listener a;
  view->add_listener(&a);
  view->add_listener(&a);
  view->on_parameter_changed(component->amount, true);
  EXPECT_TRUE(a.heard.empty());  // closed

  ASSERT_TRUE(view->open_editor(make_window()));
  // Opening empties the set: a listener of an earlier editor cannot be left dangling.
  view->on_parameter_changed(component->amount, true);
  EXPECT_TRUE(a.heard.empty());

  view->add_listener(&a);
  view->add_listener(&a);
  component->steps->set_typed_value(3, false);
  // One entry although the listener was added twice: a duplicate is ignored.
  ASSERT_EQ(a.heard.size(), 1u);
  EXPECT_EQ(a.heard[0], std::make_pair(std::string("Steps"), false));

  view->remove_listener(&a);
  view->remove_listener(&a);
  component->steps->set_typed_value(4, true);
  EXPECT_EQ(a.heard.size(), 1u);

  view->add_listener(&a);
  view->refresh_parameters(true);
  // One call from the earlier change plus one for each parameter in the refresh.
  EXPECT_EQ(a.heard.size(), 1u + static_cast<size_t>(component->get_parameter_count()));

  view->close_editor();
  view->on_parameter_changed(component->amount, false);
  view->add_listener(&a);  // re-added after the close: still silent while closed
  view->on_parameter_changed(component->amount, false);
  EXPECT_EQ(a.heard.size(), 1u + static_cast<size_t>(component->get_parameter_count()));
}

TEST_F(editor_view, closing_destroys_the_window_and_keeps_the_record) {
  auto w = make_window();
  ASSERT_TRUE(view->open_editor(w));
  view->close_editor();
  EXPECT_FALSE(view->is_open());
  EXPECT_FALSE(w->is_window());
  EXPECT_EQ(view->get_window(), w);
  view->close_editor();  // again: nothing
  // A new window opens the view again.
  EXPECT_TRUE(view->open_editor(make_window()));
}

TEST_F(editor_view, a_user_close_ends_is_open) {
  auto w = make_window();
  ASSERT_TRUE(view->open_editor(w));
  // This only queues the close; the view stays open until idle() dispatches it.
  native::headless::post_close(w->get_handle());
  EXPECT_TRUE(view->idle());
  EXPECT_FALSE(view->is_open());
}

TEST_F(editor_view, idle_pumps_only_on_the_owner_thread) {
  EXPECT_FALSE(view->idle());  // no window
  auto w = make_window();
  ASSERT_TRUE(view->open_editor(w));
  native::headless::post_close(w->get_handle());
  bool off_thread = true;
  // Off the owner thread idle() returns false and leaves the close queued, so the later call on
  // this thread can still handle it.
  std::thread([&] { off_thread = view->idle(); }).join();
  EXPECT_FALSE(off_thread);
  EXPECT_TRUE(view->is_open());  // nothing was dispatched
  EXPECT_TRUE(view->idle());
  EXPECT_FALSE(view->is_open());
}

TEST_F(editor_view, a_gesture_on_a_bound_control_is_one_undo_step) {
  ASSERT_TRUE(view->open_editor(make_window()));
  tagged control(static_cast<int32_t>(component->amount->get_id()));
  view->controlBeginEdit(&control);
  EXPECT_TRUE(view->is_editing());
  component->amount->set_typed_value(20.f, false);
  component->amount->set_typed_value(30.f, false);
  view->controlEndEdit(&control);
  EXPECT_FALSE(view->is_editing());
  // Undo goes back to 50, the value before the gesture, and not to the intermediate 20.
  component->undo();
  EXPECT_FLOAT_EQ(component->amount->get_typed_value(), 50.f);
  component->redo();
  EXPECT_FLOAT_EQ(component->amount->get_typed_value(), 30.f);
}

TEST_F(editor_view, a_control_without_a_parameter_records_no_step) {
  ASSERT_TRUE(view->open_editor(make_window()));
  // No parameter has this tag, so the gesture toggles is_editing but leaves nothing to undo, and
  // 20 stays.
  tagged control(-1);
  view->controlBeginEdit(&control);
  EXPECT_TRUE(view->is_editing());
  component->amount->set_typed_value(20.f, false);
  view->controlEndEdit(&control);
  EXPECT_FALSE(view->is_editing());
  component->undo();
  EXPECT_FLOAT_EQ(component->amount->get_typed_value(), 20.f);
}

TEST_F(editor_view, gestures_of_a_view_whose_owner_is_gone_change_nothing) {
  auto orphan = std::make_shared<cview_v1>(std::weak_ptr<icomponent_v1>());
  ASSERT_TRUE(orphan->open_editor(make_window()));
  tagged control(static_cast<int32_t>(component->amount->get_id()));
  // The view tracks the gesture itself, so is_editing works without an owner; the calls must
  // simply get through.
  orphan->controlBeginEdit(&control);
  EXPECT_TRUE(orphan->is_editing());
  orphan->controlEndEdit(&control);
  orphan->refresh_parameters(false);
}

TEST_F(editor_view, answers_its_own_interface_name) {
  void* out = nullptr;
  EXPECT_TRUE(view->query_interface("cview_v1", &out));
  EXPECT_EQ(out, static_cast<void*>(view.get()));
  EXPECT_FALSE(view->query_interface("ccomponent_v1", &out));
  // A failed query also clears out, so the pointer from the earlier success does not linger.
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(view->query_interface("cview_v1", nullptr));  // nowhere to answer
}

TEST_F(editor_view, destruction_destroys_a_live_window) {
  auto w = make_window();
  ASSERT_TRUE(view->open_editor(w));
  // The component was given the view in SetUp, so its reference is dropped first; reset() destroys
  // the view only if it holds the last one.
  component->set_view(nullptr);
  view.reset();
  EXPECT_FALSE(w->is_window());
}

}  // namespace
}  // namespace lx1::testing
