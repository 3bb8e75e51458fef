#include "kit/text_edit.h"

#include "kit/frame.h"

namespace lx1::kit {
namespace {

void append_utf8(std::string& s, uint32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c < 0xE000) return;
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Removes the last whole UTF-8 character.
void pop_utf8(std::string& s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, std::string text, CBitmap* background,
                     int32_t style)
    : CTextLabel(size, std::move(text), background, style) {
  listener_ = listener;
  tag_ = tag;
  setWantsFocus(true);
}

void CTextEdit::setText(const std::string& text) {
  CTextLabel::setText(text);
  if (editingText_) before_ = text;
}

void CTextEdit::draw(CDrawContext* context) {
  drawBack(context);
  drawText(context, text_);
  if (editingText_) {
    // The caret after the text.
    context->saveGlobalState();
    context->setFont(getFont());
    const double x = getHoriAlign() == kLeftText
                         ? viewSize_.left + getTextInset().x + context->getStringWidth(text_) + 1
                         : viewSize_.right - getTextInset().x - 1;
    context->setFrameColor(getFontColor().alpha ? getFontColor() : kWhiteCColor);
    context->drawLine(CPoint(x, viewSize_.top + 3), CPoint(x, viewSize_.bottom - 3));
    context->restoreGlobalState();
  }
  setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons) {
  (void)where;
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  if (CFrame* frame = getFrame(); frame && frame->getFocusView() != this) frame->setFocusView(this);
  if (!editingText_) takeFocus();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key) {
  if (!editingText_) return -1;
  switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
      commit();
      if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
      return 1;
    case VKEY_ESCAPE:
      text_ = before_;
      editingText_ = false;
      invalid();
      if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
      return 1;
    case VKEY_BACK:
      pop_utf8(text_);
      invalid();
      return 1;
    default:
      break;
  }
  if (key.character >= 0x20 && key.character != 0x7F && !(key.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND))) {
    append_utf8(text_, static_cast<uint32_t>(key.character));
    invalid();
    return 1;
  }
  return -1;
}

void CTextEdit::takeFocus() {
  if (editingText_) return;
  editingText_ = true;
  before_ = text_;
  invalid();
}

void CTextEdit::looseFocus() { commit(); }

void CTextEdit::commit() {
  if (!editingText_) return;
  editingText_ = false;
  invalid();
  if (text_ != before_) {
    beginEdit();
    valueChanged();
    endEdit();
  }
}

}  // namespace lx1::kit
