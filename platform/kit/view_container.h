#pragma once
// A view holding child views, each owned through a shared pointer. Children draw in add order
// (the last added on top) and the mouse finds them the other way round.
#include <vector>

#include "kit/view.h"

namespace lx1::kit {

class CViewContainer : public CView {
 public:
  explicit CViewContainer(const CRect& size);
  ~CViewContainer() override;

  virtual bool addView(const SharedPointer<CView>& view);
  virtual bool addView(const SharedPointer<CView>& view, CView* before);
  virtual bool removeView(CView* view);
  virtual bool removeAll();
  bool isChild(CView* view) const;
  int32_t getNbViews() const { return static_cast<int32_t>(children_.size()); }
  CView* getView(int32_t index) const;
  const std::vector<SharedPointer<CView>>& getChildren() const { return children_; }
  // The topmost child under where (in this container's parent coordinates); deep goes down
  // through containers to the innermost view. Invisible views never answer; with mouseEnabled
  // only views that take the mouse do.
  CView* getViewAt(const CPoint& where, bool deep = false, bool mouseEnabledOnly = false) const;

  void setBackgroundColor(const CColor& c);
  CColor getBackgroundColor() const { return backgroundColor_; }

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
  void invalid() override;
  void invalidRect(const CRect& rect) override;  // rect in this container's coordinates

  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseCancel() override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;
  bool hitTest(const CPoint& where, const CButtonState& buttons = CButtonState()) override;

  bool attached(CView* parent) override;
  bool removed(CView* parent) override;
  CViewContainer* asViewContainer() override { return this; }

  CView* getMouseDownView() const { return mouseDownView_.get(); }

 protected:
  // Hooks for containers that lay their children out (called while attached).
  virtual void onChildrenChanged() {}

 private:
  std::vector<SharedPointer<CView>> children_;
  SharedPointer<CView> mouseDownView_;
  CColor backgroundColor_ = kTransparentCColor;
};

}  // namespace lx1::kit
