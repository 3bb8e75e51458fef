// The frame in a (headless) native window: events, dirty regions, zoom, tooltips, timers.
#include <gtest/gtest.h>

#include <thread>

#include "kit_fixture.h"
#include "native/window_x11.h"

namespace lx1::kit::testing {
namespace {

using native::window_event;
using K = native::window_event::kind;

class framed : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(native::use_headless_layer());
    native::create_spec spec;
    spec.width = width;
    spec.height = height;
    handle = layer().create(spec);
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    frame = nullptr;
    layer().destroy(handle);
  }
  void open(double zoom = 1.0) {
    frame = makeOwned<CFrame>(CRect(0, 0, width / zoom, height / zoom));
    ASSERT_TRUE(frame->open(handle));
    frame->setZoom(zoom);
    frame->setBackgroundColor(CColor(47, 47, 47, 255));
  }
  void post(K type, double x, double y, uint32_t buttons = 0) {
    window_event e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    native::headless::post_event(handle, e);
  }
  static native::window_layer& layer() { return native::get_window_layer(); }

  int32_t width = 200, height = 100;
  native::handle handle = nullptr;
  SharedPointer<CFrame> frame;
};

TEST_F(framed, opens_only_in_a_live_window) {
  auto f = makeOwned<CFrame>(CRect(0, 0, 10, 10));
  EXPECT_FALSE(f->open(nullptr));
  EXPECT_FALSE(f->open(reinterpret_cast<void*>(uintptr_t{0xdead})));
  EXPECT_TRUE(f->open(handle));
  EXPECT_TRUE(f->isOpen());
  f->close();
  EXPECT_FALSE(f->isOpen());
}

TEST_F(framed, idle_redraws_only_the_dirty_regions) {
  open();
  auto left = makeOwned<solid_view>(CRect(0, 0, 100, 100), kRedCColor);
  auto right = makeOwned<solid_view>(CRect(100, 0, 200, 100), kGreenCColor);
  frame->addView(left);
  frame->addView(right);
  frame->idle();
  EXPECT_FALSE(frame->hasDirtyRegion());
  EXPECT_EQ(window_pixel(handle, 50, 50), 0xFFFF0000u);
  EXPECT_EQ(window_pixel(handle, 150, 50), 0xFF00FF00u);

  // Both change colour; only the one that says so is drawn again.
  left->colour = kBlueCColor;
  right->colour = kBlueCColor;
  right->invalid();
  EXPECT_TRUE(frame->hasDirtyRegion());
  frame->idle();
  EXPECT_EQ(window_pixel(handle, 50, 50), 0xFFFF0000u);
  EXPECT_EQ(window_pixel(handle, 150, 50), 0xFF0000FFu);

  frame->removeView(right);
  frame->idle();
  EXPECT_EQ(window_pixel(handle, 150, 50), 0xFF2F2F2Fu);  // the frame's background shows

  frame->invalid();
  frame->idle();
  EXPECT_EQ(window_pixel(handle, 50, 50), 0xFF0000FFu);  // the whole frame, once asked
}

TEST_F(framed, the_zoom_scales_drawing_and_the_mouse) {
  open(2.0);
  ASSERT_EQ(frame->getViewSize(), CRect(0, 0, 100, 50));
  auto v = makeOwned<recording_view>(CRect(10, 10, 20, 20));
  auto paint = makeOwned<solid_view>(CRect(50, 0, 60, 10), kRedCColor);
  frame->addView(v);
  frame->addView(paint);
  frame->idle();
  EXPECT_EQ(window_pixel(handle, 100, 0), 0xFFFF0000u);
  EXPECT_EQ(window_pixel(handle, 119, 19), 0xFFFF0000u);
  EXPECT_EQ(window_pixel(handle, 120, 20), 0xFF2F2F2Fu);

  post(K::mouse_down, 30, 30, native::button_left | native::modifier_alt);
  post(K::mouse_up, 30, 30, native::button_left);
  layer().pump();
  EXPECT_EQ(v->log, (std::vector<std::string>{"entered", "down", "up"}));
  EXPECT_EQ(v->last, CPoint(15, 15));
  EXPECT_EQ(v->buttons(), kLButton | kAlt);
}

TEST_F(framed, window_events_reach_views_and_keys) {
  open();
  auto v = makeOwned<recording_view>(CRect(0, 0, 50, 50));
  v->setWantsFocus(true);
  frame->addView(v);
  post(K::mouse_move, 10, 10);
  post(K::mouse_down, 10, 10, native::button_right | native::double_click);
  post(K::mouse_up, 10, 10, native::button_right);
  window_event wheel;
  wheel.type = K::wheel;
  wheel.x = 5;
  wheel.y = 5;
  wheel.wheel_y = -1;
  native::headless::post_event(handle, wheel);
  window_event key;
  key.type = K::key_down;
  key.character = '0';
  key.buttons = native::modifier_control | native::modifier_alt;
  native::headless::post_event(handle, key);
  post(K::mouse_leave, 0, 0);
  layer().pump();
  EXPECT_EQ(v->log, (std::vector<std::string>{"entered", "moved", "down", "up", "wheel", "key", "exited"}));
  EXPECT_EQ(v->buttons(), kRButton | kDoubleClick);
  EXPECT_EQ(v->wheel, -1.f);
  EXPECT_EQ(v->last_key.character, '0');
  EXPECT_EQ(v->last_key.modifier, MODIFIER_CONTROL | MODIFIER_ALTERNATE);
  EXPECT_EQ(frame->getFocusView(), v.get());
}

