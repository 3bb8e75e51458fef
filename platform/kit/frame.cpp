/*
 * Connects a view tree to a native window: events arrive through a sink, are converted from
 * physical pixels to frame units and go to the views, while changed areas gather in a dirty list.
 * Nothing is painted at once; idle fires timers, checks the tooltip and then draws the dirty areas
 * into a cairo image that is presented to the window. Hover, focus and tooltip state live in the
 * frame and must be released when views leave or the window closes. A process-wide map from window
 * to open frame, under its own mutex, lets dialogs find the zoom and theme of the frame beneath
 * them.
 */
#include "kit/frame.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "native/window_layer.h"

namespace lx1::kit {

namespace {

using clock = std::chrono::steady_clock;

CButtonState to_buttons(uint32_t native_bits) {
  int32_t b = 0;
  if (native_bits & native::button_left) b |= kLButton;
  if (native_bits & native::button_middle) b |= kMButton;
  if (native_bits & native::button_right) b |= kRButton;
  if (native_bits & native::button_4) b |= kButton4;
  if (native_bits & native::button_5) b |= kButton5;
  if (native_bits & native::modifier_shift) b |= kShift;
  if (native_bits & native::modifier_control) b |= kControl;
  if (native_bits & native::modifier_alt) b |= kAlt;
  if (native_bits & native::double_click) b |= kDoubleClick;
  return b;
}

// A key outside the switch leaves virt at its default, and its character still carries the input.
VstKeyCode to_key(const native::window_event& e) {
  VstKeyCode k;
  k.character = static_cast<int32_t>(e.character);
  using K = native::key;
  switch (e.virtual_key) {
    case K::back_space:
      k.virt = VKEY_BACK;
      break;
    case K::tab:
      k.virt = VKEY_TAB;
      break;
    case K::enter:
      k.virt = VKEY_RETURN;
      break;
    case K::escape:
      k.virt = VKEY_ESCAPE;
      break;
    case K::space:
      k.virt = VKEY_SPACE;
      break;
    case K::left:
      k.virt = VKEY_LEFT;
      break;
    case K::up:
      k.virt = VKEY_UP;
      break;
    case K::right:
      k.virt = VKEY_RIGHT;
      break;
    case K::down:
      k.virt = VKEY_DOWN;
      break;
    case K::page_up:
      k.virt = VKEY_PAGEUP;
      break;
    case K::page_down:
      k.virt = VKEY_PAGEDOWN;
      break;
    case K::home:
      k.virt = VKEY_HOME;
      break;
    case K::end:
      k.virt = VKEY_END;
      break;
    case K::insert:
      k.virt = VKEY_INSERT;
      break;
    case K::delete_key:
      k.virt = VKEY_DELETE;
      break;
    default:
      break;
  }
  if (e.buttons & native::modifier_shift) k.modifier |= MODIFIER_SHIFT;
  if (e.buttons & native::modifier_alt) k.modifier |= MODIFIER_ALTERNATE;
  if (e.buttons & native::modifier_control) k.modifier |= MODIFIER_CONTROL;
  return k;
}

// A rectangle of logical units grown to whole device pixels.
CRect to_pixels(const CRect& r, double zoom) {
  return {std::floor(r.left * zoom), std::floor(r.top * zoom), std::ceil(r.right * zoom), std::ceil(r.bottom * zoom)};
}

constexpr double tooltip_font_size = 11;

// The frames open in native windows, for the dialogs opened over those windows.
std::mutex& open_frames_mutex() {
  static std::mutex m;
  return m;
}

std::map<void*, CFrame*>& open_frames() {
  static std::map<void*, CFrame*> frames;
  return frames;
}

}  // namespace

// The look is copied while the lock is held, so the caller keeps no reference into a frame that
// may close later.
DialogLook dialogLookFor(void* window) {
  DialogLook look;
  std::lock_guard lock(open_frames_mutex());
  if (const auto it = open_frames().find(window); window && it != open_frames().end()) {
    look.zoom = it->second->getZoom();
    look.theme = it->second->getDialogTheme();
  }
  return look;
}

// With frame_ and attached_ set here, the tree has a root before a window is opened, so it can
// also be rendered without one.
CFrame::CFrame(const CRect& size, VSTGUIEditorInterface*) : CViewContainer(size) {
  // The frame is the root of its own tree.
  frame_ = this;
  attached_ = true;
}

CFrame::~CFrame() {
  close();
  removeAll();
}

// Fails without changing the frame when it is already open, the window is not live or the image
// cannot be made. The backing image takes the window's client size in physical pixels, whatever
// the zoom.
bool CFrame::open(void* parent, PlatformType, IPlatformFrameConfig*) {
  if (handle_ || !parent) return false;
  native::window_layer& layer = native::get_window_layer();
  int32_t w = 0, h = 0;
  if (!layer.is_live(parent) || !layer.client_size(parent, w, h)) return false;
  cairo_surface_t* backing = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(backing) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(backing);
    return false;
  }
  backing_ = backing;
  handle_ = parent;
  {
    std::lock_guard lock(open_frames_mutex());
    open_frames()[parent] = this;
  }
  // Installed last, when handle and backing are ready for events. The lambda holds a bare pointer
  // to this frame, so close must remove the sink before the frame goes away.
  layer.set_sink(parent, [this](const native::window_event& e) { handleEvent(e); });
  invalidRect(getViewSize());
  return true;
}

