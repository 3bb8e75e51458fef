#pragma once
// Bitmaps: pixels in a platform bitmap with a scale factor (a double-resolution image has
// scale 2 and half its pixel size as its logical size), loaded from PNG resources by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/base.h"
#include "kit/geometry.h"

struct _cairo_surface;

namespace lx1::kit {

class CDrawContext;

// Where the kit finds named resources (PNG images); the framework installs the module's
// resource loader. Without one every image is missing.
using resource_loader = std::function<bool(const std::string& name, std::vector<uint8_t>& out)>;
void setResourceLoader(resource_loader loader);
bool loadResource(const std::string& name, std::vector<uint8_t>& out);

class CResourceDescription {
 public:
  CResourceDescription(const char* name) : name_(name ? name : "") {}
  CResourceDescription(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The pixels: a premultiplied 32-bit ARGB image and its scale factor.
class CPlatformBitmap {
 public:
  CPlatformBitmap(int32_t width, int32_t height);  // transparent black
  ~CPlatformBitmap();
  CPlatformBitmap(const CPlatformBitmap&) = delete;
  CPlatformBitmap& operator=(const CPlatformBitmap&) = delete;

  // From PNG bytes; nullptr when they do not decode.
  static std::shared_ptr<CPlatformBitmap> createFromPNG(const std::vector<uint8_t>& bytes);

  CPoint getSize() const { return {static_cast<double>(width_), static_cast<double>(height_)}; }
  double getScaleFactor() const { return scale_; }
  void setScaleFactor(double f) { scale_ = f > 0 ? f : 1.0; }
  bool savePNG(const std::string& path) const;

  _cairo_surface* surface() const { return surface_; }
  bool valid() const { return surface_ != nullptr; }

 private:
  explicit CPlatformBitmap(_cairo_surface* adopted);
  _cairo_surface* surface_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  double scale_ = 1.0;
};

class CBitmap : public CBaseObject {
 public:
  CBitmap() = default;                                 // empty, 0 x 0
  explicit CBitmap(const CResourceDescription& desc);  // the PNG resource of that name, empty when missing
  CBitmap(CCoord width, CCoord height);                // transparent pixels of that size
  explicit CBitmap(std::shared_ptr<CPlatformBitmap> platform) : platform_(std::move(platform)) {}

  // Logical size: the pixel size divided by the scale factor.
  CCoord getWidth() const;
  CCoord getHeight() const;
  CPoint getSize() const { return {getWidth(), getHeight()}; }

  const std::shared_ptr<CPlatformBitmap>& getPlatformBitmap() const { return platform_; }
  void setPlatformBitmap(std::shared_ptr<CPlatformBitmap> p) { platform_ = std::move(p); }
  bool isLoaded() const { return platform_ && platform_->valid(); }

  // Draws the part at offset (logical units) into rect.
  virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0), float alpha = 1.f);

 private:
  std::shared_ptr<CPlatformBitmap> platform_;
};

// Direct access to a bitmap's pixels while the object lives.
class CBitmapPixelAccess : public CBaseObject {
 public:
  enum PixelFormat { kARGB, kRGBA, kABGR, kBGRA };

  // nullptr when the bitmap has no pixels. With alphaPremultiplied false the colours are
  // handed out straight and premultiplied again when the access ends.
  static SharedPointer<CBitmapPixelAccess> create(CBitmap* bitmap, bool alphaPremultiplied = true);
  ~CBitmapPixelAccess() override;

  uint8_t* getAddress() const { return address_; }
  uint32_t getBytesPerRow() const { return bytes_per_row_; }
  PixelFormat getPixelFormat() const { return kBGRA; }  // 32-bit ARGB words, little-endian memory
  uint32_t getBitmapWidth() const { return width_; }
  uint32_t getBitmapHeight() const { return height_; }

  bool setPosition(uint32_t x, uint32_t y);
  CColor getColor() const;
  void setColor(const CColor& c);

 private:
  CBitmapPixelAccess() = default;
  SharedPointer<CBitmap> bitmap_;
  uint8_t* address_ = nullptr;
  uint32_t bytes_per_row_ = 0, width_ = 0, height_ = 0, x_ = 0, y_ = 0;
  bool premultiplied_ = true;
};

}  // namespace lx1::kit
