#pragma once
// A bitmap drawn in nine parts: the four corners unscaled, the edges tiled along their
// length and the centre tiled both ways, so a small image frames a rectangle of any size.
#include "kit/bitmap.h"

namespace lx1::kit {

struct CNinePartTiledDescription {
  CCoord left = 0, top = 0, right = 0, bottom = 0;  // the part offsets, logical units
  CNinePartTiledDescription() = default;
  CNinePartTiledDescription(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
};

class CNinePartTiledBitmap : public CBitmap {
 public:
  CNinePartTiledBitmap(const CResourceDescription& desc, const CNinePartTiledDescription& offsets);
  // Takes the pixels of another bitmap.
  CNinePartTiledBitmap(CBitmap* source, const CNinePartTiledDescription& offsets);

  const CNinePartTiledDescription& getPartOffsets() const { return offsets_; }
  void setPartOffsets(const CNinePartTiledDescription& offsets) { offsets_ = offsets; }

  // Tiles into rect; offset and alpha as for any bitmap (the offset shifts the whole image).
  void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0), float alpha = 1.f) override;

 private:
  CNinePartTiledDescription offsets_;
};

}  // namespace lx1::kit
