#pragma once
// The framework's pixel buffer. An image either owns its buffer (it frees it when destroyed
// or refilled) or wraps one that belongs to someone else (a host frame). Images move but do
// not copy: two owners of one buffer would free it twice. Share them by shared pointer.
#include <cstdint>

namespace lx1 {

// The layout of one pixel.
enum pixel_types : int32_t {
  argb8 = 0,    // alpha, red, green, blue as uint8, 0..255
  argb16 = 1,   // alpha, red, green, blue as uint16
  argb15 = 2,   // alpha, red, green, blue as uint16, white = 32768
  argb32f = 3,  // alpha, red, green, blue as float32, 0..1: the working format (float4 order)
  rgba8 = 4,    // red, green, blue, alpha as uint8, 0..255
  rgba16 = 5,   // red, green, blue, alpha as uint16, 0..65535
  rgba32f = 6,  // red, green, blue, alpha as float32, 0..1
};

// Bytes of one pixel of the type; 0 for a code that names no type.
uint64_t bytes_per_pixel(int32_t pixel_type);

struct image {
  uint8_t* data = nullptr;
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t row_bytes = 0;  // from one memory row to the next
  int32_t pixel_type = argb8;
  int32_t bottom_up = 0;  // 1: logical row y is memory row height - 1 - y
  bool owns_data = false;

  image() = default;
  ~image();
  image(const image&) = delete;
  image& operator=(const image&) = delete;
  image(image&& other) noexcept;
  image& operator=(image&& other) noexcept;

  // Becomes an owned argb32f reduction of source whose longer side is at most max_side,
  // each pixel the mean of its cell of source pixels (a box filter), each channel in 0..1;
  // same orientation as the source. An empty or unreadable source, or a reduction whose
  // shorter side comes to 0, gives an empty image. The source may be this image.
  void downscale_from(const image& source, uint64_t max_side);

  // Becomes an owned deep copy of source with packed rows (same size, type, orientation and
  // pixels); an owned buffer of the same size and type is reused. An empty or unreadable
  // source gives an empty image. The source may be this image.
  void copy_from(const image& source);

  // The first byte of logical row y; nullptr past the last row or without data.
  uint8_t* row(uint64_t y) const;

  // No pixels to read.
  bool empty() const { return !data || width == 0 || height == 0; }

  // Frees an owned buffer; the image becomes empty (its type and orientation stay).
  void reset();
};

}  // namespace lx1
