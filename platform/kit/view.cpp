#include "kit/view.h"

#include <cstring>

#include "kit/frame.h"
#include "kit/view_container.h"

namespace lx1::kit {

int32_t CView::idleRate = 30;

CView::CView(const CRect& size) : viewSize_(size), mouseableArea_(size) {}

CView::CView(const CView& other)
    : CBaseObject(other),
      viewSize_(other.viewSize_),
      mouseableArea_(other.mouseableArea_),
      visible_(other.visible_),
      mouseEnabled_(other.mouseEnabled_),
      wantsFocus_(other.wantsFocus_),
      alpha_(other.alpha_),
      background_(other.background_),
      attributes_(other.attributes_) {}

CView::~CView() = default;

void CView::draw(CDrawContext* context) {
  if (background_) background_->draw(context, viewSize_);
  setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

void CView::setDirty(bool state) {
  dirty_ = state;
  if (state) invalid();
}

void CView::invalidRect(const CRect& rect) {
  if (!parent_ || !visible_) return;
  parent_->invalidRect(rect);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseCancel() { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
bool CView::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&) { return false; }
bool CView::hitTest(const CPoint& where, const CButtonState&) { return mouseableArea_.pointInside(where); }
int32_t CView::onKeyDown(VstKeyCode&) { return -1; }
int32_t CView::onKeyUp(VstKeyCode&) { return -1; }

void CView::setViewSize(const CRect& rect, bool inval) {
  if (inval) invalid();
  // The mouse area follows the view while it covers the view exactly.
  if (mouseableArea_ == viewSize_) mouseableArea_ = rect;
  viewSize_ = rect;
  if (inval) invalid();
}

CPoint& CView::localToFrame(CPoint& p) const {
  for (CView* v = parent_; v; v = v->parent_) p.offset(v->viewSize_.left, v->viewSize_.top);
  return p;
}

CPoint& CView::frameToLocal(CPoint& p) const {
  for (CView* v = parent_; v; v = v->parent_) p.offset(-v->viewSize_.left, -v->viewSize_.top);
  return p;
}

CRect CView::translateToFrame(const CRect& r) const {
  CPoint o;
  localToFrame(o);
  CRect out = r;
  return out.offset(o);
}

void CView::setVisible(bool state) {
  if (visible_ == state) return;
  if (!state) invalid();
  visible_ = state;
  if (state) invalid();
}

void CView::setAlphaValue(float a) {
  alpha_ = a;
  invalid();
}

void CView::setBackground(CBitmap* bitmap) {
  background_ = SharedPointer<CBitmap>(bitmap);
  invalid();
}

bool CView::setAttribute(CViewAttributeID id, uint32_t size, const void* data) {
  if (size && !data) return false;
  auto* bytes = static_cast<const uint8_t*>(data);
  attributes_[id].assign(bytes, bytes + size);
  return true;
}

bool CView::getAttributeSize(CViewAttributeID id, uint32_t& size) const {
  auto it = attributes_.find(id);
  if (it == attributes_.end()) return false;
  size = static_cast<uint32_t>(it->second.size());
  return true;
}

bool CView::getAttribute(CViewAttributeID id, uint32_t size, void* out, uint32_t& outSize) const {
  auto it = attributes_.find(id);
  if (it == attributes_.end() || size < it->second.size() || (!out && !it->second.empty())) return false;
  outSize = static_cast<uint32_t>(it->second.size());
  if (outSize) std::memcpy(out, it->second.data(), outSize);
  return true;
}

bool CView::removeAttribute(CViewAttributeID id) { return attributes_.erase(id) != 0; }

void CView::setTooltipText(const std::string& text) {
  setAttribute(kCViewTooltipAttribute, static_cast<uint32_t>(text.size() + 1), text.c_str());
}

std::string CView::getTooltipText() const {
  auto it = attributes_.find(kCViewTooltipAttribute);
  if (it == attributes_.end() || it->second.empty()) return {};
  const auto* chars = reinterpret_cast<const char*>(it->second.data());
  return std::string(chars, strnlen(chars, it->second.size()));
}

bool CView::attached(CView* parent) {
  if (attached_) return false;
  parent_ = parent;
  frame_ = parent ? parent->frame_ : nullptr;
  attached_ = true;
  return true;
}

bool CView::removed(CView*) {
  if (!attached_) return false;
  if (frame_) frame_->onViewRemoved(this);
  attached_ = false;
  frame_ = nullptr;
  return true;
}

}  // namespace lx1::kit