void CFrame::close() {
  if (handle_) {
    {
      std::lock_guard lock(open_frames_mutex());
      // Another frame opened on the same window would have replaced the entry, so it is erased
      // just when it still names this frame.
      if (const auto it = open_frames().find(handle_); it != open_frames().end() && it->second == this)
        open_frames().erase(it);
    }
    native::window_layer& layer = native::get_window_layer();
    layer.set_sink(handle_, nullptr);
    handle_ = nullptr;
  }
  hideTooltip();
  hover_ = nullptr;
  focus_ = nullptr;
  hooks_.clear();
  removeAll();
  // Hiding the tooltip and removing views can mark areas dirty, so the list is emptied after both.
  dirty_.clear();
  if (backing_) {
    cairo_surface_destroy(backing_);
    backing_ = nullptr;
  }
}

// The order lets areas invalidated by a timer or a newly shown tooltip be drawn in the same call.
void CFrame::idle() {
  CVSTGUITimer::fireDueTimers();
  checkTooltip();
  redraw();
}

void CFrame::invalidRect(const CRect& rect) {
  CRect r = rect;
  r.bound(getViewSize());
  if (r.isEmpty()) return;
  // Overlapping areas merge, so a busy frame keeps a short list.
  for (auto it = dirty_.begin(); it != dirty_.end();) {
    if (it->rectOverlap(r)) {
      r.unite(*it);
      it = dirty_.erase(it);
      // The united rectangle may now touch entries already passed, so the scan starts over. It
      // ends because each merge shortens the list, and the remaining entries do not overlap.
      it = dirty_.begin();
    } else {
      ++it;
    }
  }
  dirty_.push_back(r);
}

bool CFrame::setZoom(double zoom) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(zoom > 0)) return false;
  zoom_ = zoom;
  invalidRect(getViewSize());
  return true;
}

void CFrame::enableTooltips(bool state, uint32_t delayTimeMs) {
  tooltips_ = state;
  tooltipDelay_ = delayTimeMs;
  if (!state) hideTooltip();
}

