#include "editor/controls/nine_part_bitmap.h"

#include <cmath>

#include "kit/draw_context.h"

namespace lx1 {

kit::SharedPointer<CCachedNinePartTiledBitmap> CCachedNinePartTiledBitmap::create(
    kit::SharedPointer<kit::CNinePartTiledBitmap>& source) {
  auto made = kit::owned(new CCachedNinePartTiledBitmap());
  made->source = std::move(source);
  return made;
}

CCachedNinePartTiledBitmap::~CCachedNinePartTiledBitmap() {
  source = nullptr;
  cache.clear();
}

namespace {
// Sizes that differ by less than this are one size: a rectangle moved around (scrolled,
// zoomed) reads its width and height back with rounding in the last digits.
constexpr kit::CCoord size_tolerance = 1e-6;
}  // namespace

kit::CBitmap* CCachedNinePartTiledBitmap::cached(kit::CCoord width, kit::CCoord height) const {
  // The candidates lie in a narrow band of widths; the heights are compared within it.
  for (auto it = cache.lower_bound(kit::CPoint(width - size_tolerance, -1e300));
       it != cache.end() && it->first.x <= width + size_tolerance; ++it)
    if (std::fabs(it->first.y - height) <= size_tolerance) return it->second.get();
  return nullptr;
}

void CCachedNinePartTiledBitmap::prepare(kit::CFrame* frame, kit::CCoord width, kit::CCoord height) {
  const kit::CPoint size(width, height);
  if (cached(width, height)) return;
  // Rendered at the frame's zoom, so that the copy lands one to one on the screen's pixels
  // (at scale 1 a zoomed frame would stretch it).
  const double zoom = frame && frame->getZoom() > 1 ? frame->getZoom() : 1.0;
  auto context = kit::COffscreenContext::create(frame, width, height, zoom);
  if (!context) return;
  context->beginDraw();
  if (source) source->draw(context, kit::CRect(0, 0, width, height), kit::CPoint(0, 0), 1.f);
  context->endDraw();
  if (kit::CBitmap* bitmap = context->getBitmap()) cache[size] = kit::SharedPointer<kit::CBitmap>(bitmap);
}

void CCachedNinePartTiledBitmap::draw(kit::CDrawContext* context, const kit::CRect& rect, const kit::CPoint& offset,
                                      float alpha) {
  if (!context) return;
  if (kit::CBitmap* bitmap = cached(rect.getWidth(), rect.getHeight())) {
    bitmap->draw(context, rect, offset, alpha);
    return;
  }
  // A size nobody prepared: a marker that shows the omission instead of tiling per frame.
  context->saveGlobalState();
  context->setFillColor(kit::CColor(255, 0, 255, 255));
  context->setFrameColor(kit::CColor(255, 0, 255, 255));
  context->setDrawMode(kit::kAntiAliasing);
  context->drawRect(rect, kit::kDrawStroked);
  context->restoreGlobalState();
}

}  // namespace lx1
