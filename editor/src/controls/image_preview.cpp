#include "editor/controls/image_preview.h"

#include <cmath>
#include <cstring>

#include "kit/bitmap.h"

namespace lx1 {

using namespace kit;

namespace {

// A channel as a byte: truncated toward zero; values outside the byte's range (floats out of
// 0..1, 15-bit values above white) are held at its ends instead of wrapping round.
uint8_t to_byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

// One pixel as a, r, g, b bytes. The rgba types are read by their own layout.
void read_pixel(const uint8_t* p, int32_t type, uint8_t out[4]) {
  switch (type) {
    case argb8:
      std::memcpy(out, p, 4);
      break;
    case rgba8:
      out[0] = p[3], out[1] = p[0], out[2] = p[1], out[3] = p[2];
      break;
    case argb16:
    case argb15:
    case rgba16: {
      uint16_t c[4];
      std::memcpy(c, p, sizeof c);
      const double f = type == argb15 ? 0.007781982421875 : 0.00390625;
      static constexpr int argb_at[4] = {0, 1, 2, 3}, rgba_at[4] = {3, 0, 1, 2};
      const int* at = type == rgba16 ? rgba_at : argb_at;
      for (int i = 0; i < 4; ++i) out[i] = to_byte(c[at[i]] * f);
      break;
    }
    default: {
      float c[4];
      std::memcpy(c, p, sizeof c);
      static constexpr int argb_at[4] = {0, 1, 2, 3}, rgba_at[4] = {3, 0, 1, 2};
      const int* at = type == rgba32f ? rgba_at : argb_at;
      for (int i = 0; i < 4; ++i) out[i] = to_byte(static_cast<double>(c[at[i]]) * 255);
      break;
    }
  }
}

}  // namespace

bool fill_bitmap_from_image(CBitmap& bitmap, const image& source) {
  auto access = CBitmapPixelAccess::create(&bitmap, true);
  if (!access) return false;
  if (source.empty()) return true;
  const auto format = access->getPixelFormat();
  int order[4];  // where a, r, g, b go in the destination's four bytes
  switch (format) {
    case CBitmapPixelAccess::kARGB:
      order[0] = 0, order[1] = 1, order[2] = 2, order[3] = 3;
      break;
    case CBitmapPixelAccess::kRGBA:
      order[0] = 3, order[1] = 0, order[2] = 1, order[3] = 2;
      break;
    case CBitmapPixelAccess::kABGR:
      order[0] = 0, order[1] = 3, order[2] = 2, order[3] = 1;
      break;
    case CBitmapPixelAccess::kBGRA:
      order[0] = 3, order[1] = 2, order[2] = 1, order[3] = 0;
      break;
    default:
      return true;
  }
  const uint64_t width = std::min<uint64_t>(source.width, access->getBitmapWidth());
  const uint64_t height = std::min<uint64_t>(source.height, access->getBitmapHeight());
  const uint64_t step = bytes_per_pixel(source.pixel_type);
  // A type that names no layout, or rows shorter than their pixels, show nothing rather
  // than reading past the buffer.
  if (step == 0 || source.row_bytes < width * step) return true;
  uint8_t* dest_row = access->getAddress();
  for (uint64_t r = 0; r < height; ++r, dest_row += access->getBytesPerRow()) {
    const uint8_t* src = source.row(r);  // the logical row: bottom-up images come out upright
    if (!src) break;
    uint8_t* d = dest_row;
    for (uint64_t x = 0; x < width; ++x, src += step, d += 4) {
      uint8_t argb[4];
      read_pixel(src, source.pixel_type, argb);
      for (int i = 0; i < 4; ++i) d[order[i]] = argb[i];
    }
  }
  return true;
}

void fit_bitmap_scale(CBitmap& bitmap, double width, double height) {
  const auto& platform = bitmap.getPlatformBitmap();
  if (!platform) return;
  const CPoint pixels = platform->getSize();
  const double s = fit_scale(pixels.x, pixels.y, width, height);
  if (s > 0 && std::isfinite(s)) platform->setScaleFactor(1 / s);
}

}  // namespace lx1
