/*
 * Shows the current entry of a choice list and, on a left click, opens a second view over the
 * whole frame that draws the list and takes mouse, wheel and keys. popup() creates that view;
 * close() and removal from the frame both end in one menuClosed() call on the control, with the
 * picked index or -1 for none. The control's value is the entry index as a float, separators
 * counted, with max_ kept at the last index. The list view clears its pointer to the control when
 * it closes, and its handlers test that pointer before using it.
 */
#include "kit/option_menu.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lx1::kit {

namespace {
constexpr double scroll_bar_width = 6;
constexpr double min_scroller_length = 12;
}  // namespace

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* bgWhenClick, int32_t style)
    : CParamDisplay(size, background, style), bgWhenClick_(bgWhenClick) {
  listener_ = listener;
  tag_ = tag;
  min_ = 0.f;
  max_ = 0.f;
  value_ = 0.f;
}

// An open menu holds a reference to its control, so the control outlives it.
COptionMenu::~COptionMenu() = default;

CView* COptionMenu::newCopy() const {
  auto* copy = new COptionMenu(*this);
  // The copy must not share the open list, which reports to the original control; with open_ set,
  // popup() on the copy would also refuse to open.
  copy->open_ = nullptr;
  return copy;
}

CMenuItem* COptionMenu::addEntry(const std::string& title, int32_t flags) {
  // A title of "-" is a separator, as the kit's menus have it.
  if (title == "-") return addSeparator();
  entries_.emplace_back(title, flags);
  max_ = static_cast<float>(entries_.size() - 1);
  return &entries_.back();
}

CMenuItem* COptionMenu::addSeparator() {
  entries_.emplace_back("", CMenuItem::kSeparator);
  max_ = static_cast<float>(entries_.size() - 1);
  return &entries_.back();
}

