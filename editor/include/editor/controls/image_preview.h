#pragma once
// The preview of the graded image: it keeps the last image handed to the editor, turns it
// into a bitmap on the editor's idle step (through the host's colour conversion when the
// host has one) and draws that bitmap centred, scaled to fit the view.
#include <cstdint>
#include <memory>

#include "editor/controls/scroll_view.h"
#include "kit/view.h"
#include "lx1/component.h"
#include "lx1/host.h"
#include "lx1/image.h"

namespace lx1 {

// Fills a bitmap of the image's pixel size with the image's pixels, upright, one byte per
// channel. False (the bitmap left as it was) when its pixels cannot be had.
bool fill_bitmap_from_image(kit::CBitmap& bitmap, const image& source);

// Sets the bitmap's scale factor so that its pixels fit an area of width x height.
void fit_bitmap_scale(kit::CBitmap& bitmap, double width, double height);

// One preview for the editor view class EditorView.
template <typename EditorView>
class CLXImagePreview : public kit::CView, public CLXScrollViewContentView {
 public:
  CLXImagePreview(const kit::CRect& rect, std::weak_ptr<icomponent_v1> owner)
      : kit::CView(rect), owner_(std::move(owner)) {
    image_.pixel_type = -1;
  }
  // A copy shows the same bitmap but keeps no image of its own (no buffer is shared).
  CLXImagePreview(const CLXImagePreview& other) : kit::CView(other), CLXScrollViewContentView(), owner_(other.owner_) {
    image_.pixel_type = -1;
  }
  ~CLXImagePreview() override = default;

  // Keeps a copy of src; the first image fits the zoom of the enclosing scroll view.
  virtual void setImage(const image& src) {
    image_.copy_from(src);
    if (kit::CView* parent = getParentView())
      if (auto* scroll = dynamic_cast<CLXScrollView*>(parent->getParentView()); scroll && scroll->getZoom() <= 0) {
        const double s =
            fit_scale(static_cast<double>(image_.width), static_cast<double>(image_.height), getWidth(), getHeight());
        scroll->setZoomFactor(s * CLXScrollView::kFitFactor);
        scroll->setZoom();
      }
    pending_ = true;
  }

  // Turns a pending image into the displayed bitmap (once per image; a failure is not retried).
  virtual void updateBitmap() {
    if (!pending_) return;
    pending_ = false;
    auto owner = owner_.lock();
    if (!owner || image_.pixel_type == -1 || !getFrame() || !isAttached() || !isVisible()) return;
    if (auto host = owner->get_host(); host && host->can_convert_colors()) host->convert_image_colors(image_);
    kit::SharedPointer<kit::CBitmap> bitmap;
    // Sizes beyond what a bitmap can hold give a bitmap without pixels.
    constexpr uint64_t kMaxSide = 32767;
    if (image_.width <= kMaxSide && image_.height <= kMaxSide)
      bitmap =
          kit::makeOwned<kit::CBitmap>(static_cast<kit::CCoord>(image_.width), static_cast<kit::CCoord>(image_.height));
    else
      bitmap = kit::makeOwned<kit::CBitmap>();
    if (bitmap->getPlatformBitmap()) {
      fill_bitmap_from_image(*bitmap, image_);
      fit_bitmap_scale(*bitmap, getWidth(), getHeight());
    }
    setBackground(bitmap);
  }

  void draw(kit::CDrawContext* context) override {
    setDirty(false);
    kit::CBitmap* bitmap = getBackground();
    if (!bitmap) return;
    kit::CRect r(0, 0, bitmap->getWidth(), bitmap->getHeight());
    r.centerInside(getViewSize());
    bitmap->draw(context, r, kit::CPoint(0, 0), 1.f);
  }

  void setViewSize(const kit::CRect& rect, bool invalid = true) override {
    if (kit::CBitmap* bitmap = getBackground(); bitmap && bitmap->getPlatformBitmap())
      fit_bitmap_scale(*bitmap, rect.getWidth(), rect.getHeight());
    kit::CView::setViewSize(rect, invalid);
  }

  kit::CView* newCopy() const override { return new CLXImagePreview(*this); }

  void getContentSize(kit::CRect& size) override {
    size = kit::CRect(0, 0, static_cast<double>(image_.width), static_cast<double>(image_.height));
  }

  const image& getImage() const { return image_; }
  bool isImagePending() const { return pending_; }

 private:
  bool pending_ = false;
  image image_;
  std::weak_ptr<icomponent_v1> owner_;
};

}  // namespace lx1
