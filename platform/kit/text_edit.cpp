#include "kit/text_edit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "kit/frame.h"
#include "native/window_layer.h"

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

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The character boundary before / after byte offset i.
size_t previous_boundary(const std::string& s, size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && continuation(s[i])) --i;
  return i;
}
size_t next_boundary(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && continuation(s[i])) ++i;
  return i;
}

// Pasted text on one line: line ends become blanks, other control characters go.
std::string one_line(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r' || c == '\t')
      out += ' ';
    else if (u >= 0x20 && u != 0x7F)
      out += c;
  }
  return toValidUtf8(out);
}

// Words for a double-click: letters, digits, '_' and every non-ASCII character; blanks and
// punctuation form runs of their own.
int char_class(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u == ' ' || u == '\t') return 0;
  if (u >= 0x80 || std::isalnum(u) || u == '_') return 1;
  return 2;
}

// A third press this soon after a double-click, this close to it, selects the whole line.
constexpr auto triple_click_time = std::chrono::milliseconds(500);
constexpr double triple_click_distance = 4;

constexpr double caret_margin = 1;  // units kept between the caret and the field's edge

}  // namespace

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, std::string text, CBitmap* background,
                     int32_t style)
    : CTextLabel(size, std::move(text), background, style) {
  listener_ = listener;
  tag_ = tag;
  setWantsFocus(true);
  caret_ = anchor_ = text_.size();
}

void CTextEdit::setText(const std::string& text) {
  CTextLabel::setText(text);
  if (editingText_) before_ = text;
  caret_ = anchor_ = text_.size();
  scroll_ = 0;
  keepCaretVisible();
}

std::string CTextEdit::getSelectedText() const {
  return text_.substr(getSelectionStart(), getSelectionEnd() - getSelectionStart());
}

void CTextEdit::setSelection(size_t anchor, size_t caret) {
  // Onto character boundaries inside the text.
  auto fit = [&](size_t i) {
    i = std::min(i, text_.size());
    while (i > 0 && i < text_.size() && continuation(text_[i])) --i;
    return i;
  };
  anchor_ = fit(anchor);
  caret_ = fit(caret);
  keepCaretVisible();
  invalid();
}

CRect CTextEdit::textArea() const {
  CRect r = viewSize_;
  r.left += getTextInset().x;
  r.right -= getTextInset().x;
  return r;
}

double CTextEdit::widthOf(size_t bytes) const {
  return measureStringWidth(getFont().get(), text_.substr(0, std::min(bytes, text_.size())));
}

double CTextEdit::textOrigin() const {
  const CRect area = textArea();
  const double full = widthOf(text_.size());
  // Text that fits keeps its alignment; longer text starts at the left and scrolls.
  if (full + caret_margin <= area.getWidth()) {
    if (getHoriAlign() == kCenterText) return area.left + (area.getWidth() - full) / 2;
    if (getHoriAlign() == kRightText) return area.right - full - caret_margin;
    return area.left;
  }
  return area.left - scroll_;
}

double CTextEdit::caretX() const { return textOrigin() + widthOf(caret_); }

size_t CTextEdit::offsetAt(double x) const {
  const double local = x - textOrigin();
  size_t best = 0;
  double best_distance = std::fabs(local);
  for (size_t i = next_boundary(text_, 0); i <= text_.size() && i > 0; i = next_boundary(text_, i)) {
    const double d = std::fabs(local - widthOf(i));
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
    if (i == text_.size()) break;
  }
  return best;
}

size_t CTextEdit::characterAt(double x) const {
  const double local = x - textOrigin();
  size_t start = 0;
  for (size_t next = next_boundary(text_, 0); next < text_.size(); start = next, next = next_boundary(text_, next))
    if (local < widthOf(next)) return start;
  return start;
}

void CTextEdit::selectWordAt(double x) {
  if (text_.empty()) return setSelection(0, 0);
  const size_t at = characterAt(x);
  const int kind = char_class(text_[at]);
  size_t from = at, to = next_boundary(text_, at);
  while (from > 0) {
    const size_t before = previous_boundary(text_, from);
    if (char_class(text_[before]) != kind) break;
    from = before;
  }
  while (to < text_.size() && char_class(text_[to]) == kind) to = next_boundary(text_, to);
  setSelection(from, to);
}

void CTextEdit::keepCaretVisible() {
  const CRect area = textArea();
  const double full = widthOf(text_.size());
  if (full + caret_margin <= area.getWidth()) {
    scroll_ = 0;
    return;
  }
  const double at = widthOf(caret_);
  if (at - scroll_ > area.getWidth() - caret_margin) scroll_ = at - area.getWidth() + caret_margin;
  if (at - scroll_ < 0) scroll_ = at;
  // No empty space after the end of the text while it is longer than the field.
  scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, full + caret_margin - area.getWidth()));
}

void CTextEdit::setViewSize(const CRect& rect, bool inval) {
  CTextLabel::setViewSize(rect, inval);
  keepCaretVisible();
}

