#pragma once
// The scroll view around the image preview: it zooms its content (mouse wheel, Control with
// plus, minus and zero) and pans it with the left mouse button.
#include <cstdint>

#include "kit/frame.h"
#include "kit/scroll_view.h"

namespace lx1 {

// What the zooming scroll view asks of its content: the content's own size in pixels.
class CLXScrollViewContentView {
 public:
  virtual ~CLXScrollViewContentView() = default;
  // (0, 0, width, height) of the content.
  virtual void getContentSize(kit::CRect& size) = 0;
};

// The largest scale at which content of w x h fits an area of W x H.
double fit_scale(double w, double h, double W, double H);

class CLXScrollView : public kit::CScrollView, public kit::IKeyboardHook {
 public:
  static constexpr double kMinZoom = 0.1;
  static constexpr double kMaxZoom = 10.0;
  static constexpr double kFitFactor = 0.91;

  CLXScrollView(const kit::CRect& size, const kit::CRect& containerSize, int32_t style, kit::CCoord scrollbarWidth,
                kit::CBitmap* background);
  CLXScrollView(const CLXScrollView& other);

  kit::CMouseEventResult onMouseDown(kit::CPoint& where, const kit::CButtonState& buttons) override;
  kit::CMouseEventResult onMouseMoved(kit::CPoint& where, const kit::CButtonState& buttons) override;
  // Zooms about the point under the mouse; always consumed. Before the first image has been
  // fitted the wheel changes nothing.
  bool onWheel(const kit::CPoint& where, const kit::CMouseWheelAxis& axis, const float& distance,
               const kit::CButtonState& buttons) override;
  bool attached(kit::CView* parent) override;
  bool removed(kit::CView* parent) override;
  kit::CView* newCopy() const override { return new CLXScrollView(*this); }

  using kit::CScrollView::onKeyDown;
  using kit::CScrollView::onKeyUp;
  int32_t onKeyDown(const kit::VstKeyCode& key, kit::CFrame* frame) override;
  int32_t onKeyUp(const kit::VstKeyCode& key, kit::CFrame* frame) override;

  // Sizes and places the content for the current zoom, keeping the scroll positions as
  // fractions of the scrollable range and centring content smaller than the view.
  void setZoom();
  // Content pixels x zoom = logical units; 0 until the first image was fitted.
  double getZoom() const { return zoom_; }
  void setZoomFactor(double zoom) { zoom_ = zoom; }

 private:
  CLXScrollViewContentView* contentView() const;
  // An image was fitted: there is content of some size and a zoom for it.
  bool hasFittedContent() const;
  // Scrolls so that content pixel (ux, uy) lies under where (in the parent's coordinates);
  // where the scroll range cannot place it there, the content moves there itself.
  void keepUnderMouse(const kit::CPoint& where, double ux, double uy);
  // Device pixels per logical unit (the frame's zoom).
  double pixelsPerUnit() const;
  // Where the content's coordinates start, in the frame.
  kit::CPoint contentOrigin() const;
  // A place at (relative to origin) moved onto the nearest whole device pixel.
  double snapToPixels(double at, double origin) const;

  double zoom_ = 0;
  float keptH_ = 0.5f;
  float keptV_ = 0.5f;
  float dragStartH_ = 0.f;
  float dragStartV_ = 0.f;
  kit::CPoint dragStart_;
  bool panning_ = false;  // the current press began a pan (not on a scrollbar)
};

}  // namespace lx1
