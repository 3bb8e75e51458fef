/*
 * Checks windows by comparing what the window record says with what the headless layer reports for
 * the same handle. The fixture tests get their window from make_window, which goes through the
 * process's one shared window class. The two tests that count registrations therefore do their
 * work in plain functions run in child processes, and hand back the result as an exit code. Posted
 * events and close requests take effect only when the owner thread pumps, so those tests post
 * first, then pump, then look.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "window_fixture.h"

namespace lx1::testing {
namespace {

using native::screen_rect;
using native::headless::post_close;

TEST_F(headless_windows, client_area_is_exactly_the_asked_size) {
  auto w = make_window({1728, 923});
  ASSERT_TRUE(w->is_window());
  int32_t cw = 0, ch = 0;
  ASSERT_TRUE(layer().client_size(w->get_handle(), cw, ch));
  EXPECT_EQ(cw, 1728);
  EXPECT_EQ(ch, 923);
  EXPECT_EQ(w->frame_parent, w->get_handle());
  EXPECT_EQ(w->owner_thread, native::current_thread_id());
  EXPECT_EQ(w->user_data, nullptr);
  EXPECT_EQ(layer().title(w->get_handle()), "Lumentra - Test");
}

TEST_F(headless_windows, centres_on_the_parents_monitor_or_the_primary_screen) {
  // Each monitor is x, y, width, height. A 1000 x 600 window centred on the second one lands at
  // 1920 + 780 = 2700 across and 420 down.
  native::headless::set_monitors({{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}});
  struct centring_case {
    const char* what;
    bool with_parent;
    int32_t parent_x, parent_y;
    int32_t x, y;
  } cases[] = {
      {"no parent: the primary screen", false, 0, 0, (1920 - 1000) / 2, (1080 - 600) / 2},
      {"parent on the second monitor", true, 2000, 100, 1920 + (2560 - 1000) / 2, (1440 - 600) / 2},
      {"parent on the primary monitor", true, 100, 100, (1920 - 1000) / 2, (1080 - 600) / 2},
      {"parent mostly on the second", true, 1800, 300, 1920 + (2560 - 1000) / 2, (1440 - 600) / 2},
      {"parent on no monitor", true, -5000, -5000, (1920 - 1000) / 2, (1080 - 600) / 2},
  };
  for (const auto& c : cases) {
    native_window parent = nullptr;
    if (c.with_parent) {
      native::create_spec spec;
      // At this width the parent at x 1800 covers 1800 to 2200: 120 pixels on the primary monitor
      // and 280 on the second, so the second wins.
      spec.width = 400;
      spec.height = 300;
      spec.centre = false;
      spec.x = c.parent_x;
      spec.y = c.parent_y;
      parent = layer().create(spec);
    }
    auto w = make_window({1000, 600}, parent);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(layer().position(w->get_handle(), x, y)) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    EXPECT_EQ(layer().owner(w->get_handle()), parent) << c.what;
    // The parent was made directly in the layer, so no record destroys it. The child's record is
    // still alive here and is released after its owner has gone.
    if (parent) layer().destroy(parent);
  }
}

// Each runs in a fresh process (a death test re-runs the binary), so that it makes the
// process's first registration.
bool first_registration_wins() {
  native::use_headless_layer();
  // Static because the replacement is not undone here: the pointer must stay valid after the
  // return, while std::exit runs.
  static screen_utils utils;
  replace_utils(&utils);
  window_class& first = get_window_class("lx_icon");
  // The second name has no effect: the same object comes back, and the icon stays {1, 2, 3}
  // instead of becoming {9, 9}.
  window_class& second = get_window_class("other");
  auto& layer = native::get_window_layer();
  const auto reg = layer.current_class();
  bool ok = &first == &second && layer.registration_count() == 1 && reg.icon == std::vector<uint8_t>{1, 2, 3} &&
            reg.name == window_class::class_name();
  {
    window_class extra("other");  // counted, not registered again
    ok = ok && layer.registration_count() == 1;
  }
  return ok && layer.current_class().name == window_class::class_name();  // still registered
}

// Constructs the objects directly, since the one behind get_window_class outlives its callers and
// would keep the class registered.
bool last_user_unregisters() {
  native::use_headless_layer();
  auto& layer = native::get_window_layer();
  bool ok = true;
  {
    window_class a("");
    window_class b("");
    ok = layer.current_class().name == window_class::class_name() && layer.current_class().icon.empty();
  }
  // The count is of registrations made, so it stays at 1 after the class is unregistered; 2 would
  // mean that b had registered again.
  return ok && layer.current_class().name.empty() && layer.registration_count() == 1;
}

TEST(window_class_registration, once_per_process_with_the_first_icon) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The checks return a bool because a failed EXPECT in the child would not reach the parent; only
  // the exit code does.
  EXPECT_EXIT(std::exit(first_registration_wins() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(window_class_registration, the_last_user_unregisters) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(last_user_unregisters() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(window_class_registration, name_is_the_prefix_and_sixteen_hex_digits) {
  EXPECT_THAT(window_class::class_name(), ::testing::MatchesRegex("lx_window[0-9A-F]{16}"));
}

TEST_F(headless_windows, pump_messages_runs_only_on_the_owner_thread) {
  auto w = make_window();
  int heard = 0;
  layer().set_sink(w->get_handle(), [&](const native::window_event&) { ++heard; });
  native::window_event e;
  e.type = native::window_event::kind::mouse_move;
  native::headless::post_event(w->get_handle(), e);

  // Both start as true, so the false expected below can only come from the calls on the other
  // thread.
  bool off_thread = true, off_thread_wait = true;
  std::thread([&] {
    off_thread = w->pump_messages();
    off_thread_wait = w->wait_messages(0);
    native::get_window_layer().pump();  // the other thread's own pump leaves this window alone
  }).join();
  EXPECT_FALSE(off_thread);
  EXPECT_FALSE(off_thread_wait);
  EXPECT_EQ(heard, 0);

  // The event posted before the thread ran is still queued, and the owner's pump now delivers it.
  EXPECT_TRUE(w->pump_messages());
  EXPECT_EQ(heard, 1);
}

TEST_F(headless_windows, destroy_twice_is_harmless) {
  auto w = make_window();
  native_window h = w->get_handle();
  w->destroy();
  EXPECT_EQ(w->get_handle(), nullptr);
  EXPECT_FALSE(w->is_window());
  EXPECT_FALSE(layer().is_live(h));
  w->destroy();
  EXPECT_EQ(w->frame_parent, h);  // the frame parent stays as it was
}

TEST_F(headless_windows, a_user_close_destroys_the_window_at_the_next_pump) {
  auto w = make_window();
  post_close(w->get_handle());
  EXPECT_TRUE(w->is_window());
  w->pump_messages();
  EXPECT_FALSE(w->is_window());
  EXPECT_NE(w->get_handle(), nullptr);  // gone behind the record's back; destroy does nothing
  w->destroy();
}

TEST_F(headless_windows, a_failed_creation_gives_a_record_without_handles) {
  auto w = make_window({0, 0});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->get_handle(), nullptr);
  EXPECT_EQ(w->frame_parent, nullptr);
  // Without a window the record has no owner thread, so pump_messages refuses even the thread that
  // made the record.
  EXPECT_EQ(w->owner_thread, ~0u);
  EXPECT_FALSE(w->is_window());
  EXPECT_FALSE(w->pump_messages());
}

TEST_F(headless_windows, destruction_of_the_record_destroys_the_window) {
  native_window h = nullptr;
  {
    auto w = make_window();
    h = w->get_handle();
    w->user_data = &h;
    w->clear_user_data();
    EXPECT_EQ(w->user_data, nullptr);
  }
  EXPECT_FALSE(layer().is_live(h));
}

}  // namespace
}  // namespace lx1::testing

namespace lx1::testing {
namespace {

TEST_F(headless_windows, the_screen_size_of_a_window_is_that_of_its_monitor) {
  native::headless::set_monitors({{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}});
  // The fixture's object answers 1920 x 1080 for every window, which would hide the lookup by
  // monitor. TearDown puts the earlier object back.
  replace_utils(nullptr);  // the platform's utility object
  native::create_spec spec;
  spec.width = 400;
  spec.height = 300;
  spec.centre = false;
  spec.x = 2100;
  spec.y = 50;
  native_window on_second = layer().create(spec);
  auto on_primary = make_window();
  struct screen_case {
    native_window window;
    int32_t w, h;
  } cases[] = {{on_second, 2560, 1440}, {on_primary->get_handle(), 1920, 1080}, {nullptr, 1920, 1080}};
  for (const auto& c : cases) {
    int32_t w = 0, h = 0;
    get_utils().get_screen_size(c.window, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  layer().destroy(on_second);
}

}  // namespace
}  // namespace lx1::testing
