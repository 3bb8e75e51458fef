#include "lx1/image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace lx1 {
namespace {

// What an operation reads of a source, taken before the destination changes (the source
// may be the destination).
struct source_view {
  const uint8_t* data;
  uint64_t width, height, row_bytes, pixel_bytes;
  int32_t pixel_type, bottom_up;

  explicit source_view(const image& s)
      : data(s.data),
        width(s.width),
        height(s.height),
        row_bytes(s.row_bytes),
        pixel_bytes(bytes_per_pixel(s.pixel_type)),
        pixel_type(s.pixel_type),
        bottom_up(s.bottom_up) {}

  // Pixels to read, in rows long enough for the width.
  bool readable() const {
    return data && width > 0 && height > 0 && pixel_bytes > 0 &&
           width <= std::numeric_limits<uint64_t>::max() / pixel_bytes && row_bytes >= width * pixel_bytes;
  }
  const uint8_t* memory_row(uint64_t y) const { return data + (bottom_up ? height - 1 - y : y) * row_bytes; }
};

// A zeroed buffer of width x height pixels of pixel_bytes, or nullptr when it cannot be had.
uint8_t* new_buffer(uint64_t width, uint64_t height, uint64_t pixel_bytes) {
  if (width == 0 || height == 0) return nullptr;
  if (width > std::numeric_limits<uint64_t>::max() / pixel_bytes / height) return nullptr;
  const uint64_t bytes = width * height * pixel_bytes;
  if (bytes > std::numeric_limits<std::size_t>::max()) return nullptr;
  return new (std::nothrow) uint8_t[std::size_t(bytes)]();
}

template <typename T>
T load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// One pixel as alpha, red, green, blue.
template <int32_t Type>
void read_pixel(const uint8_t* p, double out[4]) {
  if constexpr (Type == argb8) {
    for (int c = 0; c < 4; ++c) out[c] = p[c] / 255.0;
  } else if constexpr (Type == argb16 || Type == argb15) {
    for (int c = 0; c < 4; ++c) out[c] = load<uint16_t>(p + 2 * c) / 32767.0;
  } else if constexpr (Type == argb32f) {
    for (int c = 0; c < 4; ++c) out[c] = load<float>(p + 4 * c);
  } else if constexpr (Type == rgba8) {
    for (int c = 0; c < 4; ++c) out[(c + 1) & 3] = p[c] / 255.0;
  } else if constexpr (Type == rgba16) {
    for (int c = 0; c < 4; ++c) out[(c + 1) & 3] = load<uint16_t>(p + 2 * c) / 65535.0;
  } else {
    static_assert(Type == rgba32f);
    for (int c = 0; c < 4; ++c) out[(c + 1) & 3] = load<float>(p + 4 * c);
  }
}

// The cell [begin, end) of output index i with cell size step, cut at size and never empty.
void cell(uint64_t i, float step, uint64_t size, uint64_t& begin, uint64_t& end) {
  begin = std::min(uint64_t(float(i) * step), size - 1);
  end = std::min(uint64_t(float(i + 1) * step), size);
  if (end <= begin) end = begin + 1;
}

// A mean as a channel value: NaN (a NaN sample, or infinities of both signs) gives 0,
// everything else is clamped to 0..1.
float channel(double mean) {
  if (!(mean >= 0)) return 0.0f;
  return mean > 1 ? 1.0f : float(mean);
}

// The shorter side that goes with a longer side reduced from `from` to `to`: side · to / from,
// exact, and at least one pixel.
uint64_t scaled_side(uint64_t side, uint64_t to, uint64_t from) {
  if (to == from) return side;
  __extension__ typedef unsigned __int128 wide;
  const auto scaled = static_cast<uint64_t>(wide(side) * to / from);
  return std::max<uint64_t>(scaled, 1);
}

template <int32_t Type>
void reduce(const source_view& src, image& out) {
  const float sx = std::max(1.0f, float(src.width) / float(out.width));
  const float sy = std::max(1.0f, float(src.height) / float(out.height));
  for (uint64_t y = 0; y < out.height; ++y) {
    uint64_t r0, r1;
    cell(y, sy, src.height, r0, r1);
    float* dst = reinterpret_cast<float*>(out.row(y));
    for (uint64_t x = 0; x < out.width; ++x) {
      uint64_t c0, c1;
      cell(x, sx, src.width, c0, c1);
      double sum[4] = {0, 0, 0, 0};
      for (uint64_t r = r0; r < r1; ++r) {
        const uint8_t* p = src.memory_row(r) + c0 * src.pixel_bytes;
        for (uint64_t c = c0; c < c1; ++c, p += src.pixel_bytes) {
          double v[4];
          read_pixel<Type>(p, v);
          for (int k = 0; k < 4; ++k) sum[k] += v[k];
        }
      }
      const double count = double((r1 - r0) * (c1 - c0));
      for (int k = 0; k < 4; ++k) dst[4 * x + k] = channel(sum[k] / count);
    }
  }
}

}  // namespace

