#pragma once
// Stands for a nine-part tiled bitmap and draws a pre-rendered copy of it for each size it
// was prepared for, so panel backgrounds repaint with one blit.
#include <map>
#include <utility>

#include "kit/frame.h"
#include "kit/nine_part_bitmap.h"

namespace lx1 {

class CCachedNinePartTiledBitmap : public kit::CBitmap {
 public:
  // Takes over source (the caller's reference becomes empty).
  static kit::SharedPointer<CCachedNinePartTiledBitmap> create(kit::SharedPointer<kit::CNinePartTiledBitmap>& source);
  ~CCachedNinePartTiledBitmap() override;

  // Renders the source at width x height once; later calls for that size do nothing.
  void prepare(kit::CFrame* frame, kit::CCoord width, kit::CCoord height);
  // Blits the copy prepared for the rect's size; a size never prepared shows a magenta
  // outline.
  void draw(kit::CDrawContext* context, const kit::CRect& rect, const kit::CPoint& offset = kit::CPoint(0, 0),
            float alpha = 1.f) override;

  size_t cached_sizes() const { return cache.size(); }
  kit::CBitmap* cached(kit::CCoord width, kit::CCoord height) const;

 private:
  CCachedNinePartTiledBitmap() = default;
  struct size_order {
    bool operator()(const kit::CPoint& a, const kit::CPoint& b) const { return a.x < b.x || (a.x == b.x && a.y < b.y); }
  };
  std::map<kit::CPoint, kit::SharedPointer<kit::CBitmap>, size_order> cache;
  kit::SharedPointer<kit::CNinePartTiledBitmap> source;
};

}  // namespace lx1
