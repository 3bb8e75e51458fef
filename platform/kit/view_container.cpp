#include "kit/view_container.h"

#include <algorithm>

#include "kit/frame.h"

namespace lx1::kit {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer() {
  mouseDownView_ = nullptr;
  for (auto& child : children_) {
    if (child->isAttached()) child->removed(this);
    child->parent_ = nullptr;
  }
}

bool CViewContainer::addView(const SharedPointer<CView>& view) { return addView(view, nullptr); }

bool CViewContainer::addView(const SharedPointer<CView>& view, CView* before) {
  if (!view || view.get() == this || view->parent_) return false;
  auto at = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == before; });
  children_.insert(at, view);
  view->parent_ = this;
  if (isAttached()) view->attached(this);
  view->invalid();
  if (isAttached()) onChildrenChanged();
  return true;
}

bool CViewContainer::removeView(CView* view) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == view; });
  if (it == children_.end()) return false;
  SharedPointer<CView> keep = *it;  // alive until the end of the removal
  keep->invalid();
  if (mouseDownView_.get() == view) mouseDownView_ = nullptr;
  children_.erase(it);
  if (keep->isAttached()) keep->removed(this);
  keep->parent_ = nullptr;
  if (isAttached()) onChildrenChanged();
  return true;
}

bool CViewContainer::removeAll() {
  while (!children_.empty()) removeView(children_.back().get());
  return true;
}

bool CViewContainer::isChild(CView* view) const {
  return std::any_of(children_.begin(), children_.end(), [&](auto& c) { return c.get() == view; });
}

CView* CViewContainer::getView(int32_t index) const {
  return index >= 0 && index < getNbViews() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep, bool mouseEnabledOnly) const {
  CPoint local = where;
  local.offset(-viewSize_.left, -viewSize_.top);
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    CView* v = it->get();
    if (!v->isVisible() || (mouseEnabledOnly && !v->getMouseEnabled())) continue;
    if (!v->hitTest(local)) continue;
    if (deep)
      if (CViewContainer* c = v->asViewContainer())
        if (CView* inner = c->getViewAt(local, true, mouseEnabledOnly)) return inner;
    return v;
  }
  return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& c) {
  backgroundColor_ = c;
  invalid();
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect) {
  if (backgroundColor_.alpha) {
    context->saveGlobalState();
    context->setFillColor(backgroundColor_);
    context->setDrawMode(kAliasing);
    context->drawRect(rect, kDrawFilled);
    context->restoreGlobalState();
  }
  if (CBitmap* bg = getBackground()) {
    CRect all(0, 0, getWidth(), getHeight());
    bg->draw(context, all);
  }
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, viewSize_); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
  // updateRect is in the parent's coordinates, like the view size.
  CRect local = updateRect;
  local.bound(viewSize_);
  local.offset(-viewSize_.left, -viewSize_.top);
  context->saveGlobalState();
  context->translate(viewSize_.left, viewSize_.top);
  context->setClipRect(CRect(0, 0, getWidth(), getHeight()));
  drawBackgroundRect(context, local);
  for (auto& child : children_) {
    if (!child->isVisible()) continue;
    CRect area = child->getViewSize();
    if (!area.rectOverlap(local)) continue;
    area.bound(local);
    context->saveGlobalState();
    context->setClipRect(area);
    context->setGlobalAlpha(context->getGlobalAlpha() * child->getAlphaValue());
    child->drawRect(context, area);
    context->restoreGlobalState();
  }
  context->restoreGlobalState();
  setDirty(false);
}

void CViewContainer::invalid() {
  if (CView* parent = getParentView(); parent && isVisible()) parent->invalidRect(viewSize_);
}

void CViewContainer::invalidRect(const CRect& rect) {
  // From a child: rect is in this container's own coordinates.
  CView* parent = getParentView();
  if (!parent || !isVisible()) return;
  CRect r = rect;
  r.offset(viewSize_.left, viewSize_.top);
  r.bound(viewSize_);
  if (!r.isEmpty()) parent->invalidRect(r);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
  CPoint local = where;
  local.offset(-viewSize_.left, -viewSize_.top);
  // A copy: a handler may add or remove children.
  auto children = children_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    CView* v = it->get();
    if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
    CPoint p = local;
    const CMouseEventResult result = v->onMouseDown(p, buttons);
    if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented) continue;
    if (result != kMouseDownEventHandledButDontNeedMovedOrUpEvents && v->getParentView() == this) mouseDownView_ = *it;
    return result;
  }
  return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
  SharedPointer<CView> target = std::move(mouseDownView_);
  if (!target) return kMouseEventNotHandled;
  CPoint p = where;
  p.offset(-viewSize_.left, -viewSize_.top);
  return target->onMouseUp(p, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  CPoint local = where;
  local.offset(-viewSize_.left, -viewSize_.top);
  if (SharedPointer<CView> target = mouseDownView_) {
    CPoint p = local;
    const CMouseEventResult result = target->onMouseMoved(p, buttons);
    if (result == kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView_ == target) mouseDownView_ = nullptr;
    return result;
  }
  auto children = children_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    CView* v = it->get();
    if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
    CPoint p = local;
    const CMouseEventResult result = v->onMouseMoved(p, buttons);
    if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented) return result;
  }
  return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseCancel() {
  SharedPointer<CView> target = std::move(mouseDownView_);
  return target ? target->onMouseCancel() : kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons) {
  CPoint local = where;
  local.offset(-viewSize_.left, -viewSize_.top);
  auto children = children_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    CView* v = it->get();
    if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
    if (v->onWheel(local, axis, distance, buttons)) return true;
  }
  return false;
}

bool CViewContainer::hitTest(const CPoint& where, const CButtonState& buttons) {
  return CView::hitTest(where, buttons);
}

bool CViewContainer::attached(CView* parent) {
  if (!CView::attached(parent)) return false;
  for (auto& child : children_) child->attached(this);
  onChildrenChanged();
  return true;
}

bool CViewContainer::removed(CView* parent) {
  if (!isAttached()) return false;
  mouseDownView_ = nullptr;
  for (auto& child : children_) child->removed(this);
  return CView::removed(parent);
}

}  // namespace lx1::kit