bool COptionMenu::removeAllEntry() {
  entries_.clear();
  min_ = max_ = value_ = 0.f;
  invalid();
  return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) {
  if (index < 0 || index >= getNbEntries()) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

CMenuItem* COptionMenu::getCurrent() { return getEntry(getCurrentIndex(true)); }

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const {
  const auto index = static_cast<int32_t>(std::lround(value_));
  if (index < 0 || index >= getNbEntries()) return -1;
  if (countSeparator) return index;
  // Counts down one for each separator before the entry: in A, separator, B the index 2 becomes 1.
  // setCurrent() with countSeparator false turns 1 back into 2.
  int32_t without = index;
  for (int32_t i = 0; i < index; ++i)
    if (entries_[static_cast<size_t>(i)].isSeparator()) --without;
  return without;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator) {
  if (!countSeparator) {
    // The entry that is the index-th one that is no separator.
    int32_t seen = -1;
    int32_t found = -1;
    for (int32_t i = 0; i < getNbEntries(); ++i) {
      if (entries_[static_cast<size_t>(i)].isSeparator()) continue;
      if (++seen == index) {
        found = i;
        break;
      }
    }
    index = found;
  }
  if (index < 0 || index >= getNbEntries()) return false;
  value_ = static_cast<float>(index);
  invalid();
  return true;
}

void COptionMenu::setValue(float value) {
  const auto index = static_cast<int32_t>(std::lround(value));
  if (index < 0 || index >= getNbEntries()) {
    // An index out of range selects entry 0, where setCurrent() would refuse and keep the old
    // value.
    value_ = 0.f;
  } else {
    value_ = static_cast<float>(index);
  }
  invalid();
}

bool COptionMenu::popup() {
  CFrame* frame = getFrame();
  if (!frame || !frame->isOpen() || entries_.empty() || open_) return false;
  open_ = makeOwned<CGenericOptionMenu>(frame, this);
  // The menu holds the control while it is open, so a pick never reaches a freed control.
  remember();
  frame->addView(open_);
  frame->setFocusView(open_);
  invalid();
  return true;
}

void COptionMenu::menuClosed(int32_t index) {
  // Cleared before valueChanged() runs, because popup() refuses to open while open_ is set.
  open_ = nullptr;
  invalid();
  if (index >= 0 && index < getNbEntries()) {
    beginEdit();
    value_ = static_cast<float>(index);
    valueChanged();
    endEdit();
  }
  // Pairs with remember() in popup() and comes last, as it may drop the final reference to this
  // control.
  forget();
}

bool COptionMenu::removed(CView* parent) {
  // The list would otherwise stay in the frame after its control has left it. Passing -1 leaves
  // the value alone.
  if (open_) open_->close(-1);
  return CParamDisplay::removed(parent);
}

void COptionMenu::draw(CDrawContext* context) {
  CBitmap* bg = open_ && bgWhenClick_ ? bgWhenClick_.get() : getBackground();
  if (bg) {
    bg->draw(context, viewSize_);
  } else {
    drawBack(context);
  }
  const int32_t current = getCurrentIndex(true);
  if (current >= 0) drawText(context, entries_[static_cast<size_t>(current)].getTitle());
  setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
  (void)where;
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  popup();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// The open menu.

CGenericOptionMenu::CGenericOptionMenu(CFrame* frame, COptionMenu* menu)
    : CView(frame->getViewSize()), frame_(frame), menu_(menu), theme_(frame->getGenericOptionMenuTheme()) {
  // Covers the whole frame from 0, 0, so that a click beside the list also arrives here and closes
  // it.
  setViewSize(CRect(0, 0, frame->getWidth(), frame->getHeight()), false);
  // Must come before the measuring loop, as entryHeight() reads the size of this font.
  if (!theme_.font) theme_.font = makeOwned<CFontDesc>("Arial", 12);
  // Under the control, at least as wide as it, moved up when it would leave the frame; a
  // list taller than the frame fills its height and scrolls.
  const CRect at = menu->translateToFrame(menu->getViewSize());
  const double W = getWidth(), H = getHeight();
  double width = at.getWidth();
  for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
    const std::string& title = menu->getEntry(i)->getTitle();
    width = std::max(width, std::ceil(measureStringWidth(theme_.font.get(), title)) + 2 * theme_.inset.x);
    contentHeight_ += entryHeight(i);
  }
  // A list that scrolls carries its scroll bar beside the entries.
  if (contentHeight_ > H) width += scroll_bar_width;
  width = std::min(width, W);
  const double height = std::min(contentHeight_, H);
  list_ = CRect(at.left, at.bottom, at.left + width, at.bottom + height);
  // With H 300, a control ending at 250 and a list 100 high, 250..350 moves by 300 - 100 - 250 =
  // -50 to 200..300. The height is at most H, so this move cannot put the top above 0.
  if (list_.bottom > H) list_.offset(0, H - height - list_.top);
  if (list_.right > W) list_.offset(W - width - list_.left, 0);
  if (list_.left < 0) list_.offset(-list_.left, 0);
  hovered_ = menu->getCurrentIndex(true);
  scrollToShow(hovered_);
}

double CGenericOptionMenu::entryHeight(int32_t index) const {
  const CMenuItem* item = menu_->getEntry(index);
  // A separator is inset.y + 1 high: an inset of 4 gives 5, where an entry in a font of size 12
  // gets 20.
  if (item && item->isSeparator()) return 2 * theme_.inset.y / 2 + 1;
  return theme_.font->getSize() + 2 * theme_.inset.y;
}

CRect CGenericOptionMenu::entryRect(int32_t index) const {
  // Heights differ between entries and separators, so the top is summed from the first entry on
  // each call. The result may lie outside list_, so callers test against it.
  double top = list_.top - scroll_;
  for (int32_t i = 0; i < index; ++i) top += entryHeight(i);
  const double right = getMaxScroll() > 0 ? std::max(list_.left, list_.right - scroll_bar_width) : list_.right;
  return {list_.left, top, right, top + entryHeight(index)};
}

CRect CGenericOptionMenu::getScrollBarRect() const {
  if (getMaxScroll() <= 0) return {};
  return {std::max(list_.left, list_.right - scroll_bar_width), list_.top, list_.right, list_.bottom};
}

CRect CGenericOptionMenu::getScrollerRect() const {
  const CRect bar = getScrollBarRect();
  if (bar.isEmpty() || contentHeight_ <= 0) return {};
  // The visible share of the content, at least 12 and at most the bar: a bar and list of 100 over
  // content of 400 give 25. At scroll 150 of 300 the top is 75 * 150 / 300 = 37.5 down. A bar that
  // is not empty means getMaxScroll() > 0, so there is no division by zero.
  const double length =
      std::min(bar.getHeight(), std::max(min_scroller_length, bar.getHeight() * list_.getHeight() / contentHeight_));
  const double top = bar.top + (bar.getHeight() - length) * scroll_ / getMaxScroll();
  return {bar.left, top, bar.right, top + length};
}

int32_t CGenericOptionMenu::entryAt(const CPoint& where) const {
  if (!menu_ || !list_.pointInside(where)) return -1;
  for (int32_t i = 0; i < menu_->getNbEntries(); ++i)
    if (entryRect(i).pointInside(where)) return i;
  return -1;
}

void CGenericOptionMenu::setScroll(double scroll) {
  scroll = std::clamp(scroll, 0.0, getMaxScroll());
  if (scroll == scroll_) return;
  scroll_ = scroll;
  invalid();
}

void CGenericOptionMenu::scrollToShow(int32_t index) {
  if (!menu_ || index < 0 || index >= menu_->getNbEntries()) return;
  const CRect r = entryRect(index);
  if (r.top < list_.top)
    setScroll(scroll_ - (list_.top - r.top));
  else if (r.bottom > list_.bottom)
    setScroll(scroll_ + (r.bottom - list_.bottom));
}

void CGenericOptionMenu::close(int32_t index) {
  // Keeps this view alive to the end, as removeView() and menuClosed() drop references to it.
  SharedPointer<CGenericOptionMenu> keep(this);
  // Emptied before removeView(), so that removed() finds no menu and does not report a second
  // time; a repeated close() returns below.
  COptionMenu* menu = std::exchange(menu_, nullptr);
  if (!menu) return;
  if (getParentView()) frame_->removeView(this);
  if (frame_) frame_->invalid();
  menu->menuClosed(index);
}

bool CGenericOptionMenu::removed(CView* parent) {
  const bool result = CView::removed(parent);
  // Still set when the view is taken out without close(), so the control is told that nothing was
  // picked.
  if (COptionMenu* menu = std::exchange(menu_, nullptr)) menu->menuClosed(-1);
  return result;
}

void CGenericOptionMenu::draw(CDrawContext* context) {
  if (!menu_) return;
  context->saveGlobalState();
  context->setFillColor(theme_.backgroundColor);
  context->drawRect(list_, kDrawFilled);
  if (const CRect scroller = getScrollerRect(); !scroller.isEmpty()) {
    // How much of the list shows and where: more entries lie above or below.
    context->setFillColor(theme_.separatorColor);
    context->drawRect(getScrollBarRect(), kDrawFilled);
    context->setFillColor(theme_.textColor);
    CRect thumb = scroller;
    thumb.inset(1, 1);
    context->drawRect(thumb, kDrawFilled);
  }
  context->setClipRect(list_);
  context->setFont(theme_.font);
  for (int32_t i = 0; i < menu_->getNbEntries(); ++i) {
    const CMenuItem* item = menu_->getEntry(i);
    const CRect r = entryRect(i);
    if (r.bottom <= list_.top || r.top >= list_.bottom) continue;
    if (item->isSeparator()) {
      context->setFrameColor(theme_.separatorColor);
      // Puts the line on a half coordinate, the middle of a pixel row at scale 1: 10 to 15 gives
      // 12.5.
      const double y = std::floor((r.top + r.bottom) / 2) + 0.5;
      context->drawLine(CPoint(r.left + theme_.inset.x, y), CPoint(r.right - theme_.inset.x, y));
      continue;
    }
    // The pointer can make a title or a disabled entry hovered_, but such an entry is not
    // highlighted.
    const bool selected = i == hovered_ && item->isEnabled() && !item->isTitle();
    if (selected) {
      context->setFillColor(theme_.selectedBackgroundColor);
      context->drawRect(r, kDrawFilled);
    }
    context->setFontColor(!item->isEnabled() ? theme_.disabledTextColor
                          : item->isTitle()  ? theme_.titleTextColor
                          : selected         ? theme_.selectedTextColor
                                             : theme_.textColor);
    CRect text = r;
    text.left += theme_.inset.x;
    text.right -= theme_.inset.x;
    context->drawString(item->getTitle(), text, kLeftText);
  }
  context->restoreGlobalState();
  setDirty(false);
}

CMouseEventResult CGenericOptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
  (void)buttons;
  const int32_t index = entryAt(where);
  const CMenuItem* item = menu_ ? menu_->getEntry(index) : nullptr;
  // A click on a separator or a disabled entry keeps the menu open.
  if (item && (item->isSeparator() || !item->isEnabled() || item->isTitle())) return kMouseEventHandled;
  close(item ? index : -1);
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CGenericOptionMenu::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  (void)buttons;
  // Outside the entries the highlight stays, so the keys go on from it.
  const int32_t index = entryAt(where);
  if (index >= 0 && index != hovered_) {
    hovered_ = index;
    invalid();
  }
  return kMouseEventHandled;
}

