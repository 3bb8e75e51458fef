// Windows across threads: another thread may destroy a window while its owner pumps and
// draws, and each thread's pump takes only its own windows' events.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kit_fixture.h"
#include "lx1/window.h"

namespace lx1::kit::testing {
namespace {

struct threads : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(native::use_headless_layer()); }
};

TEST_F(threads, destroying_from_another_thread_while_the_owner_pumps_and_draws) {
  auto w = get_window_class("").create_window({64, 64}, "t", nullptr);
  ASSERT_TRUE(w->is_window());
  auto frame = makeOwned<CFrame>(CRect(0, 0, 64, 64));
  ASSERT_TRUE(frame->open(w->frame_parent));
  auto v = makeOwned<recording_view>(CRect(0, 0, 64, 64));
  frame->addView(v);

  // Holds the killer back until all 200 events are posted, so that the window is destroyed while
  // its owner has work to do.
  std::atomic<bool> started{false};
  std::thread poster([&] {
    native::window_event e;
    e.type = native::window_event::kind::mouse_move;
    for (int i = 0; i < 200; ++i) native::headless::post_event(w->frame_parent, e);
    started = true;
  });
  std::thread killer([&] {
    while (!started) std::this_thread::yield();
    w->destroy();
    w->destroy();
  });
  // The killer can destroy the window between any two calls in this loop, so each of them must
  // cope with a handle that has just died.
  while (w->is_window() || !started) {
    w->pump_messages();
    frame->invalid();
    frame->idle();
  }
  poster.join();
  killer.join();
  EXPECT_FALSE(w->is_window());
  EXPECT_EQ(w->get_handle(), nullptr);
  frame->idle();  // the window is gone: nothing is drawn, nothing breaks
  frame->close();
}

TEST_F(threads, each_thread_pumps_only_its_own_windows) {
  auto mine = get_window_class("").create_window({10, 10}, "mine", nullptr);
  std::shared_ptr<window> theirs;
  std::atomic<int> heard_mine{0}, heard_theirs{0};
  // made publishes theirs: this thread must not touch the pointer before it reads true. done is
  // set only after the last event is posted.
  std::atomic<bool> made{false}, done{false};
  std::thread other([&] {
    theirs = get_window_class("").create_window({10, 10}, "theirs", nullptr);
    native::get_window_layer().set_sink(theirs->frame_parent, [&](const native::window_event&) { ++heard_theirs; });
    made = true;
    while (!done) {
      theirs->pump_messages();
      std::this_thread::yield();
    }
    // Events may arrive between the loop's last pump and done turning true. This final pump
    // collects them, so the count reaches exactly 50.
    theirs->pump_messages();
    theirs->destroy();
  });
  while (!made) std::this_thread::yield();
  native::get_window_layer().set_sink(mine->frame_parent, [&](const native::window_event&) { ++heard_mine; });
  native::window_event e;
  e.type = native::window_event::kind::mouse_move;
  for (int i = 0; i < 50; ++i) {
    native::headless::post_event(mine->frame_parent, e);
    native::headless::post_event(theirs->frame_parent, e);
  }
  // Called while the other thread is pumping the same window; the refusal keeps its events for
  // their owner.
  EXPECT_FALSE(theirs->pump_messages());  // not this thread's window
  mine->pump_messages();
  EXPECT_EQ(heard_mine, 50);
  done = true;
  other.join();
  EXPECT_EQ(heard_theirs, 50);
}

}  // namespace
}  // namespace lx1::kit::testing
