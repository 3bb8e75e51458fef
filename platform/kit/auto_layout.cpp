/*
 * Reruns the layout after a resize or child change, with a flag that swallows notifications raised
 * by the layout itself.
 */
#include "kit/auto_layout.h"

namespace lx1::kit {

void CAutoLayoutContainerView::setViewSize(const CRect& rect, bool invalid) {
  CViewContainer::setViewSize(rect, invalid);
  if (isAttached()) onChildrenChanged();
}

void CAutoLayoutContainerView::onChildrenChanged() {
  if (laying_) return;
  laying_ = true;
  layoutViews();
  laying_ = false;
}

}  // namespace lx1::kit
