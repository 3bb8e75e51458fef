#pragma once
// Whole rows of host pixels through the lattice in one call: read each pixel in the host's
// layout and depth, optionally clamp, look it up by exactly the rule of
// lookup_trilinear_scalar, and write it back in the output's layout and depth.
//
// One kernel family, run at the process's CPU level (cpu_level.h): AVX2, else SSE4.1,
// else the scalar twin (the one-pixel member also at SSE2). Every level gives the same bits
// as the scalar twin, which calls lookup_trilinear_scalar per pixel.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "effect/cpu_level.h"
#include "effect/lattice.h"
#include "lx1/object.h"

namespace lx1 {

enum class sample_type : uint8_t { u8, u16, f32 };
// Where the four samples of a pixel sit: red, green, blue, alpha (OpenFX) or alpha first
// (the compositing host's pixels and the engine's own float4).
enum class channel_order : uint8_t { rgba, argb };

// One side of a row: its samples and how integer codes turn into values and back.
struct pixel_format {
  sample_type type = sample_type::f32;
  channel_order order = channel_order::argb;
  // Integer codes in: value = code * read_scale, or code / read_divisor where that is not 0.
  float read_scale = 1.0f;
  float read_divisor = 0.0f;
  // Integer codes out: the truncation of min(max(value * write_scale + write_bias, 0), write_max);
  // NaN writes 0. Floats are written as they are.
  float write_scale = 1.0f;
  float write_bias = 0.0f;
  float write_max = 0.0f;
};

// The rules above, one sample at a time: the one definition that the kernels and every
// adapter's own pixel loops use.

// v held in [0, 1]; NaN (which fails every comparison) and -0 as +0. Two selects, which
// compile to one max and one min instruction.
inline float clamp01(float v) {
  v = v > 0.0f ? v : 0.0f;
  return v < 1.0f ? v : 1.0f;
}

inline float read_code(uint32_t code, const pixel_format& f) {
  const float v = static_cast<float>(code);
  return f.read_divisor != 0.0f ? v / f.read_divisor : v * f.read_scale;
}

inline uint32_t write_code(float v, const pixel_format& f) {
  float s = v * f.write_scale + f.write_bias;
  if (!(s > 0.0f)) s = 0.0f;
  if (s > f.write_max) s = f.write_max;
  return static_cast<uint32_t>(s);
}

// A sample of type T (uint8_t, uint16_t or float) as a value and back; floats as they are.
template <typename T>
inline float sample_value(T sample, const pixel_format& f) {
  if constexpr (std::is_same_v<T, float>)
    return sample;
  else
    return read_code(sample, f);
}

template <typename T>
inline T value_sample(float v, const pixel_format& f) {
  if constexpr (std::is_same_v<T, float>)
    return v;
  else
    return static_cast<T>(write_code(v, f));
}

struct row_formats {
  pixel_format in;
  pixel_format out;
  // Every channel (alpha too) held in [0, 1] after reading, NaN as 0.
  bool clamp_input = false;
};

// in and out must use the same channel order; they may be the same memory when both
// have the same sample type (a pixel is read before it is written).
void grade_row(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats);

// One pixel of the same family, for hosts that hand pixels one at a time (the compositing
// host's iterate callbacks): chosen once for a pair of formats, then called per pixel with
// those formats. The same bits as grade_row with a count of 1.
using pixel_grader = void (*)(const lut_grid& lattice, const void* in, void* out, const row_formats& formats);
pixel_grader pixel_grader_for(const row_formats& formats);

// Rows held member by member, as the image editor keeps its channels: red, green and blue
// values each in a row of floats of its own, read as they are (no clamp). The same bits for
// those members as grade_row on the engine's float4 pixels; alpha takes no part in the lookup.
// out may be the rows of in.
void grade_planes(const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3], size_t count);

// The same as grade_row at a given level, for tests and benchmarks that compare the levels:
// one above the level in use (cpu_level_in_use) runs as that one.
void grade_row_at(cpu_level level, const lut_grid& lattice, const void* in, void* out, size_t count,
                  const row_formats& formats);
void grade_planes_at(cpu_level level, const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3],
                     size_t count);

// What a component that grades through a lattice answers to query_interface("lattice"):
// the lattice of the frame that the last event_render_setup prepared.
inline constexpr const char* lattice_interface_name = "lattice";
// That lattice, or null for a component that grades otherwise (pixel by pixel through its
// transform_color).
const lut_grid* find_lattice(iobject& component);

}  // namespace lx1
