/*
 * Shows content larger than its view through an inner container that is moved behind a visible
 * window, with optional scroll bars. Dragging, paging or turning the wheel changes a bar's value
 * from 0 to 1; the scroll view hears of it in valueChanged(), turns it into an offset in units and
 * hands that to the container, which moves its children. layout() is where sizes meet: it decides
 * which bars show, places the parts and then recomputes the offset from the bars, so changes of
 * size have to end there.
 */
#include "kit/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "kit/draw_context.h"
#include "kit/frame.h"

namespace lx1::kit {

// --- CScrollbar ---

CScrollbar::CScrollbar(const CRect& size, IControlListener* listener, int32_t tag, ScrollbarDirection direction,
                       const CRect& scrollSize)
    : CControl(size, listener, tag), direction_(direction), scrollSize_(scrollSize) {
  // A click on the bar leaves the keyboard focus where it was.
  setWantsFocus(false);
  setWheelInc(0.1f);
}

// Changes the scroller's length and travel but not the value, so the position stays the same share
// of the range.
void CScrollbar::setScrollSize(const CRect& size) {
  scrollSize_ = size;
  setDirty();
}

void CScrollbar::setValue(float value) {
  const float before = getValue();
  CControl::setValue(value);
  // Compares what the base class kept rather than the argument, so a call that changes nothing is
  // not reported. Setting the value from code thus scrolls the content as well.
  if (getValue() != before && listener_) listener_->valueChanged(this);
}

void CScrollbar::onVisualChange() { invalid(); }

CCoord CScrollbar::length() const { return direction_ == kHorizontal ? getWidth() : getHeight(); }

CCoord CScrollbar::scrollerLength() const {
  const CCoord total = direction_ == kHorizontal ? scrollSize_.getWidth() : scrollSize_.getHeight();
  const CCoord len = length();
  // Content that fits gives a scroller as long as the bar, which leaves it no travel.
  if (total <= len || total <= 0) return len;
  // The visible share of the bar: length 100 over content of 400 gives 25. Content of 2000 would
  // give 5, which is raised to 8 so it can still be grabbed; a bar shorter than 8 uses its own
  // length as that minimum.
  return std::max<CCoord>(std::min<CCoord>(8, len), len * len / total);
}

CRect CScrollbar::getScrollerRect() const {
  const CRect& v = getViewSize();
  const CCoord travel = length() - scrollerLength();
  // With length 100 and a scroller of 25 the travel is 75, so value 0.5 places it from 37.5 to
  // 62.5.
  const CCoord at = travel * getValueNormalized();
  CRect r = v;
  if (direction_ == kHorizontal) {
    r.left = v.left + at;
    r.right = r.left + scrollerLength();
  } else {
    r.top = v.top + at;
    r.bottom = r.top + scrollerLength();
  }
  return r;
}

void CScrollbar::draw(CDrawContext* context) {
  context->saveGlobalState();
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  context->setFillColor(backgroundColor_);
  context->setFrameColor(frameColor_);
  context->setLineWidth(1);
  CRect back = getViewSize();
  // Half a unit in, so the one-unit line lies wholly inside the view.
  back.inset(0.5, 0.5);
  context->drawRect(back, kDrawFilledAndStroked);
  CRect scroller = getScrollerRect();
  scroller.inset(2, 2);
  // The inset can use up a narrow bar altogether, and then no scroller is drawn.
  if (!scroller.isEmpty()) {
    context->setFillColor(scrollerColor_);
    const CCoord radius = std::min(scroller.getWidth(), scroller.getHeight()) / 2;
    context->drawRoundRect(scroller, radius, kDrawFilled);
  }
  context->restoreGlobalState();
  setDirty(false);
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  const CRect scroller = getScrollerRect();
  if (!scroller.pointInside(where)) {
    // A press beside the scroller pages towards it.
    const bool before = direction_ == kHorizontal ? where.x < scroller.left : where.y < scroller.top;
    const CCoord total = direction_ == kHorizontal ? scrollSize_.getWidth() : scrollSize_.getHeight();
    const CCoord range = total - length();
    // A page is the visible length as a share of the scroll range: 100 of 400 units leaves a range
    // of 300, so the value moves by 1/3 and the content by 100.
    const float page = range > 0 ? static_cast<float>(length() / range) : 1.f;
    setValue(getValue() + (before ? -page : page));
    valueChanged();
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  // The start point and value are kept, and each move is measured from them, so rounding does not
  // add up over a long drag.
  dragging_ = true;
  dragStart_ = where;
  dragStartValue_ = getValue();
  beginEdit();
  return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!dragging_) return kMouseEventNotHandled;
  if (!buttons.isLeftButton()) return kMouseEventHandled;
  const CCoord travel = length() - scrollerLength();
  // Nothing to drag when the scroller fills the bar; this also keeps the division below from
  // dividing by zero.
  if (travel <= 0) return kMouseEventHandled;
  const CCoord d = direction_ == kHorizontal ? where.x - dragStart_.x : where.y - dragStart_.y;
  // With a travel of 75, dragging 15 units adds 0.2.
  setValue(dragStartValue_ + static_cast<float>(d / travel));
  valueChanged();
  invalid();
  return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const CButtonState&) {
  // endEdit() must pair with the beginEdit() of a drag; a paging press starts none.
  if (!dragging_) return kMouseEventNotHandled;
  dragging_ = false;
  endEdit();
  return kMouseEventHandled;
}

bool CScrollbar::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons) {
  // A sideways wheel is declined by a vertical bar so that something else may use it; a horizontal
  // bar takes both axes.
  if (axis == kMouseWheelAxisX && direction_ == kVertical) return false;
  float d = distance;
  if (buttons() & kMouseWheelInverted) d = -d;
  // A notch scrolls the wheel increment's share of what is scrolled, so it moves the same
  // distance in units however large the visible part is (it changes with the UI scale).
  const CCoord total = direction_ == kHorizontal ? scrollSize_.getWidth() : scrollSize_.getHeight();
  const CCoord range = total - length();
  // Content of 400 with 100 visible has a range of 300 and a share of 4/3. At an increment of 0.1
  // the value moves 0.133, which is 40 units, a tenth of the content; with Shift it is 4.
  const float share = range > 0 ? static_cast<float>(total / range) : 1.f;
  const float step = ((buttons() & kShift) ? 0.1f * getWheelInc() : getWheelInc()) * share;
  const float before = getValue();
  // A positive distance goes back towards the start.
  setValue(getValue() - d * step);
  if (getValue() != before) {
    valueChanged();
    invalid();
  }
  // Also used up at either end of the range, so the wheel does not go on to another view there.
  return true;
}

