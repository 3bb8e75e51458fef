// The kit-drawn option menu: a list longer than the frame stays inside it and scrolls, and
// every entry's text fits its box.
#include "kit/option_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "kit_fixture.h"

namespace lx1::kit::testing {
namespace {

class option_menu : public headless_frame_test {
 protected:
  void SetUp() override {
    open_frame(300, 200);
    if (HasFatalFailure()) return;
    auto m = makeOwned<COptionMenu>(CRect(10, 20, 110, 40), &listener, 7);
    menu = m.get();
    frame->addView(m);
  }
  void fill(int32_t count, const std::string& prefix = "Preset ") {
    for (int32_t i = 0; i < count; ++i) menu->addEntry(prefix + std::to_string(i));
  }
  CGenericOptionMenu* open() {
    CPoint p(20, 30);
    CButtonState left(kLButton);
    frame->onMouseDown(p, left);
    frame->onMouseUp(p, left);
    return menu->getOpenMenu();
  }
  void click(CPoint p) {
    CButtonState left(kLButton);
    frame->onMouseDown(p, left);
    frame->onMouseUp(p, left);
  }
  bool fully_visible(CGenericOptionMenu* open, int32_t index) {
    const CRect r = open->entryRect(index), list = open->getListRect();
    return r.top >= list.top - 1e-9 && r.bottom <= list.bottom + 1e-9 && r.top >= 0 && r.bottom <= frame->getHeight();
  }
  struct last_value : IControlListener {
    void valueChanged(CControl* c) override { value = c->getValue(); }
    float value = -1;
  } listener;
  COptionMenu* menu = nullptr;
};

TEST_F(option_menu, a_list_longer_than_the_frame_stays_inside_it) {
  fill(47);
  CGenericOptionMenu* m = open();
  ASSERT_NE(m, nullptr);
  const CRect list = m->getListRect();
  EXPECT_GE(list.top, 0);
  EXPECT_LE(list.bottom, frame->getHeight());
  EXPECT_GT(m->getMaxScroll(), 0);
  EXPECT_TRUE(fully_visible(m, 0));
  EXPECT_FALSE(fully_visible(m, 46));
  // Nothing answers below the visible list.
  EXPECT_EQ(m->entryAt(CPoint(list.left + 5, list.bottom + 1)), -1);
}

TEST_F(option_menu, the_wheel_brings_the_last_entry_into_view_and_it_can_be_picked) {
  fill(47);
  CGenericOptionMenu* m = open();
  ASSERT_NE(m, nullptr);
  const CPoint inside = m->getListRect().getCenter();
  for (int i = 0; i < 100 && !fully_visible(m, 46); ++i)
    EXPECT_TRUE(frame->onWheel(inside, kMouseWheelAxisY, -1.f, CButtonState()));
  ASSERT_TRUE(fully_visible(m, 46));
  EXPECT_DOUBLE_EQ(m->getScroll(), m->getMaxScroll());
  click(m->entryRect(46).getCenter());
  EXPECT_EQ(menu->getOpenMenu(), nullptr);
  EXPECT_FLOAT_EQ(listener.value, 46.f);
  // Up again: the first entry comes back.
  m = open();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(fully_visible(m, 46));  // the current entry shows when the menu opens
  for (int i = 0; i < 100 && m->getScroll() > 0; ++i)
    frame->onWheel(m->getListRect().getCenter(), kMouseWheelAxisY, 1.f, CButtonState());
  EXPECT_TRUE(fully_visible(m, 0));
}

TEST_F(option_menu, arrow_keys_keep_the_highlighted_entry_in_view) {
  fill(47);
  menu->addSeparator();
  menu->addEntry("Last");
  CGenericOptionMenu* m = open();
  ASSERT_NE(m, nullptr);
  VstKeyCode down;
  down.virt = VKEY_DOWN;
  for (int i = 0; i < 60; ++i) {
    VstKeyCode k = down;
    EXPECT_EQ(frame->onKeyDown(k), 1);
    ASSERT_GE(m->getHovered(), 0);
    EXPECT_TRUE(fully_visible(m, m->getHovered())) << m->getHovered();
  }
  EXPECT_EQ(m->getHovered(), 48);
  VstKeyCode enter;
  enter.virt = VKEY_RETURN;
  frame->onKeyDown(enter);
  EXPECT_FLOAT_EQ(listener.value, 48.f);
}

// The pointer leaving the list takes nothing from the keyboard: the arrows go on from the
// entry that was highlighted last.
TEST_F(option_menu, the_keys_move_on_from_the_highlight_wherever_the_pointer_is) {
  menu->addEntry("Preset:");
  menu->addSeparator();
  fill(20);
  CGenericOptionMenu* m = open();
  ASSERT_NE(m, nullptr);
  const CRect list = m->getListRect();
  CPoint over = m->entryRect(6).getCenter();
  frame->onMouseMoved(over, CButtonState());
  EXPECT_EQ(m->getHovered(), 6);
  const CPoint outside_points[] = {{list.right + 20, over.y}, {over.x, list.bottom + 5}, {list.right + 5, 2}};
  for (CPoint outside : outside_points) {
    if (outside.x >= frame->getWidth() || outside.y >= frame->getHeight()) continue;
    frame->onMouseMoved(outside, CButtonState());
    EXPECT_EQ(m->getHovered(), 6) << outside.x << ", " << outside.y;
  }
  VstKeyCode up;
  up.virt = VKEY_UP;
  EXPECT_EQ(frame->onKeyDown(up), 1);
  EXPECT_EQ(m->getHovered(), 5);
  VstKeyCode down;
  down.virt = VKEY_DOWN;
  for (int i = 0; i < 3; ++i) {
    VstKeyCode k = down;
    frame->onKeyDown(k);
  }
  EXPECT_EQ(m->getHovered(), 8);
  VstKeyCode enter;
  enter.virt = VKEY_RETURN;
  frame->onKeyDown(enter);
  EXPECT_FLOAT_EQ(listener.value, 8.f);
}

// A list that scrolls shows a scroll bar at its right edge whose scroller stands at the top
// while the first entries show and at the bottom once the last ones do; a list that fits
// shows none.
TEST_F(option_menu, a_scrolling_list_shows_where_it_stands) {
  GenericOptionMenuTheme theme;
  theme.backgroundColor = CColor(40, 40, 40, 255);
  theme.textColor = CColor(230, 230, 230, 255);
  theme.separatorColor = CColor(90, 90, 90, 255);
  theme.selectedBackgroundColor = CColor(0, 0, 200, 255);
  frame->setupGenericOptionMenu(true, theme);
  fill(47);
  CGenericOptionMenu* m = open();
  ASSERT_NE(m, nullptr);
  const auto strip = [&](double y) {
    auto shot = frame->renderToBitmap();
    const CRect list = m->getListRect();
    return pixel(shot, static_cast<uint32_t>(list.right - 3), static_cast<uint32_t>(y));
  };
  const CRect list = m->getListRect();
  EXPECT_TRUE(near(strip(list.top + 4), theme.textColor, 8));          // the scroller, at the top
  EXPECT_TRUE(near(strip(list.bottom - 4), theme.separatorColor, 8));  // the bar below it
  // Entries stay clear of the bar.
  EXPECT_LE(m->entryRect(0).right, list.right - 3);
  for (int i = 0; i < 100 && m->getScroll() < m->getMaxScroll(); ++i)
    frame->onWheel(list.getCenter(), kMouseWheelAxisY, -1.f, CButtonState());
  EXPECT_TRUE(near(strip(list.top + 4), theme.separatorColor, 8));
  EXPECT_TRUE(near(strip(list.bottom - 4), theme.textColor, 8));
  CPoint away(list.right + 20 < frame->getWidth() ? list.right + 20 : 1, 1);
  click(away);
  ASSERT_EQ(menu->getOpenMenu(), nullptr);

  menu->removeAllEntry();
  fill(3);
  m = open();
  ASSERT_NE(m, nullptr);
  const CRect short_list = m->getListRect();
  EXPECT_EQ(m->entryRect(0).right, short_list.right);
  EXPECT_TRUE(near(strip(short_list.top + 4), theme.selectedBackgroundColor, 8));  // the current entry's highlight
}

TEST_F(option_menu, entries_are_as_wide_as_their_text_in_the_font) {
  // Wide letters and a long name: the estimate of 0.6 em per byte was too narrow for both.
  const std::string wide = "WWWWWWWWWWWWWW MMMM";
  menu->addEntry("a");
  menu->addEntry(wide);
  CGenericOptionMenu* m = open();
  ASSERT_NE(m, nullptr);
  const GenericOptionMenuTheme& theme = frame->getGenericOptionMenuTheme();
  const double inset = theme.inset.x;
  auto context = COffscreenContext::create(nullptr, 10, 10);
  ASSERT_TRUE(context);
  context->setFont(makeOwned<CFontDesc>("Arial", 12));
  const double text = context->getStringWidth(wide);
  EXPECT_GE(m->getListRect().getWidth(), text + 2 * inset);
  EXPECT_LE(m->getListRect().right, frame->getWidth());
}

TEST_F(option_menu, a_list_wider_than_the_frame_is_cut_to_it) {
  menu->addEntry(std::string(200, 'W'));
  CGenericOptionMenu* m = open();
  ASSERT_NE(m, nullptr);
  EXPECT_GE(m->getListRect().left, 0);
  EXPECT_LE(m->getListRect().right, frame->getWidth());
}

}  // namespace
}  // namespace lx1::kit::testing
