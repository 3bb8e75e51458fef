#include "editor/controls/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace lx1 {

using namespace kit;

double fit_scale(double w, double h, double W, double H) {
  if (w <= 0 || h <= 0) return 0;
  if (w > h) {
    const double s = W / w;
    return h * s > H ? H / h : s;
  }
  const double s = H / h;
  return w * s > W ? W / w : s;
}

CLXScrollView::CLXScrollView(const CRect& size, const CRect& containerSize, int32_t style, CCoord scrollbarWidth,
                             CBitmap* background)
    : CScrollView(size, containerSize, style, scrollbarWidth, background) {}

CLXScrollView::CLXScrollView(const CLXScrollView& other)
    : CScrollView(other),
      IKeyboardHook(),
      zoom_(other.zoom_),
      keptH_(other.keptH_),
      keptV_(other.keptV_),
      dragStartH_(other.dragStartH_),
      dragStartV_(other.dragStartV_),
      dragStart_(other.dragStart_) {}

CLXScrollViewContentView* CLXScrollView::contentView() const {
  return dynamic_cast<CLXScrollViewContentView*>(getView(0));
}

double CLXScrollView::pixelsPerUnit() const {
  const CFrame* frame = getFrame();
  return frame && frame->getZoom() > 0 ? frame->getZoom() : 1.0;
}

CPoint CLXScrollView::contentOrigin() const {
  // The inner container sits at the scroll view's top left corner.
  const CRect r = isAttached() ? translateToFrame(getViewSize()) : getViewSize();
  return r.getTopLeft();
}

double CLXScrollView::snapToPixels(double at, double origin) const {
  const double z = pixelsPerUnit();
  return std::round((origin + at) * z) / z - origin;
}

void CLXScrollView::setZoom() {
  CView* view = getView(0);
  auto* content = dynamic_cast<CLXScrollViewContentView*>(view);
  if (!content) return;
  CRect n;
  content->getContentSize(n);
  n.left = n.top = 0;
  n.right *= zoom_;
  n.bottom *= zoom_;
  CScrollbar* hsb = getHorizontalScrollbar();
  CScrollbar* vsb = getVerticalScrollbar();
  const float h = hsb ? hsb->getValue() : 0.f;
  const float v = vsb ? vsb->getValue() : 0.f;
  const CRect q = view->getViewSize();
  const CRect& s = getViewSize();
  if (q.getWidth() > s.getWidth()) keptH_ = h;
  if (q.getHeight() > s.getHeight()) keptV_ = v;
  const double dx = n.getWidth() - s.getWidth();
  const double dy = n.getHeight() - s.getHeight();
  const double bv = (getStyle() & kVerticalScrollbar) ? getScrollbarWidth() : 0;
  const double bh = (getStyle() & kHorizontalScrollbar) ? getScrollbarWidth() : 0;
  // Centred content starts on a whole device pixel: at one image pixel per device pixel
  // each lands on exactly one.
  const CPoint origin = contentOrigin();
  n.offset(dx < 0 ? snapToPixels(-dx / 2, origin.x) : -h * (q.getWidth() - s.getWidth() + bv), 0);
  n.offset(0, dy < 0 ? snapToPixels(-dy / 2, origin.y) : -v * (q.getHeight() - s.getHeight() + bh));
  view->setViewSize(n, true);
  contentViewSizeChanged(view);
  if (hsb && dx > 0) hsb->setValue(keptH_);
  if (vsb && dy > 0) vsb->setValue(keptV_);
  setDirty();
}

CMouseEventResult CLXScrollView::onMouseDown(CPoint& where, const CButtonState& buttons) {
  const CMouseEventResult kit_answer = CScrollView::onMouseDown(where, buttons);
  const CRect& s = getViewSize();
  const CCoord b = getScrollbarWidth();
  panning_ = where.x >= s.left && where.x < s.right - b && where.y >= s.top && where.y < s.bottom - b &&
             buttons.getButtonState() == kLButton;
  if (!panning_) return kit_answer;
  dragStart_ = where;
  dragStartH_ = getHorizontalScrollbar() ? getHorizontalScrollbar()->getValue() : 0.f;
  dragStartV_ = getVerticalScrollbar() ? getVerticalScrollbar()->getValue() : 0.f;
  return onMouseMoved(where, buttons);
}

CMouseEventResult CLXScrollView::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  // Only a press that began a pan drags the image; a scrollbar's drag stays the scrollbar's.
  if (buttons.getButtonState() != kLButton || !panning_) return CScrollView::onMouseMoved(where, buttons);
  CView* view = getView(0);
  if (!view) return kMouseEventHandled;
  const CPoint d = where - dragStart_;
  const CRect q = view->getViewSize();
  const CRect& s = getViewSize();
  auto pan = [](CScrollbar* bar, float start, double delta, double range) {
    if (!bar || !bar->isVisible() || delta == 0 || range <= 0) return;
    bar->setValue(static_cast<float>(start - delta / range));
    bar->onVisualChange();
    bar->valueChanged();
    bar->setDirty();
  };
  pan(getHorizontalScrollbar(), dragStartH_, d.x, q.getWidth() - s.getWidth());
  pan(getVerticalScrollbar(), dragStartV_, d.y, q.getHeight() - s.getHeight());
  return kMouseEventHandled;
}