uint64_t bytes_per_pixel(int32_t pixel_type) {
  switch (pixel_type) {
    case argb8:
    case rgba8:
      return 4;
    case argb16:
    case argb15:
    case rgba16:
      return 8;
    case argb32f:
    case rgba32f:
      return 16;
    default:
      return 0;
  }
}

image::~image() { reset(); }

image::image(image&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      width(std::exchange(other.width, 0)),
      height(std::exchange(other.height, 0)),
      row_bytes(std::exchange(other.row_bytes, 0)),
      pixel_type(other.pixel_type),
      bottom_up(other.bottom_up),
      owns_data(std::exchange(other.owns_data, false)) {}

image& image::operator=(image&& other) noexcept {
  if (this != &other) {
    reset();
    data = std::exchange(other.data, nullptr);
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    row_bytes = std::exchange(other.row_bytes, 0);
    pixel_type = other.pixel_type;
    bottom_up = other.bottom_up;
    owns_data = std::exchange(other.owns_data, false);
  }
  return *this;
}

void image::reset() {
  if (owns_data) delete[] data;
  data = nullptr;
  width = height = row_bytes = 0;
  owns_data = false;
}

uint8_t* image::row(uint64_t y) const {
  if (!data || y >= height) return nullptr;
  return data + (bottom_up ? height - 1 - y : y) * row_bytes;
}

void image::downscale_from(const image& source, uint64_t max_side) {
  const source_view src(source);
  image out;
  out.pixel_type = argb32f;
  out.bottom_up = src.bottom_up;
  if (src.readable() && max_side > 0) {
    // Integer arithmetic: a float aspect ratio, truncated, loses a row or column of images
    // that need no reduction at all, and the whole image at extreme ratios.
    uint64_t w, h;
    if (src.width > src.height) {
      w = std::min(max_side, src.width);
      h = scaled_side(src.height, w, src.width);
    } else {
      h = std::min(max_side, src.height);
      w = scaled_side(src.width, h, src.height);
    }
    out.data = new_buffer(w, h, 16);
    if (out.data) {
      out.owns_data = true;
      out.width = w;
      out.height = h;
      out.row_bytes = w * 16;
      switch (src.pixel_type) {
        case argb8:
          reduce<argb8>(src, out);
          break;
        case argb16:
          reduce<argb16>(src, out);
          break;
        case argb15:
          reduce<argb15>(src, out);
          break;
        case argb32f:
          reduce<argb32f>(src, out);
          break;
        case rgba8:
          reduce<rgba8>(src, out);
          break;
        case rgba16:
          reduce<rgba16>(src, out);
          break;
        case rgba32f:
          reduce<rgba32f>(src, out);
          break;
      }
    }
  }
  // The old buffer goes only now: the source may have been this image or wrapped its buffer.
  *this = std::move(out);
}

void image::copy_from(const image& source) {
  const source_view src(source);
  if (!src.readable()) {
    reset();
    pixel_type = src.pixel_type;
    bottom_up = src.bottom_up;
    return;
  }
  const uint64_t packed = src.width * src.pixel_bytes;
  const bool reuse = owns_data && data && data != src.data && width == src.width && height == src.height &&
                     pixel_type == src.pixel_type && row_bytes >= packed;
  if (reuse) {
    bottom_up = src.bottom_up;
    // Both have the same orientation, so memory row k is copied to memory row k. Only the
    // pixels of a row are copied: the source's row may be shorter than this image's.
    for (uint64_t k = 0; k < height; ++k) std::memcpy(data + k * row_bytes, src.data + k * src.row_bytes, packed);
    return;
  }
  image out;
  out.pixel_type = src.pixel_type;
  out.bottom_up = src.bottom_up;
  out.data = new_buffer(src.width, src.height, src.pixel_bytes);
  if (out.data) {
    out.owns_data = true;
    out.width = src.width;
    out.height = src.height;
    out.row_bytes = packed;
    for (uint64_t k = 0; k < out.height; ++k) std::memcpy(out.data + k * packed, src.data + k * src.row_bytes, packed);
  }
  // Freed after the rows are copied: the source may be this image.
  *this = std::move(out);
}

}  // namespace lx1