bool CGenericOptionMenu::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                                 const CButtonState& buttons) {
  if (!menu_) return true;
  // Three entries a notch, as lists usually scroll; up (distance > 0) shows earlier entries.
  float d = distance;
  if (buttons() & kMouseWheelInverted) d = -d;
  // Font size 12 and inset 4 make one notch 3 * 20 = 60 units; setScroll() clamps the result to
  // the ends.
  setScroll(scroll_ - static_cast<double>(d) * 3 * (theme_.font->getSize() + 2 * theme_.inset.y));
  const int32_t index = entryAt(where);
  if (index >= 0 && index != hovered_) {
    hovered_ = index;
    invalid();
  }
  return true;  // the views under the menu never scroll while it is open
}

int32_t CGenericOptionMenu::onKeyDown(VstKeyCode& key) {
  if (!menu_) return -1;
  if (key.virt == VKEY_ESCAPE) {
    close(-1);
    return 1;
  }
  if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER) {
    const CMenuItem* item = menu_->getEntry(hovered_);
    // Return on an entry that cannot be picked closes the menu as if cancelled, whereas a click on
    // it keeps the menu open.
    close(item && !item->isSeparator() && item->isEnabled() && !item->isTitle() ? hovered_ : -1);
    return 1;
  }
  if (key.virt == VKEY_UP || key.virt == VKEY_DOWN) {
    const int32_t step = key.virt == VKEY_UP ? -1 : 1;
    // Steps over entries that cannot be picked and stops at the ends without wrapping. From
    // hovered_ = -1, Down starts at entry 0 and Up finds nothing.
    for (int32_t i = hovered_ + step; i >= 0 && i < menu_->getNbEntries(); i += step) {
      const CMenuItem* item = menu_->getEntry(i);
      if (!item->isSeparator() && item->isEnabled() && !item->isTitle()) {
        hovered_ = i;
        invalid();
        break;
      }
    }
    // Called even when the highlight did not move, as the wheel may have scrolled it out of view.
    scrollToShow(hovered_);
    return 1;
  }
  return -1;
}

}  // namespace lx1::kit
