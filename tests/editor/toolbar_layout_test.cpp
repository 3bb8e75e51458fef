// Where the toolbar's controls sit, what they are made of, and what a component without LUT
// export or bypass gets.
#include <gtest/gtest.h>

#include "toolbar_fixture.h"

namespace lx1::testing {
namespace {

// Holds a view's left and right edges, so that one check covers both its place and its width.
struct span {
  double from, to;
};

// Gives the edges from getViewSize(), so they are in the coordinates of the row holding the
// control, not in those of the frame.
span x_of(kit::CView* v) { return {v->getViewSize().left, v->getViewSize().right}; }

// ASSERT_NE leaves the calling function on a null view, so x_of does not dereference it. For that
// reason the macro fits only functions that return void, such as test bodies. The view argument is
// evaluated more than once and its text labels a failure; pass plain getters without side effects.
#define EXPECT_SPAN(view, a, b)                      \
  do {                                               \
    ASSERT_NE((view), nullptr);                      \
    EXPECT_DOUBLE_EQ(x_of(view).from, (a)) << #view; \
    EXPECT_DOUBLE_EQ(x_of(view).to, (b)) << #view;   \
  } while (0)

// A copy shares the rows, controls, frame and timer; letting it go leaves the toolbar whole.
TEST_F(toolbar_test, a_copy_shares_every_member_and_goes_without_a_trace) {
  open();
  {
    // The copy lives until the end of this inner block. The checks after the block therefore see
    // what its destruction did to the shared members.
    kit::SharedPointer<kit::CView> copy = kit::owned(toolbar->newCopy());
    auto* t = dynamic_cast<CLXPluginToolbar*>(copy.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPresetMenu(), toolbar->getPresetMenu());
    EXPECT_EQ(t->getSaveButton(), toolbar->getSaveButton());
    EXPECT_EQ(t->getBypassButton(), toolbar->getBypassButton());
    EXPECT_EQ(t->getTimer(), toolbar->getTimer());
    EXPECT_EQ(t->getViewSize(), toolbar->getViewSize());
    // The copy was not added to any frame, so it must not claim to be attached although the
    // controls it shares are.
    EXPECT_FALSE(t->isAttached());
  }
  // The shared button must stay attached to the original's frame after the copy's destructor has
  // run.
  EXPECT_TRUE(toolbar->getSaveButton()->isAttached());
  EXPECT_NE(toolbar->getTimer(), nullptr);
  // The toolbar still works: a save lists the preset.
  type_name("After copy");
  click(toolbar->getSaveButton());
  EXPECT_EQ(toolbar->getPresetMenu()->getCurrent()->getTitle(), "After copy");
}

TEST_F(toolbar_test, places_every_control_of_the_product) {
  open();
  CLXPluginToolbar& t = *toolbar;
  // The toolbar is 64 high and splits into two rows of 32. The rectangles are in toolbar
  // coordinates.
  EXPECT_EQ(t.getTopRow()->getViewSize(), kit::CRect(0, 0, 494, 32));
  EXPECT_EQ(t.getBottomRow()->getViewSize(), kit::CRect(0, 32, 494, 64));
  EXPECT_SPAN(t.getHelpButton(), 451, 474);
  EXPECT_SPAN(t.getPresetMenu(), 20, 205);
  EXPECT_SPAN(t.getPresetNameEdit(), 22, 185);
  // The left group runs rightwards from the margin of 20 with gaps of 4: the menu ends at 205,
  // save takes 209 to 232, delete 236 to 259, and the export button, twice as wide at 46, 263 to
  // 309.
  EXPECT_SPAN(t.getSaveButton(), 209, 232);
  EXPECT_SPAN(t.getDeleteButton(), 236, 259);
  EXPECT_SPAN(t.getLutExportButton(), 263, 309);
  // The right group is packed against the right margin, 494 - 20 = 474. Its buttons are 23 wide
  // with gaps of 4, a step of 27, so the left edges are 451, 424, 397, 370 and 343.
  EXPECT_SPAN(t.getUndoButton(), 343, 366);
  EXPECT_SPAN(t.getRedoButton(), 370, 393);
  EXPECT_SPAN(t.getCloseButton(), 397, 420);
  EXPECT_SPAN(t.getResetButton(), 424, 447);
  EXPECT_SPAN(t.getBypassButton(), 451, 474);
  for (kit::CView* v : {static_cast<kit::CView*>(t.getSaveButton()), static_cast<kit::CView*>(t.getPresetMenu()),
                        static_cast<kit::CView*>(t.getLutExportButton())}) {
    // Controls 22 high are centred in a row of 32: (32 - 22) / 2 = 5, and 5 + 22 = 27.
    EXPECT_DOUBLE_EQ(v->getViewSize().top, 5);
    EXPECT_DOUBLE_EQ(v->getViewSize().bottom, 27);
  }
  // The name field lies on top of the menu, inset by 2 above and below, and ends at 185, short of
  // the part of the menu that takes the mouse.
  EXPECT_EQ(t.getPresetNameEdit()->getViewSize().top, 7);
  EXPECT_EQ(t.getPresetNameEdit()->getViewSize().bottom, 25);
  // Only the menu's right end opens it.
  EXPECT_EQ(t.getPresetMenu()->getMouseableArea(), kit::CRect(188, 5, 205, 27));
  // The logo image is not shipped: an empty view, still placed at 20.
  EXPECT_EQ(t.getLogoView()->getViewSize().left, 20);
  EXPECT_EQ(t.getLogoView()->getWidth(), 0);
}

TEST_F(toolbar_test, is_built_in_its_starting_state) {
  open();
  CLXPluginToolbar& t = *toolbar;
  EXPECT_FALSE(t.getDeleteButton()->getMouseEnabled());
  // A save button that took the focus would pull it out of the name field just as the typed name
  // is needed.
  EXPECT_FALSE(t.getSaveButton()->wantsFocus());
  EXPECT_EQ(t.getTimer()->getFireTime(), 33u);
  EXPECT_TRUE(t.getTimer()->isRunning());
  EXPECT_EQ(t.getBypassButton()->getStyle(), kit::CTextButton::kOnOffStyle);
  EXPECT_EQ(t.getSaveButton()->getStyle(), kit::CTextButton::kKickStyle);
  EXPECT_EQ(t.getPresetNameEdit()->getText(), "Preset:");
  // These two fixed entries precede the presets, which is why the first preset has index 2 in the
  // tests that pick from the menu.
  EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Preset:", "-"}));
  for (CLXButton* b : {t.getHelpButton(), t.getSaveButton(), t.getUndoButton(), t.getBypassButton()}) {
    // The buttons share the tag -1, so a listener cannot tell them apart by tag.
    EXPECT_EQ(b->getTag(), -1);
    EXPECT_EQ(b->getListener(), static_cast<kit::IControlListener*>(&t));
    EXPECT_TRUE(b->getTitle().empty());
  }
  // Icons at scale 2 keep their logical size; undo and redo are single-resolution.
  EXPECT_EQ(t.getSaveButton()->getIcon()->getSize(), kit::CPoint(28, 28));
  EXPECT_EQ(t.getUndoButton()->getIcon()->getSize(), kit::CPoint(28, 28));
  // The background is as wide as the button and twice its height of 22.
  EXPECT_EQ(t.getSaveButton()->getBackground()->getSize(), kit::CPoint(23, 44));
  EXPECT_EQ(t.getLutExportButton()->getBackground()->getSize(), kit::CPoint(46, 44));
  const kit::GenericOptionMenuTheme& theme = frame->getGenericOptionMenuTheme();
  EXPECT_TRUE(frame->genericOptionMenuEnabled());
  EXPECT_EQ(theme.backgroundColor, kit::CColor(47, 47, 47, 252));
  EXPECT_EQ(theme.textColor, kit::CColor(200, 200, 200, 235));
  EXPECT_EQ(theme.inset, kit::CPoint(6, 6));
  EXPECT_EQ(theme.menuAnimationTime, 240u);
  EXPECT_EQ(theme.font->getStyle(), kit::kBoldFace);
}

TEST_F(toolbar_test, tooltips_follow_the_host_language_at_construction) {
  struct row {
    int32_t language;
    std::string help, reset, bypass;
  };
  // Language 0 gives English and 1 German; 7 stands for a language without texts of its own and
  // falls back to English.
  for (const row& r : {row{0, "Open Manual", "Reset", "Bypass effect"},
                       row{1, "Handbuch öffnen", "Zurücksetzen", "Effekt ausschalten"},
                       row{7, "Open Manual", "Reset", "Bypass effect"}}) {
    open(r.language);
    EXPECT_EQ(toolbar->getHelpButton()->getTooltipText(), r.help);
    EXPECT_EQ(toolbar->getResetButton()->getTooltipText(), r.reset);
    EXPECT_EQ(toolbar->getBypassButton()->getTooltipText(), r.bypass);
    // This gives a different language for every row: 0 becomes 1, 1 becomes 0 and 7 becomes -6.
    host->language = 1 - r.language;  // a later change does not reach the tooltips
    EXPECT_EQ(toolbar->getHelpButton()->getTooltipText(), r.help);
    // The texts are chosen when the toolbar is built, so the next row needs a new one.
    close();
  }
}

TEST_F(toolbar_test, a_component_without_lut_export_or_bypass_gets_neither_button) {
  auto plain = std::make_shared<plain_component>();
  plain->set_host(std::make_shared<chost_v1>(plain));
  attach(plain);
  CLXPluginToolbar& t = *toolbar;
  EXPECT_EQ(t.getLutExportButton(), nullptr);
  EXPECT_EQ(t.getBypassButton(), nullptr);
  // Without the bypass button the rest of the right group moves up by one step of 27: reset goes
  // from 424 to 451, undo from 343 to 370. Delete stays at 236 because the missing export button
  // was the last of the left group.
  EXPECT_SPAN(t.getResetButton(), 451, 474);
  EXPECT_SPAN(t.getCloseButton(), 424, 447);
  EXPECT_SPAN(t.getRedoButton(), 397, 420);
  EXPECT_SPAN(t.getUndoButton(), 370, 393);
  EXPECT_SPAN(t.getDeleteButton(), 236, 259);
  tick();  // a tick without the bypass button and without a pending export does nothing
}

TEST_F(toolbar_test, another_height_splits_into_two_centred_rows) {
  open();
  auto tall = kit::owned(new CLXPluginToolbar(kit::CRect(0, 100, 494, 200), frame, owner, win));
  frame->addView(tall);
  // The height of 100 gives two rows of 50. The toolbar's own offset of 100 does not appear, since
  // rows are placed relative to the toolbar.
  EXPECT_EQ(tall->getBottomRow()->getViewSize(), kit::CRect(0, 50, 494, 100));
  // The buttons keep their height of 22 and are centred in the taller row: (50 - 22) / 2 = 14.
  EXPECT_EQ(tall->getSaveButton()->getViewSize().top, 14);
  EXPECT_EQ(tall->getHelpButton()->getViewSize().top, 14);
  frame->removeView(tall);
}

TEST_F(toolbar_test, backgrounds_are_prepared_for_the_rows_and_drawn_from_the_cache) {
  open();
  auto* top = dynamic_cast<CCachedNinePartTiledBitmap*>(toolbar->getTopRow()->getBackground());
  ASSERT_NE(top, nullptr);
  // One prepared size is enough for the row; more would mean that bitmaps were built for sizes it
  // does not have.
  EXPECT_EQ(top->cached_sizes(), 1u);
  EXPECT_NE(top->cached(494, 32), nullptr);
  // The whole toolbar draws without the marker of an unprepared size.
  auto picture = kit::renderView(toolbar, 1.0);
  ASSERT_TRUE(picture);
  auto access = kit::CBitmapPixelAccess::create(picture, false);
  ASSERT_TRUE(access);
  // Every third pixel in both directions is read, which still crosses both rows while checking
  // about a ninth of the picture.
  for (uint32_t y = 0; y < access->getBitmapHeight(); y += 3)
    for (uint32_t x = 0; x < access->getBitmapWidth(); x += 3) {
      access->setPosition(x, y);
      const kit::CColor c = access->getColor();
      // Pure magenta is the marker. The assertion ends the test at the first such pixel and prints
      // where it is, instead of reporting thousands.
      ASSERT_FALSE(c.red == 255 && c.green == 0 && c.blue == 255) << x << ", " << y;
    }
}

}  // namespace
}  // namespace lx1::testing
