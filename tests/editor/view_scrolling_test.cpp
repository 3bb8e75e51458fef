// The panel column scrolled by the wheel: panels land exactly where the scroll position says,
// so every prepared background is found again and the pixels match a column scrolled there
// in one step.
#include <gtest/gtest.h>

#include <cmath>

#include "controls_fixture.h"
#include "editor/controls/nine_part_bitmap.h"
#include "view_fixture.h"

namespace lx1::testing {
namespace {

using kit::CColor;
using kit::CPoint;
using kit::CRect;

// Pixels that differ between two shots of the same size.
int differing_pixels(kit::CBitmap* a, kit::CBitmap* b) {
  auto pa = kit::CBitmapPixelAccess::create(a, false), pb = kit::CBitmapPixelAccess::create(b, false);
  if (!pa || !pb || pa->getBitmapWidth() != pb->getBitmapWidth() || pa->getBitmapHeight() != pb->getBitmapHeight())
    return -1;
  int n = 0;
  for (uint32_t y = 0; y < pa->getBitmapHeight(); ++y)
    for (uint32_t x = 0; x < pa->getBitmapWidth(); ++x) {
      pa->setPosition(x, y);
      pb->setPosition(x, y);
      if (!(pa->getColor() == pb->getColor())) ++n;
    }
  return n;
}

TEST_F(view_test, a_panel_column_scrolled_by_the_wheel_at_a_fractional_scale_draws_every_background) {
  screen->width = 1280, screen->height = 1024, screen->scale = 1.25;
  open();
  kit::CScrollView* column = view->get_panel_scroll_view();
  kit::CScrollbar* bar = column->getVerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  kit::CView* panels = column->getView(0);
  const CRect unscrolled = panels->getViewSize();
  auto* background = dynamic_cast<CCachedNinePartTiledBitmap*>(panels->getBackground());
  ASSERT_NE(background, nullptr);
  const CPoint over = at(column, 0.9, 0.5);

  // Down in single notches: every step finds the prepared background (never the marker).
  int notches = 0;
  for (; bar->getValue() < 1.f && notches < 200; ++notches) {
    frame->onWheel(over, kit::kMouseWheelAxisY, -1.f, kit::CButtonState());
    const CRect r = panels->getViewSize();
    EXPECT_EQ(r.getHeight(), unscrolled.getHeight()) << notches;
    EXPECT_EQ(r.getWidth(), unscrolled.getWidth()) << notches;
    EXPECT_NE(background->cached(r.getWidth(), r.getHeight()), nullptr) << "after " << notches + 1 << " notches";
  }
  ASSERT_GT(notches, 10);
  auto stepped = frame->renderToBitmap();
  // The same place reached in one step from the top draws the same pixels.
  const CRect at_bottom = panels->getViewSize();
  close();
  open();
  view->get_panel_scroll_view()->getVerticalScrollbar()->setValue(1.f);
  EXPECT_EQ(view->get_panel_scroll_view()->getView(0)->getViewSize(), at_bottom);
  auto direct = frame->renderToBitmap();
  ASSERT_TRUE(stepped && direct);
  EXPECT_EQ(differing_pixels(stepped, direct), 0);
}

// One notch moves the column the same distance in units at every scale (the wheel increment
// of the column's height), each place on a whole device pixel.
TEST_F(view_test, a_wheel_notch_scrolls_the_column_alike_at_every_scale_onto_whole_pixels) {
  for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
    screen->width = 1280, screen->height = 1024, screen->scale = scale;
    open();
    kit::CScrollView* column = view->get_panel_scroll_view();
    kit::CView* panels = column->getView(0);
    const double top = panels->getViewSize().top;
    const CPoint over = at(column, 0.9, 0.5);
    const double per_notch = 0.02 * panels->getHeight();
    for (int notch = 1; notch <= 3; ++notch) {
      frame->onWheel(over, kit::kMouseWheelAxisY, -1.f, kit::CButtonState());
      const double moved = top - panels->getViewSize().top;
      EXPECT_NEAR(moved, notch * per_notch, 0.5 / scale + 1e-6) << scale << " #" << notch;
      EXPECT_NEAR(moved * scale, std::round(moved * scale), 0.01) << scale << " #" << notch;
    }
    close();
  }
}

}  // namespace
}  // namespace lx1::testing
