#pragma once
// Sliders: a handle that travels between two ends of the view, horizontally or vertically.
// The value is placed along the travel by its normalised value; the mouse sets it by mode:
// touch (drag the handle only), relative touch (drag from anywhere, relative), free click
// (a press anywhere puts the handle there).
#include <cstdint>

#include "kit/control.h"

namespace lx1::kit {

class CSliderBase : public CControl {
 public:
  enum Style : int32_t {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 2,    // value 0 at the left end
    kRight = 1 << 3,   // value 0 at the right end
    kTop = 1 << 4,     // value 0 at the top end
    kBottom = 1 << 5,  // value 0 at the bottom end
  };
  enum Mode : int32_t { kTouchMode = 0, kRelativeTouchMode, kFreeClickMode, kUseGlobal };

  CSliderBase(const CRect& size, IControlListener* listener, int32_t tag);

  // The process-wide mode of sliders whose mode is kUseGlobal (free click unless changed).
  static void setGlobalMode(Mode mode);
  static Mode getGlobalMode();

  virtual void setSliderMode(Mode mode) { mode_ = mode; }
  Mode getSliderMode() const { return mode_; }
  Mode getEffectiveSliderMode() const { return mode_ == kUseGlobal ? getGlobalMode() : mode_; }

  // A drag with Shift held moves the value this many times more finely (10 by default).
  void setZoomFactor(float factor) { zoomFactor_ = factor > 0 ? factor : 1.f; }
  float getZoomFactor() const { return zoomFactor_; }

  virtual void setStyle(int32_t style);
  int32_t getStyle() const { return style_; }
  bool isStyleHorizontal() const { return (style_ & kHorizontal) != 0; }
  // Value 0 at the right or at the bottom end.
  bool isInverseStyle() const { return (style_ & (kRight | kBottom)) != 0; }

  virtual void setOffsetHandle(const CPoint& offset);
  CPoint getOffsetHandle() const { return offsetHandle_; }
  // Size of the handle in logical units (from the handle bitmap of CSlider).
  void setHandleSizePrivate(CCoord width, CCoord height);
  // Travel: the handle's leading edge goes from minPos (relative to the view) over range.
  void setHandleRangePrivate(CCoord minPos, CCoord range);
  CCoord getHandleMinPos() const { return minPos_; }
  CCoord getHandleRange() const { return rangeHandle_; }

  // Where the handle is drawn for a normalised value, in the view's parent coordinates;
  // it includes the handle offset.
  CRect calculateHandleRect(float normValue) const;

  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseCancel() override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;
  int32_t onKeyDown(VstKeyCode& key) override;

 protected:
  // The normalised value whose handle centre lies at where.
  float normalizedAt(const CPoint& where) const;

  int32_t style_;
  Mode mode_ = kUseGlobal;
  CPoint offsetHandle_;
  CCoord handleWidth_ = 0;
  CCoord handleHeight_ = 0;
  CCoord minPos_ = 0;
  CCoord rangeHandle_ = 0;

 private:
  float startValue_ = 0.f;  // value when the gesture began (restored on cancel)
  float grabOffset_ = 0.f;  // normalised distance of the press from the handle (touch modes)
  bool tracking_ = false;
  float zoomFactor_ = 10.f;
  // While Shift is held: the pointer's and the value's places where the fine drag began.
  bool fine_ = false;
  float fineFrom_ = 0.f;
  float fineValue_ = 0.f;
  float lastAt_ = 0.f;  // the pointer's place at the last event
};

class CSlider : public CSliderBase {
 public:
  // minPos and maxPos: the travel's ends in the coordinates of size (left and right for a
  // horizontal slider, top and bottom for a vertical one), for the handle's leading edge.
  CSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos, CBitmap* handle,
          CBitmap* background, const CPoint& offset = CPoint(0, 0), int32_t style = kLeft | kHorizontal);
  CSlider(const CSlider& other);
  ~CSlider() override;

  virtual void setHandle(CBitmap* handle);
  CBitmap* getHandle() const { return handle_.get(); }

  virtual void setFrameWidth(CCoord w) {
    frameWidth_ = w;
    setDirty();
  }
  CCoord getFrameWidth() const { return frameWidth_; }
  virtual void setFrameColor(const CColor& c) {
    frameColor_ = c;
    setDirty();
  }
  CColor getFrameColor() const { return frameColor_; }
  virtual void setBackColor(const CColor& c) {
    backColor_ = c;
    setDirty();
  }
  CColor getBackColor() const { return backColor_; }
  virtual void setValueColor(const CColor& c) {
    valueColor_ = c;
    setDirty();
  }
  CColor getValueColor() const { return valueColor_; }

  // The background, then the handle bitmap at its place.
  void draw(CDrawContext* context) override;
  CView* newCopy() const override { return new CSlider(*this); }

 protected:
  SharedPointer<CBitmap> handle_;
  CCoord frameWidth_ = 1;
  CColor frameColor_ = kGreyCColor;
  CColor backColor_ = kBlackCColor;
  CColor valueColor_ = kWhiteCColor;
};

class CHorizontalSlider : public CSlider {
 public:
  CHorizontalSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                    CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0), int32_t style = kLeft);
  CView* newCopy() const override { return new CHorizontalSlider(*this); }
};

class CVerticalSlider : public CSlider {
 public:
  CVerticalSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                  CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0), int32_t style = kBottom);
  CView* newCopy() const override { return new CVerticalSlider(*this); }
};

}  // namespace lx1::kit
