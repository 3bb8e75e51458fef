#pragma once
// A scroll view: a window onto a larger container of views, moved by scrollbars and the
// mouse wheel. Its views (addView, getView) live in an inner container; the scrollbars sit
// at the bottom and the right edge and show only while the container exceeds the view.
#include <cstdint>
#include <map>

#include "kit/control.h"
#include "kit/view_container.h"

namespace lx1::kit {

class CScrollbar : public CControl {
 public:
  enum ScrollbarDirection { kHorizontal = 0, kVertical };

  CScrollbar(const CRect& size, IControlListener* listener, int32_t tag, ScrollbarDirection direction,
             const CRect& scrollSize);

  ScrollbarDirection getDirection() const { return direction_; }
  // The size of what is scrolled; the scroller's share of the bar is the bar's own length
  // against it.
  virtual void setScrollSize(const CRect& size);
  const CRect& getScrollSize() const { return scrollSize_; }

  void setFrameColor(const CColor& c) {
    frameColor_ = c;
    setDirty();
  }
  CColor getFrameColor() const { return frameColor_; }
  void setBackgroundColor(const CColor& c) {
    backgroundColor_ = c;
    setDirty();
  }
  CColor getBackgroundColor() const { return backgroundColor_; }
  void setScrollerColor(const CColor& c) {
    scrollerColor_ = c;
    setDirty();
  }
  CColor getScrollerColor() const { return scrollerColor_; }

  // The value (0..1, the scrolled fraction). The listener hears of every change, also one
  // set by code, so the scrolled views always follow their scrollbar.
  void setValue(float value) override;
  // Something about the bar's look changed (shown again after hiding); it redraws.
  virtual void onVisualChange();

  CRect getScrollerRect() const;
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  // A notch scrolls the wheel increment times the scroll size (a tenth of it with Shift).
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;
  CView* newCopy() const override { return new CScrollbar(*this); }

 private:
  CCoord length() const;
  CCoord scrollerLength() const;

  ScrollbarDirection direction_;
  CRect scrollSize_;
  CColor frameColor_ = kBlackCColor;
  CColor backgroundColor_ = kWhiteCColor;
  CColor scrollerColor_ = kGreyCColor;
  bool dragging_ = false;
  CPoint dragStart_;
  float dragStartValue_ = 0.f;
};

// The inner container of a scroll view; its views move against the scroll offset.
class CScrollContainer : public CViewContainer {
 public:
  explicit CScrollContainer(const CRect& size) : CViewContainer(size) {}
  const CPoint& getScrollOffset() const { return offset_; }
  // Places every view at its unscrolled place less the offset (positive: scrolled right or
  // down). Each place is set from the offset, never by adding up the steps, so a view keeps
  // its exact size however often it scrolls.
  void setScrollOffset(const CPoint& offset);
  // Takes offset as the current one without moving anything.
  void adoptScrollOffset(const CPoint& offset) { offset_ = offset; }

 private:
  struct placement {
    CRect unscrolled;  // the view's place at offset (0, 0)
    CRect placed;      // where it was put last; a view moved since gets a new unscrolled place
  };
  CPoint offset_;
  std::map<const CView*, placement> places_;
};

class CScrollView : public CViewContainer, public IControlListener {
 public:
  enum Style : int32_t {
    kHorizontalScrollbar = 1 << 0,
    kVerticalScrollbar = 1 << 1,
    kDontDrawFrame = 1 << 2,
    kAutoHideScrollbars = 1 << 6,
  };

  CScrollView(const CRect& size, const CRect& containerSize, int32_t style, CCoord scrollbarWidth = 16,
              CBitmap* background = nullptr);
  CScrollView(const CScrollView& other);
  ~CScrollView() override;

  int32_t getStyle() const { return style_; }
  CCoord getScrollbarWidth() const { return scrollbarWidth_; }
  void setScrollbarWidth(CCoord width);
  CScrollbar* getHorizontalScrollbar() const { return hsb_; }
  CScrollbar* getVerticalScrollbar() const { return vsb_; }
  CScrollContainer* getScrollContainer() const { return sc_; }

  // The size of what is scrolled; the scroll positions (the scrollbars' values) are kept.
  virtual void setContainerSize(const CRect& size, bool keepVisibleArea = false);
  const CRect& getContainerSize() const { return containerSize_; }
  // The visible part, in this view's own coordinates (the view less shown scrollbars).
  CRect getVisibleSize() const;
  // A content view changed its size or place: the container takes its size, the scrollbars
  // their ranges, and the view is placed again at the scrollbars' positions.
  void contentViewSizeChanged(CView* view);

  // The views scrolled: they live in the inner container.
  bool addView(const SharedPointer<CView>& view) override { return addView(view, nullptr); }
  bool addView(const SharedPointer<CView>& view, CView* before) override;
  bool removeView(CView* view) override;
  bool removeAll() override;
  int32_t getNbViews() const;
  CView* getView(int32_t index) const;

  void setViewSize(const CRect& rect, bool invalid = true) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  // The views get the wheel first; then the vertical (or horizontal) scrollbar scrolls.
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;

  // From the scrollbars.
  void valueChanged(CControl* control) override;

  CView* newCopy() const override { return new CScrollView(*this); }

 private:
  void build();
  void layout();

  CRect containerSize_;
  int32_t style_;
  CCoord scrollbarWidth_;
  CScrollContainer* sc_ = nullptr;
  CScrollbar* hsb_ = nullptr;
  CScrollbar* vsb_ = nullptr;
  bool inLayout_ = false;
};

}  // namespace lx1::kit