// Hooks are asked in the order they were registered; null and repeated hooks are ignored. The
// frame does not own them, so a hook must be unregistered before it is destroyed, unless close has
// already cleared the list.
void CFrame::registerKeyboardHook(IKeyboardHook* hook) {
  if (hook && std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
}

void CFrame::unregisterKeyboardHook(IKeyboardHook* hook) {
  hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
}

bool CFrame::setFocusView(CView* view) {
  if (focus_.get() == view) return true;
  // The old view is held here until looseFocus returns, and focus_ already names the new view when
  // either callback runs.
  SharedPointer<CView> old = std::move(focus_);
  focus_ = SharedPointer<CView>(view);
  if (old) old->looseFocus();
  if (focus_) focus_->takeFocus();
  return true;
}

void CFrame::setupGenericOptionMenu(bool enable, GenericOptionMenuTheme theme) {
  genericMenu_ = enable;
  menuTheme_ = std::move(theme);
}

void CFrame::handleEvent(const native::window_event& e) {
  using K = native::window_event::kind;
  // At zoom 2, a window position of 300, 100 becomes 150, 50 in frame units.
  CPoint where(e.x / zoom_, e.y / zoom_);
  const CButtonState buttons = to_buttons(e.buttons);
  switch (e.type) {
    case K::expose:
      invalidRect(CRect(e.x / zoom_, e.y / zoom_, (e.x + e.width) / zoom_, (e.y + e.height) / zoom_));
      break;
    case K::mouse_down:
      onMouseDown(where, buttons);
      break;
    case K::mouse_up:
      onMouseUp(where, buttons);
      break;
    case K::mouse_move:
      onMouseMoved(where, buttons);
      break;
    case K::mouse_leave:
      onMouseExited(where, buttons);
      break;
    case K::wheel:
      if (e.wheel_y != 0) onWheel(where, kMouseWheelAxisY, e.wheel_y, buttons);
      if (e.wheel_x != 0) onWheel(where, kMouseWheelAxisX, e.wheel_x, buttons);
      break;
    case K::key_down: {
      VstKeyCode k = to_key(e);
      onKeyDown(k);
      break;
    }
    case K::key_up: {
      VstKeyCode k = to_key(e);
      onKeyUp(k);
      break;
    }
    case K::focus_lost:
      // A drag whose release went to another window ends here.
      if (getMouseDownView()) CViewContainer::onMouseCancel();
      break;
    case K::close:
    case K::destroyed:
      break;
  }
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons) {
  lastMouse_ = where;
  hideTooltip();
  // Disarmed before updateHover, which arms again just when the view under the mouse changes. A
  // press on the view already hovered thus keeps its tooltip away until the mouse enters another
  // view.
  tooltipArmed_ = false;
  updateHover(where, buttons);
  if (CView* v = getViewAt(where, true, true); v && v->wantsFocus()) setFocusView(v);
  return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons) {
  lastMouse_ = where;
  const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
  // Hover stands still while a view holds the mouse during a drag, so it is brought up to date
  // after the release has been dispatched.
  updateHover(where, buttons);
  return result;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  // Compared before lastMouse_ is overwritten; a move event at an unchanged position leaves a
  // shown tooltip in place.
  const bool moved = where != lastMouse_;
  lastMouse_ = where;
  if (!getMouseDownView()) {
    // Enter and exit come before the move they belong to.
    updateHover(where, buttons);
    // If updateHover switched views, it has already hidden the tooltip and this block is skipped,
    // which leaves the new view armed.
    if (moved && tooltipShown_) {
      hideTooltip();
      tooltipArmed_ = false;
    }
  }
  return CViewContainer::onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons) {
  hideTooltip();
  tooltipArmed_ = false;
  // Taking the pointer out of hover_ first means the frame reports no hovered view during the
  // callback, while old keeps the view alive.
  if (SharedPointer<CView> old = std::move(hover_)) {
    CPoint p = where;
    old->frameToLocal(p);
    old->onMouseExited(p, buttons);
  }
  return kMouseEventHandled;
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const CButtonState& buttons) {
  hideTooltip();
  tooltipArmed_ = false;
  return CViewContainer::onWheel(where, axis, distance, buttons);
}

int32_t CFrame::onKeyDown(VstKeyCode& key) {
  // Iterates over a copy, so a hook may register or unregister hooks from its callback; the change
  // counts from the next key.
  auto hooks = hooks_;
  for (IKeyboardHook* h : hooks)
    if (h->onKeyDown(key, this) == 1) return 1;
  // The frame itself can be the focus view; without this check it would call its own onKeyDown
  // without end.
  if (SharedPointer<CView> f = focus_; f && f.get() != this && f->onKeyDown(key) == 1) return 1;
  return -1;
}

int32_t CFrame::onKeyUp(VstKeyCode& key) {
  auto hooks = hooks_;
  for (IKeyboardHook* h : hooks)
    if (h->onKeyUp(key, this) == 1) return 1;
  if (SharedPointer<CView> f = focus_; f && f.get() != this && f->onKeyUp(key) == 1) return 1;
  return -1;
}

// Both members hold references, so they are dropped here to release the view. No exit or focus
// callback is sent.
void CFrame::onViewRemoved(CView* view) {
  if (hover_.get() == view) hover_ = nullptr;
  if (focus_.get() == view) focus_ = nullptr;
}

void CFrame::updateHover(const CPoint& where, const CButtonState& buttons) {
  CView* v = getViewAt(where, true, true);
  if (v == hover_.get()) return;
  // hover_ is switched before the callbacks, so getMouseOverView gives the new view even during
  // the old one's exit. Exit comes before enter, and each gets its own copy of the point in local
  // coordinates.
  SharedPointer<CView> old = std::move(hover_);
  hover_ = SharedPointer<CView>(v);
  if (old) {
    CPoint p = where;
    old->frameToLocal(p);
    old->onMouseExited(p, buttons);
  }
  if (hover_) {
    CPoint p = where;
    hover_->frameToLocal(p);
    hover_->onMouseEntered(p, buttons);
  }
  hideTooltip();
  // The delay starts again with each change of view, and leaving for no view disarms the tooltip.
  tooltipArmed_ = hover_ != nullptr;
  hoverSince_ = clock::now();
}

void CFrame::hideTooltip() {
  if (!tooltipShown_) return;
  tooltipShown_ = false;
  invalidRect(tooltipDrawn_);
}

void CFrame::checkTooltip() {
  if (!tooltips_ || !tooltipArmed_ || tooltipShown_ || !hover_) return;
  if (clock::now() - hoverSince_ < std::chrono::milliseconds(tooltipDelay_)) return;
  // Disarmed before the text is looked up, so a view without one is not asked again on every idle.
  tooltipArmed_ = false;
  std::string text;
  // The nearest parent with a text supplies it when the hovered view has none.
  for (CView* v = hover_.get(); v && text.empty(); v = v->getParentView()) text = v->getTooltipText();
  if (text.empty()) return;
  tooltipText_ = text;
  tooltipAt_ = lastMouse_;
  tooltipShown_ = true;
  // No drawing is under way here, so a one-pixel image serves merely to provide a context for
  // measuring the text.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  CDrawContext measure(cr, CRect(0, 0, 1, 1), 1.0);
  tooltipDrawn_ = tooltipRect(&measure);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  invalidRect(tooltipDrawn_);
}

CRect CFrame::tooltipRect(CDrawContext* context) const {
  context->setFont(makeOwned<CFontDesc>("Arial", tooltip_font_size));
  const double w = context->getStringWidth(tooltipText_) + 10, h = tooltip_font_size + 10;
  // The height is 11 + 10 = 21, so with the mouse at y 100 the box spans 120 to 141. If the frame
  // ends at 130, it moves to 75 to 96, 4 units above the mouse.
  CRect r(tooltipAt_.x, tooltipAt_.y + 20, tooltipAt_.x + w, tooltipAt_.y + 20 + h);
  const CRect& f = getViewSize();
  if (r.right > f.right) r.offset(f.right - r.right, 0);
  if (r.bottom > f.bottom) r.offset(0, tooltipAt_.y - 4 - h - r.top);
  // The left and top edges are corrected last, so a box larger than the frame keeps the start of
  // its text visible.
  if (r.left < f.left) r.offset(f.left - r.left, 0);
  if (r.top < f.top) r.offset(0, f.top - r.top);
  return r;
}

void CFrame::drawInto(CDrawContext* context, const CRect& updateRect) {
  context->saveGlobalState();
  context->setClipRect(updateRect);
  // The backing image keeps its earlier pixels, so the area is cleared before views with
  // transparency are drawn over it.
  context->clearRect(updateRect);
  CViewContainer::drawRect(context, updateRect);
  // Drawn after the views so that it lies on top of them.
  if (tooltipShown_ && tooltipDrawn_.rectOverlap(updateRect)) {
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(CColor(255, 255, 225, 255));
    context->setFrameColor(CColor(80, 80, 80, 255));
    context->setLineWidth(1);
    context->drawRect(tooltipDrawn_, kDrawFilledAndStroked);
    context->setFont(makeOwned<CFontDesc>("Arial", tooltip_font_size));
    context->setFontColor(kBlackCColor);
    context->drawString(tooltipText_, tooltipDrawn_, kCenterText, true);
  }
  context->restoreGlobalState();
}

void CFrame::redraw() {
  if (dirty_.empty()) return;
  std::vector<CRect> areas;
  // The list is taken over before drawing, so areas invalidated while views draw wait for the next
  // idle. Without a live window the taken areas are dropped.
  areas.swap(dirty_);
  native::window_layer& layer = native::get_window_layer();
  if (!handle_ || !backing_ || !layer.is_live(handle_)) return;
  const int32_t bw = cairo_image_surface_get_width(backing_), bh = cairo_image_surface_get_height(backing_);
  for (const CRect& area : areas) {
    // Rounded outwards so that edges on part of a pixel are repainted: at zoom 1.5, a span of 1 to
    // 3 becomes 1.5 to 4.5 and then pixels 1 to 5.
    CRect px = to_pixels(area, zoom_);
    px.bound(CRect(0, 0, bw, bh));
    if (px.isEmpty()) continue;
    cairo_t* cr = cairo_create(backing_);
    cairo_rectangle(cr, px.left, px.top, px.getWidth(), px.getHeight());
    cairo_clip(cr);
    cairo_scale(cr, zoom_, zoom_);
    {
      CDrawContext context(cr, getViewSize(), zoom_);
      // The update area is converted back from the rounded pixels, so the views cover the full
      // clip and not just the area first marked dirty.
      drawInto(&context, CRect(px.left / zoom_, px.top / zoom_, px.right / zoom_, px.bottom / zoom_));
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the image's memory is read directly.
    cairo_surface_flush(backing_);
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(backing_));
    // The stride is in bytes and a pixel takes 4, so the division gives the row length in pixels.
    layer.present(handle_, pixels, cairo_image_surface_get_stride(backing_) / 4, static_cast<int32_t>(px.left),
                  static_cast<int32_t>(px.top), static_cast<int32_t>(px.getWidth()),
                  static_cast<int32_t>(px.getHeight()));
  }
}

// Uses its own offscreen context, so it needs no open window and leaves the dirty list alone. A
// tooltip on show is included.
SharedPointer<CBitmap> CFrame::renderToBitmap() {
  auto context = COffscreenContext::create(this, getWidth(), getHeight(), zoom_);
  if (!context) return nullptr;
  context->beginDraw();
  drawInto(context, getViewSize());
  context->endDraw();
  return SharedPointer<CBitmap>(context->getBitmap());
}

SharedPointer<CBitmap> renderView(CView* view, double scaleFactor) {
  if (!view) return nullptr;
  const CRect& r = view->getViewSize();
  auto context = COffscreenContext::create(view->getFrame(), r.getWidth(), r.getHeight(), scaleFactor);
  if (!context) return nullptr;
  context->beginDraw();
  // Moves the view's corner to the bitmap's origin: a view at 30, 40 is drawn from 0, 0.
  context->translate(-r.left, -r.top);
  view->drawRect(context, r);
  context->endDraw();
  return SharedPointer<CBitmap>(context->getBitmap());
}

}  // namespace lx1::kit
