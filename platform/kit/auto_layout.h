#pragma once
// A container that places its children itself: layoutViews runs whenever the container is
// attached, is resized while attached, or gains or loses a child while attached.
#include "kit/view_container.h"

namespace lx1::kit {

class CAutoLayoutContainerView : public CViewContainer {
 public:
  explicit CAutoLayoutContainerView(const CRect& size) : CViewContainer(size) {}

  virtual void layoutViews() = 0;

  void setViewSize(const CRect& rect, bool invalid = true) override;

 protected:
  void onChildrenChanged() override;

 private:
  bool laying_ = false;  // a layout that adds or resizes views does not start another one
};

}  // namespace lx1::kit
