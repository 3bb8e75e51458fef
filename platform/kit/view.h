#pragma once
// The view: a rectangle in its parent's coordinates that draws itself and answers the mouse
// and the keyboard. Views carry attributes by four-character identifier (the tooltip is one).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit/base.h"
#include "kit/bitmap.h"
#include "kit/draw_context.h"
#include "kit/geometry.h"

namespace lx1::kit {

class CFrame;
class CViewContainer;

using CViewAttributeID = uint32_t;
// 'cvtt': the tooltip text, stored with its terminating zero byte.
inline constexpr CViewAttributeID kCViewTooltipAttribute = 0x63767474;

class CView : public CBaseObject {
 public:
  explicit CView(const CRect& size);
  // A copy (newCopy) starts outside any view tree: no parent, no frame, not attached.
  CView(const CView& other);
  CView& operator=(const CView&) = delete;
  ~CView() override;

  // Idle calls per second that the kit's periodic work (timers of controls) is paced by.
  static int32_t idleRate;

  // Drawing.
  virtual void draw(CDrawContext* context);  // the background bitmap over the view
  virtual void drawRect(CDrawContext* context, const CRect& updateRect);
  virtual void setDirty(bool state = true);
  bool isDirty() const { return dirty_; }
  virtual void invalid() { invalidRect(viewSize_); }
  virtual void invalidRect(const CRect& rect);  // rect in the parent's coordinates

  // Mouse: points are in the parent's coordinates, like the view size.
  virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseCancel();
  virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
  // distance > 0 is up (or right); false lets the enclosing view have it.
  virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons);
  virtual bool hitTest(const CPoint& where, const CButtonState& buttons = CButtonState());

  // Keys reach the focus view; answer 1 when handled, -1 when not.
  virtual int32_t onKeyDown(VstKeyCode& key);
  virtual int32_t onKeyUp(VstKeyCode& key);
  virtual void takeFocus() {}
  virtual void looseFocus() {}
  void setWantsFocus(bool state) { wantsFocus_ = state; }
  bool wantsFocus() const { return wantsFocus_; }

  // Geometry.
  const CRect& getViewSize() const { return viewSize_; }
  virtual void setViewSize(const CRect& rect, bool invalid = true);
  CCoord getWidth() const { return viewSize_.getWidth(); }
  CCoord getHeight() const { return viewSize_.getHeight(); }
  const CRect& getMouseableArea() const { return mouseableArea_; }
  virtual void setMouseableArea(const CRect& rect) { mouseableArea_ = rect; }
  CPoint& localToFrame(CPoint& p) const;  // from this view's parent coordinates
  CPoint& frameToLocal(CPoint& p) const;
  CRect translateToFrame(const CRect& r) const;

  // State.
  virtual void setVisible(bool state);
  bool isVisible() const { return visible_ && alpha_ > 0.f; }
  void setAlphaValue(float a);
  float getAlphaValue() const { return alpha_; }
  virtual void setMouseEnabled(bool state) { mouseEnabled_ = state; }
  bool getMouseEnabled() const { return mouseEnabled_; }

  virtual void setBackground(CBitmap* bitmap);
  CBitmap* getBackground() const { return background_.get(); }

  // Attributes: copies of bytes under an identifier.
  bool setAttribute(CViewAttributeID id, uint32_t size, const void* data);
  bool getAttributeSize(CViewAttributeID id, uint32_t& size) const;
  bool getAttribute(CViewAttributeID id, uint32_t size, void* out, uint32_t& outSize) const;
  bool removeAttribute(CViewAttributeID id);
  void setTooltipText(const std::string& text);  // stored with its zero byte
  std::string getTooltipText() const;

  // The tree.
  virtual bool attached(CView* parent);
  virtual bool removed(CView* parent);
  bool isAttached() const { return attached_; }
  CView* getParentView() const { return parent_; }
  CFrame* getFrame() const { return frame_; }
  virtual CViewContainer* asViewContainer() { return nullptr; }

  // A copy of the view; the kit classes that can be copied answer one.
  virtual CView* newCopy() const { return nullptr; }

 protected:
  CRect viewSize_;
  CRect mouseableArea_;

 private:
  friend class CViewContainer;
  friend class CFrame;
  CView* parent_ = nullptr;
  CFrame* frame_ = nullptr;
  bool attached_ = false;
  bool dirty_ = false;
  bool visible_ = true;
  bool mouseEnabled_ = true;
  bool wantsFocus_ = false;
  float alpha_ = 1.f;
  SharedPointer<CBitmap> background_;
  std::map<CViewAttributeID, std::vector<uint8_t>> attributes_;
};

}  // namespace lx1::kit
