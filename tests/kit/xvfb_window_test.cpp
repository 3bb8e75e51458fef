// A real X11 window (under Xvfb in CI): a plain editor view opens in a framework window,
// the kit's frame draws in it, and the server holds the pixels that were drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "kit/frame.h"
#include "kit_fixture.h"
#include "lx1/view.h"
#include "lx1/window.h"

namespace lx1::kit::testing {
namespace {

TEST(xvfb, a_plain_view_frame_shows_in_a_real_window) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  auto& layer = native::get_window_layer();
  ASSERT_STREQ(layer.name(), "x11");

  auto w = get_window_class("lx_icon").create_window({320, 200}, "Lumentra - Velvane", nullptr);
  ASSERT_TRUE(w->is_window());
  int32_t cw = 0, ch = 0;
  ASSERT_TRUE(layer.client_size(w->frame_parent, cw, ch));
  EXPECT_EQ(cw, 320);
  EXPECT_EQ(ch, 200);
  EXPECT_EQ(layer.title(w->frame_parent), "Lumentra - Velvane");
  const native::screen_rect screen = layer.primary_monitor();
  int32_t x = 0, y = 0;
  ASSERT_TRUE(layer.position(w->frame_parent, x, y));
  EXPECT_EQ(x, (screen.width - 320) / 2);  // no window manager under Xvfb: no frame around it
  EXPECT_EQ(y, (screen.height - 200) / 2);

  auto view = std::make_shared<cview_v1>(std::weak_ptr<icomponent_v1>());
  ASSERT_TRUE(view->open_editor(w));
  ASSERT_TRUE(view->is_open());

  // The frame at the UI scale 2: 160 x 100 units fill the 320 x 200 pixels.
  auto frame = makeOwned<CFrame>(CRect(0, 0, 160, 100));
  ASSERT_TRUE(frame->open(w->frame_parent));
  frame->setZoom(2.0);
  frame->setBackgroundColor(CColor(47, 47, 47, 255));
  frame->addView(makeOwned<solid_view>(CRect(10, 10, 60, 60), kRedCColor));
  frame->addView(makeOwned<solid_view>(CRect(100, 50, 150, 90), CColor(0, 128, 255, 255)));

  struct probe {
    int32_t x, y;
    uint32_t want;
  } probes[] = {{40, 40, 0xFFFF0000u},   {119, 119, 0xFFFF0000u}, {120, 120, 0xFF2F2F2Fu},
                {250, 150, 0xFF0080FFu}, {310, 190, 0xFF2F2F2Fu}, {5, 5, 0xFF2F2F2Fu}};
  auto all_match = [&] {
    for (const auto& p : probes)
      if (window_pixel(w->frame_parent, p.x, p.y) != p.want) return false;
    return true;
  };
  // The editor loop: pump, then draw what is dirty (an expose may ask for more).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    view->idle();
    frame->idle();
  } while (!all_match() && std::chrono::steady_clock::now() < give_up);
  for (const auto& p : probes) EXPECT_EQ(window_pixel(w->frame_parent, p.x, p.y), p.want) << p.x << ", " << p.y;

  // The server's pixels are the frame's own rendering.
  auto rendered = frame->renderToBitmap();
  ASSERT_TRUE(rendered);
  const CColor c = pixel(rendered, 250, 150);
  EXPECT_EQ((0xFFu << 24) | (c.red << 16) | (c.green << 8) | c.blue, window_pixel(w->frame_parent, 250, 150));

  frame->close();
  view->close_editor();
  EXPECT_FALSE(view->is_open());
  EXPECT_FALSE(w->is_window());
}

}  // namespace
}  // namespace lx1::kit::testing