TEST_F(framed, tooltips_show_after_the_delay_and_go_with_the_mouse) {
  open();
  auto v = makeOwned<solid_view>(CRect(0, 0, 50, 50), kRedCColor);
  v->setTooltipText("Reset");
  auto plain = makeOwned<solid_view>(CRect(100, 0, 150, 50), kGreenCColor);
  frame->addView(v);
  frame->addView(plain);
  frame->enableTooltips(true, 4000);
  CPoint p(10, 10);
  frame->onMouseMoved(p, 0);
  frame->idle();
  EXPECT_EQ(frame->getShownTooltip(), "");  // long before 4000 ms

  // Delays long enough that a busy machine cannot stall past one between two calls.
  frame->enableTooltips(true, 300);
  CPoint q(120, 10), r(11, 10);
  frame->onMouseMoved(q, 0);
  frame->onMouseMoved(r, 0);  // entering again starts the delay again
  frame->idle();
  EXPECT_EQ(frame->getShownTooltip(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  frame->idle();
  EXPECT_EQ(frame->getShownTooltip(), "Reset");
  // The tip is drawn below the mouse, over the views.
  EXPECT_NE(window_pixel(handle, 20, 35), 0xFFFF0000u);

  frame->onMouseDown(r, kLButton);
  frame->idle();
  EXPECT_EQ(frame->getShownTooltip(), "");
  EXPECT_EQ(window_pixel(handle, 20, 35), 0xFFFF0000u);

  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  frame->onMouseMoved(q, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  frame->idle();
  EXPECT_EQ(frame->getShownTooltip(), "");  // a view without a tooltip shows none
}

TEST_F(framed, a_closed_frame_stops_hearing_its_window) {
  open();
  auto v = makeOwned<recording_view>(CRect(0, 0, 50, 50));
  frame->addView(v);
  frame->close();
  EXPECT_EQ(frame->getNbViews(), 0);
  post(K::mouse_down, 10, 10, native::button_left);
  layer().pump();
  EXPECT_TRUE(v->log.empty());
  frame->idle();  // nothing to draw, nothing to crash
}

// A Shift that only picked the character is no modifier of the key: Control with "+" (Shift
// and "=" on many keyboards) reads like Control with "-".
TEST(keys, shift_that_only_chose_the_character_is_left_out) {
  using native::modifier_control;
  using native::modifier_shift;
  const uint32_t ctrl = modifier_control, both = modifier_control | modifier_shift;
  const struct {
    uint32_t modifiers, character, unshifted, want;
  } cases[] = {
      {both, '+', '=', ctrl},    // the main keyboard's plus
      {both, '_', '-', ctrl},    // Shift with minus gives the underscore
      {both, '+', '+', both},    // the keypad's plus: Shift is the user's own
      {both, '-', '-', both},    // minus with Shift held
      {ctrl, '+', '+', ctrl},    // a layout with an unshifted plus
      {both, 'A', 'a', both},    // letters keep Shift
      {both, 0xC4, 0xE4, both},  // and so do accented ones
      {both, '+', 0, both},      // nothing known without Shift
  };
  for (const auto& c : cases)
    EXPECT_EQ(native::key_modifiers(c.modifiers, c.character, c.unshifted), c.want)
        << char(c.character) << " " << c.modifiers;
}

TEST(timer, fires_on_its_thread_from_the_frames_idle) {
  struct target : CBaseObject {
    CMessageResult notify(CBaseObject*, IdStringPtr message) override {
      if (message == kMsgTimer) ++ticks;
      return kMessageNotified;
    }
    int ticks = 0;
  };
  auto t = makeOwned<target>();
  auto timer = makeOwned<CVSTGUITimer>(t.get(), 300);  // long enough not to fall due on a busy machine
  EXPECT_EQ(CVSTGUITimer::fireDueTimers(), 0);  // not due yet
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::thread([] { EXPECT_EQ(CVSTGUITimer::fireDueTimers(), 0); }).join();  // another thread has none
  CFrame frame(CRect(0, 0, 1, 1));
  frame.idle();
  EXPECT_EQ(t->ticks, 1);
  timer->stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  frame.idle();
  EXPECT_EQ(t->ticks, 1);

  int calls = 0;
  auto self_stopping = makeOwned<CVSTGUITimer>(
      [&](CVSTGUITimer* me) {
        ++calls;
        me->stop();
      },
      1);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  CVSTGUITimer::fireDueTimers();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  CVSTGUITimer::fireDueTimers();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lx1::kit::testing