void CTextEdit::draw(CDrawContext* context) {
  drawBack(context);
  if (!editingText_) {
    // At rest the field shows its text like a label, from its start.
    drawText(context, text_);
    setDirty(false);
    return;
  }
  const CRect area = textArea();
  const double x0 = textOrigin();
  context->saveGlobalState();
  context->setClipRect(viewSize_);
  context->setFont(getFont());
  const CColor ink = getFontColor().alpha ? getFontColor() : kWhiteCColor;
  if (getSelectionStart() != getSelectionEnd()) {
    context->setFillColor(CColor(ink.red, ink.green, ink.blue, 72));
    context->drawRect(CRect(x0 + widthOf(getSelectionStart()), viewSize_.top + 2, x0 + widthOf(getSelectionEnd()),
                            viewSize_.bottom - 2),
                      kDrawFilled);
  }
  context->setFontColor(getFontColor());
  CRect line(x0, viewSize_.top + getTextInset().y, x0 + widthOf(text_.size()) + 1, viewSize_.bottom - getTextInset().y);
  context->drawString(text_, line, kLeftText);
  const double x = std::clamp(std::round(caretX()) + 0.5, area.left, area.right);
  context->setFrameColor(ink);
  context->setLineWidth(1);
  context->drawLine(CPoint(x, viewSize_.top + 3), CPoint(x, viewSize_.bottom - 3));
  context->restoreGlobalState();
  setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  if (CFrame* frame = getFrame(); frame && frame->getFocusView() != this) frame->setFocusView(this);
  if (!editingText_) takeFocus();
  const auto now = std::chrono::steady_clock::now();
  if (buttons.isDoubleClick()) {
    selectWordAt(where.x);
    lastDoubleClick_ = now;
    lastDoubleClickAt_ = where;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if (lastDoubleClick_ && now - *lastDoubleClick_ < triple_click_time &&
      std::fabs(where.x - lastDoubleClickAt_.x) <= triple_click_distance &&
      std::fabs(where.y - lastDoubleClickAt_.y) <= triple_click_distance) {
    lastDoubleClick_.reset();
    selectAll();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  lastDoubleClick_.reset();
  const size_t at = offsetAt(where.x);
  setSelection((buttons() & kShift) ? anchor_ : at, at);
  dragging_ = true;
  return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!dragging_) return kMouseEventNotHandled;
  if (!buttons.isLeftButton()) return kMouseEventHandled;
  setSelection(anchor_, offsetAt(where.x));
  return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseUp(CPoint&, const CButtonState&) {
  if (!dragging_) return kMouseEventNotHandled;
  dragging_ = false;
  return kMouseEventHandled;
}

void CTextEdit::moveCaret(size_t to, bool select) { setSelection(select ? anchor_ : to, to); }

void CTextEdit::replaceSelection(const std::string& with) {
  const size_t start = getSelectionStart();
  text_.replace(start, getSelectionEnd() - start, with);
  caret_ = anchor_ = start + with.size();
  keepCaretVisible();
  invalid();
}

void CTextEdit::copyToClipboard() const {
  if (getSelectionStart() == getSelectionEnd()) return;
  CFrame* frame = getFrame();
  native::get_window_layer().set_clipboard_text(frame ? frame->getPlatformHandle() : nullptr, getSelectedText());
}

void CTextEdit::pasteFromClipboard() {
  CFrame* frame = getFrame();
  std::string text;
  if (!native::get_window_layer().clipboard_text(frame ? frame->getPlatformHandle() : nullptr, text)) return;
  replaceSelection(one_line(text));
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key) {
  if (!editingText_) return -1;
  const bool shift = (key.modifier & MODIFIER_SHIFT) != 0;
  const bool command = (key.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND)) != 0;
  const bool selected = getSelectionStart() != getSelectionEnd();
  switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
      commit();
      if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
      return 1;
    case VKEY_ESCAPE:
      text_ = before_;
      editingText_ = false;
      caret_ = anchor_ = text_.size();
      scroll_ = 0;
      invalid();
      if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
      return 1;
    case VKEY_BACK:
      if (!selected) anchor_ = previous_boundary(text_, caret_);
      replaceSelection("");
      return 1;
    case VKEY_DELETE:
      if (!selected) anchor_ = next_boundary(text_, caret_);
      replaceSelection("");
      return 1;
    case VKEY_LEFT:
      moveCaret(selected && !shift ? getSelectionStart() : previous_boundary(text_, caret_), shift);
      return 1;
    case VKEY_RIGHT:
      moveCaret(selected && !shift ? getSelectionEnd() : next_boundary(text_, caret_), shift);
      return 1;
    case VKEY_HOME:
      moveCaret(0, shift);
      return 1;
    case VKEY_END:
      moveCaret(text_.size(), shift);
      return 1;
    default:
      break;
  }
  if (command) {
    switch (key.character) {
      case 'a':
      case 'A':
        selectAll();
        return 1;
      case 'c':
      case 'C':
        copyToClipboard();
        return 1;
      case 'x':
      case 'X':
        copyToClipboard();
        if (selected) replaceSelection("");
        return 1;
      case 'v':
      case 'V':
        pasteFromClipboard();
        return 1;
      default:
        return -1;
    }
  }
  if (key.character >= 0x20 && key.character != 0x7F) {
    std::string typed;
    append_utf8(typed, static_cast<uint32_t>(key.character));
    replaceSelection(typed);
    return 1;
  }
  return -1;
}

void CTextEdit::takeFocus() {
  if (editingText_) return;
  editingText_ = true;
  before_ = text_;
  caret_ = anchor_ = text_.size();
  keepCaretVisible();
  invalid();
}

void CTextEdit::looseFocus() { commit(); }

void CTextEdit::commit() {
  if (!editingText_) return;
  editingText_ = false;
  dragging_ = false;
  scroll_ = 0;
  invalid();
  if (text_ != before_) {
    beginEdit();
    valueChanged();
    endEdit();
  }
}

}  // namespace lx1::kit
