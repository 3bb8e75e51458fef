/*
 * Cuts the image into a 3 by 3 grid at the part offsets, cuts the target the same way from its
 * outer edges, and has tile() fill each target cell from the matching source cell. Corners have
 * the same size in both, so one copy fills them; the other cells repeat their part.
 */
#include "kit/nine_part_bitmap.h"

#include <algorithm>

#include "kit/draw_context.h"

namespace lx1::kit {

CNinePartTiledBitmap::CNinePartTiledBitmap(const CResourceDescription& desc, const CNinePartTiledDescription& offsets)
    : CBitmap(desc), offsets_(offsets) {}

CNinePartTiledBitmap::CNinePartTiledBitmap(CBitmap* source, const CNinePartTiledDescription& offsets)
    : offsets_(offsets) {
  if (source) setPlatformBitmap(source->getPlatformBitmap());
}

namespace {

// Fills dest with copies of the source part src (both logical units), clipped to dest.
void tile(CDrawContext* context, CBitmap* bitmap, const CRect& src, const CRect& dest, float alpha) {
  // Also keeps the loops finite: an empty source part would give a step of zero or less.
  if (src.isEmpty() || dest.isEmpty()) return;
  context->saveGlobalState();
  context->setClipRect(dest);
  for (double y = dest.top; y < dest.bottom; y += src.getHeight())
    for (double x = dest.left; x < dest.right; x += src.getWidth()) {
      const CRect to(x, y, std::min(x + src.getWidth(), dest.right), std::min(y + src.getHeight(), dest.bottom));
      context->drawBitmap(bitmap, to, src.getTopLeft(), alpha);
    }
  context->restoreGlobalState();
}

}  // namespace

void CNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) {
  if (!context || !isLoaded()) return;
  const double w = getWidth(), h = getHeight();
  // The left part is served first and the right gets what remains: width 10 with offsets 8 and 5
  // gives 8 and 2, and tile() skips the empty middle column.
  const double l = std::min(offsets_.left, w), r = std::min(offsets_.right, w - l);
  const double t = std::min(offsets_.top, h), b = std::min(offsets_.bottom, h - t);
  CRect dest = rect;
  dest.offset(-offset.x, -offset.y);
  const double xs[4] = {0, l, w - r, w};
  const double ys[4] = {0, t, h - b, h};
  // A target narrower than both corners makes the middle empty and lets the corners overlap: 0 to
  // 20 with parts of 12 gives 0, 12, 8, 20.
  const double dx[4] = {dest.left, dest.left + l, dest.right - r, dest.right};
  const double dy[4] = {dest.top, dest.top + t, dest.bottom - b, dest.bottom};
  context->saveGlobalState();
  context->setClipRect(rect);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      tile(context, this, CRect(xs[col], ys[row], xs[col + 1], ys[row + 1]),
           CRect(dx[col], dy[row], dx[col + 1], dy[row + 1]), alpha);
  context->restoreGlobalState();
}

}  // namespace lx1::kit