// --- CScrollContainer ---

void CScrollContainer::setScrollOffset(const CPoint& offset) {
  const CPoint before = offset_;
  offset_ = offset;
  // An unchanged offset leaves the children where they are and asks for no redraw.
  if (before == offset) return;
  std::map<const CView*, placement> places;
  for (const auto& child : getChildren()) {
    const CRect r = child->getViewSize();
    placement p;
    // A child's unscrolled place is remembered and each new place is worked out from it, so
    // rounding can't creep in over many scrolls. The record holds only while the child stands
    // where it was last put; if it was moved or resized meanwhile, its present place plus the old
    // offset becomes the new unscrolled place.
    if (auto it = places_.find(child.get()); it != places_.end() && it->second.placed == r) {
      p.unscrolled = it->second.unscrolled;
    } else {
      p.unscrolled = r;
      p.unscrolled.offset(before);
    }
    p.placed = p.unscrolled;
    p.placed.offset(-offset.x, -offset.y);
    // Read before the view moves, to see whether the child has a mouse area of its own. Such an
    // area is shifted by the same distance as the view and keeps its size.
    const CRect m = child->getMouseableArea();
    const bool ownArea = !(m == r);
    child->setViewSize(p.placed, false);
    if (ownArea) {
      CRect moved = m;
      child->setMouseableArea(moved.offset(p.placed.left - r.left, p.placed.top - r.top));
    }
    places[child.get()] = p;
  }
  // The map is built anew from the present children, which drops the records of removed ones.
  places_ = std::move(places);
  invalid();
}

// --- CScrollView ---

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, int32_t style, CCoord scrollbarWidth,
                         CBitmap* background)
    : CViewContainer(size), containerSize_(containerSize), style_(style), scrollbarWidth_(scrollbarWidth) {
  if (background) setBackground(background);
  // Must come after the members above are set, as it reads the style and the content size.
  build();
}

