// The one-line text field: caret, selection by keys and mouse, select all, the clipboard,
// and scrolling that keeps the caret in view.
#include "kit/text_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "kit_fixture.h"

namespace lx1::kit::testing {
namespace {

class text_edit : public headless_frame_test {
 protected:
  void SetUp() override {
    open_frame(300, 100);
    if (HasFatalFailure()) return;
    field = add(CRect(10, 10, 160, 30), "Preset:");
  }
  CTextEdit* add(const CRect& r, const std::string& text) {
    auto f = makeOwned<CTextEdit>(r, &listener, -1, text);
    f->setHoriAlign(kLeftText);
    f->setTextInset(CPoint(5, 0));
    f->setFont(makeOwned<CFontDesc>("Arial", 12));
    frame->addView(f);
    return f.get();
  }
  // Focus by a click after the end of the text.
  void focus(CTextEdit* f) {
    CPoint p(f->getViewSize().right - 2, f->getViewSize().getCenter().y);
    frame->onMouseDown(p, CButtonState(kLButton));
    frame->onMouseUp(p, CButtonState(kLButton));
    ASSERT_TRUE(f->isEditingText());
  }
  int32_t key(int32_t character, uint8_t virt = 0, uint8_t modifier = 0) {
    VstKeyCode k;
    k.character = character;
    k.virt = virt;
    k.modifier = modifier;
    return frame->onKeyDown(k);
  }
  void type(const std::string& s) {
    for (char c : s) key(static_cast<unsigned char>(c));
  }
  // x of the boundary before byte i of the field's text.
  double x_at(CTextEdit* f, size_t i) {
    f->setSelection(i, i);
    return f->caretX();
  }
  struct counting : IControlListener {
    void valueChanged(CControl*) override { ++changes; }
    int changes = 0;
  } listener;
  CTextEdit* field = nullptr;
};

TEST_F(text_edit, the_caret_moves_and_typing_goes_in_at_it) {
  focus(field);
  EXPECT_EQ(field->getCaret(), 7u);
  key(0, VKEY_HOME);
  type("My ");
  EXPECT_EQ(field->getText(), "My Preset:");
  key(0, VKEY_END);
  key(0, VKEY_LEFT);
  type("!");
  EXPECT_EQ(field->getText(), "My Preset!:");
  key(0, VKEY_RIGHT);
  key(0, VKEY_RIGHT);  // already at the end
  key(0, VKEY_BACK);
  EXPECT_EQ(field->getText(), "My Preset!");
  key(0, VKEY_HOME);
  key(0, VKEY_DELETE);
  EXPECT_EQ(field->getText(), "y Preset!");
  // A character of two bytes is one step of the caret.
  key(0xFC);  // ü
  EXPECT_EQ(field->getText(), "\xc3\xbcy Preset!");
  EXPECT_EQ(field->getCaret(), 2u);
  key(0, VKEY_LEFT);
  EXPECT_EQ(field->getCaret(), 0u);
  key(0, VKEY_DELETE);
  EXPECT_EQ(field->getText(), "y Preset!");
}

TEST_F(text_edit, shift_selects_and_typing_or_deleting_replaces_the_selection) {
  focus(field);
  key(0, VKEY_LEFT, MODIFIER_SHIFT);
  key(0, VKEY_LEFT, MODIFIER_SHIFT);
  EXPECT_EQ(field->getSelectedText(), "t:");
  type("X");
  EXPECT_EQ(field->getText(), "PreseX");
  key(0, VKEY_HOME, MODIFIER_SHIFT);
  EXPECT_EQ(field->getSelectedText(), "PreseX");
  key(0, VKEY_RIGHT);  // collapses to the selection's end
  EXPECT_EQ(field->getCaret(), 6u);
  EXPECT_EQ(field->getSelectedText(), "");
  key(0, VKEY_HOME);
  key(0, VKEY_END, MODIFIER_SHIFT);
  key(0, VKEY_BACK);
  EXPECT_EQ(field->getText(), "");
}

TEST_F(text_edit, control_a_selects_everything_instead_of_typing) {
  focus(field);
  EXPECT_EQ(key('a', 0, MODIFIER_CONTROL), 1);
  EXPECT_EQ(field->getText(), "Preset:");
  EXPECT_EQ(field->getSelectedText(), "Preset:");
  type("Warm");
  EXPECT_EQ(field->getText(), "Warm");
  key(0, VKEY_RETURN);
  EXPECT_EQ(listener.changes, 1);
}

TEST_F(text_edit, copy_cut_and_paste_go_through_the_clipboard) {
  CTextEdit* other = add(CRect(10, 50, 160, 70), "");
  focus(field);
  key('a', 0, MODIFIER_CONTROL);
  key('c', 0, MODIFIER_CONTROL);
  std::string clip;
  ASSERT_TRUE(native::get_window_layer().clipboard_text(handle, clip));
  EXPECT_EQ(clip, "Preset:");
  focus(other);
  key('v', 0, MODIFIER_CONTROL);
  key('v', 0, MODIFIER_CONTROL);
  EXPECT_EQ(other->getText(), "Preset:Preset:");
  key(0, VKEY_HOME, MODIFIER_SHIFT);
  key('x', 0, MODIFIER_CONTROL);
  EXPECT_EQ(other->getText(), "");
  ASSERT_TRUE(native::get_window_layer().clipboard_text(handle, clip));
  EXPECT_EQ(clip, "Preset:Preset:");
  // Text from elsewhere lands on one line and as UTF-8.
  native::get_window_layer().set_clipboard_text(handle, "two\nlines\xff");
  key('v', 0, MODIFIER_CONTROL);
  EXPECT_EQ(other->getText(), "two lines\xef\xbf\xbd");
}

TEST_F(text_edit, the_mouse_places_the_caret_and_drags_a_selection) {
  focus(field);
  const double y = field->getViewSize().getCenter().y;
  const double from = x_at(field, 1), to = x_at(field, 5);
  CPoint down(from, y), move(to, y);
  frame->onMouseDown(down, CButtonState(kLButton));
  EXPECT_EQ(field->getCaret(), 1u);
  frame->onMouseMoved(move, CButtonState(kLButton));
  frame->onMouseUp(move, CButtonState(kLButton));
  EXPECT_EQ(field->getSelectedText(), "rese");
}

// A double-click selects the word under the pointer (a run of blanks or of punctuation is a
// word of its own); a third click right after it, or Control with A, selects everything.
TEST_F(text_edit, a_double_click_selects_a_word_and_a_third_click_everything) {
  field->setText("Warm look_2, v1");
  focus(field);
  const double y = field->getViewSize().getCenter().y;
  const struct {
    size_t inside;  // a byte of the character clicked in the middle of
    const char* word;
  } cases[] = {{0, "Warm"}, {3, "Warm"}, {4, " "}, {6, "look_2"}, {10, "look_2"}, {11, ","}, {13, "v1"}, {14, "v1"}};
  for (const auto& c : cases) {
    CPoint at((x_at(field, c.inside) + x_at(field, c.inside + 1)) / 2, y);
    frame->onMouseDown(at, CButtonState(kLButton));
    frame->onMouseUp(at, CButtonState(kLButton));
    frame->onMouseDown(at, CButtonState(kLButton | kDoubleClick));
    frame->onMouseUp(at, CButtonState(kLButton));
    EXPECT_EQ(field->getSelectedText(), c.word) << c.inside;
  }
  CPoint at((x_at(field, 6) + x_at(field, 7)) / 2, y);
  frame->onMouseDown(at, CButtonState(kLButton | kDoubleClick));
  frame->onMouseUp(at, CButtonState(kLButton));
  EXPECT_EQ(field->getSelectedText(), "look_2");
  frame->onMouseDown(at, CButtonState(kLButton));  // the third click
  frame->onMouseUp(at, CButtonState(kLButton));
  EXPECT_EQ(field->getSelectedText(), "Warm look_2, v1");
  // A fourth click is an ordinary one again: it places the caret.
  frame->onMouseDown(at, CButtonState(kLButton));
  frame->onMouseUp(at, CButtonState(kLButton));
  EXPECT_EQ(field->getSelectedText(), "");
  EXPECT_EQ(key('a', 0, MODIFIER_CONTROL), 1);
  EXPECT_EQ(field->getSelectedText(), "Warm look_2, v1");
}

TEST_F(text_edit, long_text_scrolls_so_the_caret_stays_in_view) {
  focus(field);
  const CRect r = field->getViewSize();
  for (int i = 0; i < 40; ++i) {
    type("w");
    EXPECT_GE(field->caretX(), r.left + 5 - 1e-9) << i;
    EXPECT_LE(field->caretX(), r.right - 5 + 1e-9) << i;
  }
  EXPECT_GT(field->getTextScroll(), 0);
  key(0, VKEY_HOME);
  EXPECT_EQ(field->getTextScroll(), 0);
  EXPECT_NEAR(field->caretX(), r.left + 5, 1e-9);
  key(0, VKEY_END);
  EXPECT_LE(field->caretX(), r.right - 5 + 1e-9);
}

}  // namespace
}  // namespace lx1::kit::testing