bool CLXScrollView::hasFittedContent() const {
  CLXScrollViewContentView* content = contentView();
  if (!content || zoom_ <= 0) return false;
  CRect size;
  content->getContentSize(size);
  return size.getWidth() > 0 && size.getHeight() > 0;
}

void CLXScrollView::keepUnderMouse(const CPoint& where, double ux, double uy) {
  CView* view = getView(0);
  if (!view) return;
  // In the inner container's coordinates, where the content is placed.
  const double mx = where.x - getViewSize().left, my = where.y - getViewSize().top;
  const CRect visible = getVisibleSize();
  const CRect& container = getContainerSize();
  // The bar's value is the scrolled share of the range; the content's left edge is then
  // -value x range, which puts content pixel u at the mouse for value (u x zoom - m) / range.
  auto keep = [](CScrollbar* bar, double wanted, double range) {
    if (!bar || range <= 0) return;
    bar->setValue(static_cast<float>(std::clamp(wanted / range, 0.0, 1.0)));
    bar->onVisualChange();
    bar->valueChanged();
    bar->setDirty();
  };
  keep(getHorizontalScrollbar(), ux * zoom_ - mx, container.getWidth() - visible.getWidth());
  keep(getVerticalScrollbar(), uy * zoom_ - my, container.getHeight() - visible.getHeight());
  // Where the point needs the content elsewhere than the scroll range allows (content smaller
  // than the view, or an edge that would come inside it), the content itself goes there: the
  // point stays under the mouse at every notch, and the next fit, key zoom or scroll brings
  // the content back into its range.
  const CPoint origin = contentOrigin();
  const CRect q = view->getViewSize();
  CRect placed = q;
  placed.moveTo(snapToPixels(mx - ux * zoom_, origin.x), snapToPixels(my - uy * zoom_, origin.y));
  constexpr double same = 1.0 / 512;  // the scroll offsets' own step is 1/256 unit
  if (std::abs(placed.left - q.left) <= same && std::abs(placed.top - q.top) <= same) return;
  view->setViewSize(placed, true);
  setDirty();
}

bool CLXScrollView::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                            const CButtonState& buttons) {
  // Before the first image there is nothing to zoom; the first image fits as it arrives.
  if (!hasFittedContent()) return true;
  const double old = zoom_;
  const bool fine = (buttons() & kShift) != 0;
  if (distance > 0)
    zoom_ = std::min(kMaxZoom, zoom_ * (fine ? 1.05 : 1.09));
  else if (distance < 0)
    zoom_ = std::max(kMinZoom, zoom_ / (fine ? 1.05 : 1.09));
  CView* view = getView(0);
  if (view && zoom_ != old) {
    // The content pixel under the mouse before the change stays under it after.
    const CRect q = view->getViewSize();
    const double ux = (where.x - getViewSize().left - q.left) / old;
    const double uy = (where.y - getViewSize().top - q.top) / old;
    setZoom();
    keepUnderMouse(where, ux, uy);
  }
  return true;
}

int32_t CLXScrollView::onKeyDown(const VstKeyCode& key, CFrame* frame) {
  if (!(key.modifier & MODIFIER_CONTROL)) return -1;
  // "=" and "_" share their keys with "+" and "-" on many keyboards; each key zooms alike
  // with or without the Shift that picks its second character.
  int32_t character = key.character;
  if (character == '=') character = '+';
  if (character == '_') character = '-';
  if (character != '+' && character != '-' && character != '0') return -1;
  // Before the first image the keys are taken but change nothing.
  if (!hasFittedContent()) return 1;
  const double old = zoom_;
  const bool shift = (key.modifier & MODIFIER_SHIFT) != 0;
  bool applied = false;
  switch (character) {
    case '+':
      zoom_ = std::min(kMaxZoom, zoom_ * (shift ? 1.01 : 1.1));
      break;
    case '-':
      zoom_ = std::max(kMinZoom, zoom_ / (shift ? 1.01 : 1.1));
      break;
    default:  // '0'
      if (key.modifier & MODIFIER_ALTERNATE) {
        // One image pixel per screen pixel: a logical unit is the frame's zoom in pixels.
        CFrame* f = frame ? frame : getFrame();
        const double ui = f && f->getZoom() > 0 ? f->getZoom() : 1.0;
        zoom_ = 1 / ui;
      } else if (CLXScrollViewContentView* content = contentView()) {
        CRect size;
        content->getContentSize(size);
        zoom_ = fit_scale(size.getWidth(), size.getHeight(), getWidth(), getHeight()) * kFitFactor;
        setZoom();
        applied = true;
      }
      break;
  }
  if (zoom_ != old && !applied) setZoom();
  return 1;
}

int32_t CLXScrollView::onKeyUp(const VstKeyCode&, CFrame*) { return -1; }

bool CLXScrollView::attached(CView* parent) {
  if (isAttached()) return false;
  if (auto* frame = dynamic_cast<CFrame*>(parent)) frame->registerKeyboardHook(this);
  return CScrollView::attached(parent);
}

bool CLXScrollView::removed(CView* parent) {
  if (!isAttached()) return false;
  if (auto* frame = dynamic_cast<CFrame*>(parent)) frame->unregisterKeyboardHook(this);
  return CScrollView::removed(parent);
}

}  // namespace lx1