// Starts the base from the size alone, so the copy gets its own container and bars from build(),
// with itself as their listener. The content views are then copied one by one, and a view whose
// newCopy() gives null is left out.
CScrollView::CScrollView(const CScrollView& other)
    : CViewContainer(other.getViewSize()),
      IControlListener(),
      containerSize_(other.containerSize_),
      style_(other.style_),
      scrollbarWidth_(other.scrollbarWidth_) {
  setBackground(other.getBackground());
  setBackgroundColor(other.getBackgroundColor());
  build();
  for (int32_t i = 0; i < other.getNbViews(); ++i)
    if (CView* copy = other.getView(i)->newCopy()) addView(owned(copy));
}

CScrollView::~CScrollView() = default;

void CScrollView::build() {
  const CRect all(0, 0, getWidth(), getHeight());
  auto sc = makeOwned<CScrollContainer>(all);
  sc_ = sc.get();
  // The base class's addView() is named on purpose: this class's own would put the container and
  // the bars among the scrolled content.
  CViewContainer::addView(sc, nullptr);
  if (style_ & kHorizontalScrollbar) {
    // Made without a size, since layout() places it. A bar the style does not ask for stays null,
    // which the rest of the class tests for.
    auto bar = makeOwned<CScrollbar>(CRect(0, 0, 0, 0), this, -1, CScrollbar::kHorizontal, containerSize_);
    hsb_ = bar.get();
    CViewContainer::addView(bar, nullptr);
  }
  if (style_ & kVerticalScrollbar) {
    auto bar = makeOwned<CScrollbar>(CRect(0, 0, 0, 0), this, -1, CScrollbar::kVertical, containerSize_);
    vsb_ = bar.get();
    CViewContainer::addView(bar, nullptr);
  }
  layout();
}

CRect CScrollView::getVisibleSize() const { return sc_ ? sc_->getViewSize() : CRect(0, 0, getWidth(), getHeight()); }

void CScrollView::layout() {
  if (!sc_) return;
  // Makes valueChanged() ignore reports while sizes are half set; the two calls after the flag is
  // cleared then work out the offset from the finished layout.
  inLayout_ = true;
  const CCoord W = getWidth(), H = getHeight();
  // A bar shows when the content is larger than the whole view in its direction, and takes its
  // width from the other direction. A 200 by 100 view with content 400 by 80 and a bar width of 16
  // shows the horizontal bar and leaves 200 by 84 visible.
  const bool showH = hsb_ && containerSize_.getWidth() > W;
  const bool showV = vsb_ && containerSize_.getHeight() > H;
  const CCoord w = W - (showV ? scrollbarWidth_ : 0), h = H - (showH ? scrollbarWidth_ : 0);
  sc_->setViewSize(CRect(0, 0, w, h), false);
  sc_->setMouseableArea(CRect(0, 0, w, h));
  if (hsb_) {
    hsb_->setViewSize(CRect(0, H - scrollbarWidth_, w, H), false);
    hsb_->setMouseableArea(hsb_->getViewSize());
    hsb_->setScrollSize(containerSize_);
    hsb_->setVisible(showH);
  }
  if (vsb_) {
    vsb_->setViewSize(CRect(W - scrollbarWidth_, 0, W, h), false);
    vsb_->setMouseableArea(vsb_->getViewSize());
    vsb_->setScrollSize(containerSize_);
    vsb_->setVisible(showV);
  }
  inLayout_ = false;
  if (hsb_) valueChanged(hsb_);
  if (vsb_) valueChanged(vsb_);
  invalid();
}

void CScrollView::setScrollbarWidth(CCoord width) {
  scrollbarWidth_ = width;
  layout();
}

// The bars keep their values, so the position keeps its proportion: at 0.5 with 100 visible,
// content growing from 400 to 700 moves the offset from 150 to 300.
void CScrollView::setContainerSize(const CRect& size, bool) {
  containerSize_ = size;
  layout();
}

