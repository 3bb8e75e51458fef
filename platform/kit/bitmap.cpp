// Bitmaps on cairo image surfaces; PNG resources decode from memory.
#include "kit/bitmap.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "kit/draw_context.h"

namespace lx1::kit {

namespace {

// The mutex and the loader slot are function-local statics, created on first use, so a loader can
// be installed during static initialisation. The slot may only be touched with this mutex held.
std::mutex& loader_mutex() {
  static std::mutex m;
  return m;
}
resource_loader& loader_slot() {
  static resource_loader l;
  return l;
}

// A read cursor over borrowed bytes, which must outlive the decode. at never passes bytes->size(),
// which keeps the subtraction in read_png from wrapping.
struct png_reader {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<png_reader*>(closure);
  // A short read fails whole: with 10 bytes left and 16 asked for, nothing is copied and the
  // decode ends in an error surface.
  if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void setResourceLoader(resource_loader loader) {
  std::lock_guard lock(loader_mutex());
  loader_slot() = std::move(loader);
}

bool loadResource(const std::string& name, std::vector<uint8_t>& out) {
  resource_loader l;
  {
    std::lock_guard lock(loader_mutex());
    // Only the copy is made under the lock. Calling the loader while holding it would deadlock a
    // loader that itself loads or installs something, since std::mutex is not recursive.
    l = loader_slot();
  }
  out.clear();
  return l && l(name, out);
}

CPlatformBitmap::CPlatformBitmap(int32_t width, int32_t height) {
  // On either early return the members keep their defaults, a null surface and 0 x 0, which
  // valid() reports as false.
  if (width <= 0 || height <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through an error surface, not a null pointer, so the status decides and
  // the error object is still released.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  surface_ = s;
  width_ = width;
  height_ = height;
}

// Takes over the caller's reference without adding one; the destructor releases it.
CPlatformBitmap::CPlatformBitmap(_cairo_surface* adopted) : surface_(adopted) {
  width_ = cairo_image_surface_get_width(adopted);
  height_ = cairo_image_surface_get_height(adopted);
}

CPlatformBitmap::~CPlatformBitmap() {
  if (surface_) cairo_surface_destroy(surface_);
}

std::shared_ptr<CPlatformBitmap> CPlatformBitmap::createFromPNG(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 8) return nullptr;
  png_reader reader{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(&read_png, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Drawing needs premultiplied ARGB; PNGs without alpha decode as RGB24.
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = argb;
  }
  return std::shared_ptr<CPlatformBitmap>(new CPlatformBitmap(s));
}

bool CPlatformBitmap::savePNG(const std::string& path) const {
  return surface_ && cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

CBitmap::CBitmap(const CResourceDescription& desc) {
  std::vector<uint8_t> bytes;
  // A missing resource and bytes that do not decode end the same way: platform_ stays null and the
  // size reads 0 x 0.
  if (loadResource(desc.name(), bytes)) platform_ = CPlatformBitmap::createFromPNG(bytes);
}

CBitmap::CBitmap(CCoord width, CCoord height) {
  // Fractional sizes round up so the pixels cover the whole area: 10.2 x 5 becomes 11 x 5, and
  // getWidth() then answers 11.
  auto p = std::make_shared<CPlatformBitmap>(static_cast<int32_t>(std::ceil(width)),
                                             static_cast<int32_t>(std::ceil(height)));
  if (p->valid()) platform_ = std::move(p);
}

CCoord CBitmap::getWidth() const { return platform_ ? platform_->getSize().x / platform_->getScaleFactor() : 0; }
CCoord CBitmap::getHeight() const { return platform_ ? platform_->getSize().y / platform_->getScaleFactor() : 0; }

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) {
  if (context) context->drawBitmap(this, rect, offset, alpha);
}

SharedPointer<CBitmapPixelAccess> CBitmapPixelAccess::create(CBitmap* bitmap, bool alphaPremultiplied) {
  if (!bitmap || !bitmap->isLoaded()) return nullptr;
  cairo_surface_t* s = bitmap->getPlatformBitmap()->surface();
  // Pending cairo drawing must reach the memory before it is read directly; the destructor's
  // mark_dirty is the counterpart for writes.
  cairo_surface_flush(s);
  auto access = owned(new CBitmapPixelAccess());
  access->bitmap_ = SharedPointer<CBitmap>(bitmap);
  access->address_ = cairo_image_surface_get_data(s);
  access->bytes_per_row_ = static_cast<uint32_t>(cairo_image_surface_get_stride(s));
  access->width_ = static_cast<uint32_t>(cairo_image_surface_get_width(s));
  access->height_ = static_cast<uint32_t>(cairo_image_surface_get_height(s));
  access->premultiplied_ = alphaPremultiplied;
  if (!access->address_) return nullptr;
  if (!alphaPremultiplied) {
    for (uint32_t y = 0; y < access->height_; ++y) {
      uint8_t* row = access->address_ + y * access->bytes_per_row_;
      for (uint32_t x = 0; x < access->width_; ++x) {
        uint8_t* p = row + x * 4;
        // Alpha 255 needs no change and alpha 0 would divide by zero. Adding half the alpha rounds
        // to nearest: 64 at alpha 128 becomes (16320 + 64) / 128 = 128. The conversion is done in
        // place, so the bitmap should not be drawn until the access ends.
        if (p[3] != 0 && p[3] != 255)
          for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255, (p[c] * 255 + p[3] / 2) / p[3]));
      }
    }
  }
  return access;
}

CBitmapPixelAccess::~CBitmapPixelAccess() {
  if (!bitmap_ || !address_) return;
  if (!premultiplied_) {
    for (uint32_t y = 0; y < height_; ++y) {
      uint8_t* row = address_ + y * bytes_per_row_;
      for (uint32_t x = 0; x < width_; ++x) {
        uint8_t* p = row + x * 4;
        // Undoes the conversion made in create: 128 at alpha 128 gives (16384 + 127) / 255 = 64.
        // Colours under alpha 0 become 0.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
      }
    }
  }
  cairo_surface_mark_dirty(bitmap_->getPlatformBitmap()->surface());
}

bool CBitmapPixelAccess::setPosition(uint32_t x, uint32_t y) {
  // A refused position leaves the previous one in force, so getColor and setColor can index
  // without checks of their own.
  if (x >= width_ || y >= height_) return false;
  x_ = x;
  y_ = y;
  return true;
}

CColor CBitmapPixelAccess::getColor() const {
  const uint8_t* p = address_ + y_ * bytes_per_row_ + x_ * 4;
  return {p[2], p[1], p[0], p[3]};
}

void CBitmapPixelAccess::setColor(const CColor& c) {
  // Bytes lie blue first. The colour is stored as given, so with premultiplied access the caller
  // multiplies beforehand: full red at alpha 128 is passed as red 128.
  uint8_t* p = address_ + y_ * bytes_per_row_ + x_ * 4;
  p[0] = c.blue;
  p[1] = c.green;
  p[2] = c.red;
  p[3] = c.alpha;
}

}  // namespace lx1::kit