void CScrollView::contentViewSizeChanged(CView* view) {
  if (!view || !sc_->isChild(view)) return;
  const CRect q = view->getViewSize();
  containerSize_ = CRect(0, 0, q.getWidth(), q.getHeight());
  {
    // Where the view stands now, as an offset from an unscrolled place (a view smaller than
    // the visible part keeps its own place).
    const bool showH = hsb_ && containerSize_.getWidth() > getWidth();
    // The same rule as in layout(), so w and h match the visible part that layout() sets
    // afterwards. The two must be changed together.
    const bool showV = vsb_ && containerSize_.getHeight() > getHeight();
    const CCoord w = getWidth() - (showV ? scrollbarWidth_ : 0), h = getHeight() - (showH ? scrollbarWidth_ : 0);
    // A view 400 wide standing at left -150 in a visible width of 100 gives an offset of 150.
    sc_->adoptScrollOffset(CPoint(q.getWidth() > w ? -q.left : 0, q.getHeight() > h ? -q.top : 0));
  }
  layout();
}

bool CScrollView::addView(const SharedPointer<CView>& view, CView* before) {
  if (!sc_ || !view) return false;
  CRect r = view->getViewSize();
  // Callers give the place in unscrolled content. Scrolled down by 50, a view meant for top 60 is
  // put at 10, and the container later adds the 50 back when it first records the view.
  r.offset(-sc_->getScrollOffset().x, -sc_->getScrollOffset().y);
  view->setViewSize(r, false);
  return sc_->addView(view, before);
}

// These act on the inner container, so callers see and remove content, not the scroll bars.
bool CScrollView::removeView(CView* view) { return sc_ && sc_->removeView(view); }
bool CScrollView::removeAll() { return sc_ && sc_->removeAll(); }
int32_t CScrollView::getNbViews() const { return sc_ ? sc_->getNbViews() : 0; }
CView* CScrollView::getView(int32_t index) const { return sc_ ? sc_->getView(index) : nullptr; }

void CScrollView::setViewSize(const CRect& rect, bool inval) {
  CViewContainer::setViewSize(rect, inval);
  layout();
}

void CScrollView::drawRect(CDrawContext* context, const CRect& updateRect) {
  // Content and bars are drawn first, so the frame line lies on top of them.
  CViewContainer::drawRect(context, updateRect);
  if (!(style_ & kDontDrawFrame)) {
    context->saveGlobalState();
    context->setFrameColor(kBlackCColor);
    context->setLineWidth(1);
    CRect r = getViewSize();
    r.inset(0.5, 0.5);
    context->drawRect(r, kDrawStroked);
    context->restoreGlobalState();
  }
}

bool CScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons) {
  // Views under the mouse get the wheel first, so a nested scroller moves before this one does.
  if (CViewContainer::onWheel(where, axis, distance, buttons)) return true;
  CPoint local = where;
  local.offset(-getViewSize().left, -getViewSize().top);
  if (axis == kMouseWheelAxisY && vsb_ && vsb_->isVisible()) return vsb_->onWheel(local, axis, distance, buttons);
  // With no vertical bar showing, the ordinary wheel scrolls sideways. The axis is passed on as Y
  // whichever it was.
  if (hsb_ && hsb_->isVisible()) return hsb_->onWheel(local, kMouseWheelAxisY, distance, buttons);
  return false;
}

void CScrollView::valueChanged(CControl* control) {
  if (inLayout_ || !sc_) return;
  const CRect visible = sc_->getViewSize();
  // Starts from the present offset, so a report from one bar leaves the other direction alone.
  CPoint offset = sc_->getScrollOffset();
  // Offsets land on whole device pixels, so scrolled content is drawn as sharp as unscrolled
  // content; then on steps of 1/256 unit (far below a pixel), which keep every view's edges
  // exact binary fractions, so sizes read back as they were set.
  const double zoom = getFrame() && getFrame()->getZoom() > 0 ? getFrame()->getZoom() : 1.0;
  // At zoom 1.25 an offset of 10.3 is 12.875 pixels, rounded to 13, which is 10.4 units; the
  // nearest 1/256 step is 10.3984375.
  const auto snap = [zoom](double v) { return std::round(std::round(v * zoom) / zoom * 256.0) / 256.0; };
  if (control == hsb_ && hsb_) {
    const CCoord range = containerSize_.getWidth() - visible.getWidth();
    // Content no larger than the visible part goes back to 0, whatever value the bar still holds.
    offset.x = range > 0 ? snap(hsb_->getValue() * range) : 0;
  } else if (control == vsb_ && vsb_) {
    const CCoord range = containerSize_.getHeight() - visible.getHeight();
    offset.y = range > 0 ? snap(vsb_->getValue() * range) : 0;
  } else {
    return;
  }
  sc_->setScrollOffset(offset);
}

}  // namespace lx1::kit
