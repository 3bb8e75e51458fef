// The scalar twin of the row kernels and the choice of their level.
#include "effect/row_kernel.h"

#include <algorithm>
#include <cstring>

#include "row_kernel_vector.h"

namespace lx1 {
namespace {

// Sample k (0..3) of the pixel, as a value.
inline float read_sample(const unsigned char* p, int k, const pixel_format& f) {
  switch (f.type) {
    case sample_type::u8:
      return sample_value(p[k], f);
    case sample_type::u16: {
      uint16_t s;
      // Copied bytewise because a host row need not be aligned for its sample type.
      std::memcpy(&s, p + 2 * k, 2);
      return sample_value(s, f);
    }
    default: {
      float s;
      std::memcpy(&s, p + 4 * k, 4);
      return sample_value(s, f);
    }
  }
}

// Integer samples are converted by value_sample, while floats are stored as they are, so results
// outside 0..1 survive in float rows.
inline void write_sample(unsigned char* p, int k, float v, const pixel_format& f) {
  switch (f.type) {
    case sample_type::u8:
      p[k] = value_sample<uint8_t>(v, f);
      break;
    case sample_type::u16: {
      const auto s = value_sample<uint16_t>(v, f);
      std::memcpy(p + 2 * k, &s, 2);
      break;
    }
    default:
      std::memcpy(p + 4 * k, &v, 4);
      break;
  }
}

size_t pixel_bytes(sample_type t) { return t == sample_type::u8 ? 4 : t == sample_type::u16 ? 8 : 16; }

// Each pixel is read completely before it is written, so a row can be graded in place when both
// formats have the same pixel size. With a wider output, in-place writes would run over pixels not
// yet read.
void grade_row_scalar(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& f) {
  const auto* src = static_cast<const unsigned char*>(in);
  auto* dst = static_cast<unsigned char*>(out);
  const size_t in_step = pixel_bytes(f.in.type), out_step = pixel_bytes(f.out.type);
  // Sample positions of alpha, red, green, blue.
  const bool argb = f.in.order == channel_order::argb;
  // The input's order sets the positions for reading and writing alike; f.out.order is not
  // consulted. For argb red is sample 1, otherwise sample 0 with alpha last.
  const int ka = argb ? 0 : 3, kr = argb ? 1 : 0, kg = argb ? 2 : 1, kb = argb ? 3 : 2;
  for (size_t i = 0; i < count; ++i, src += in_step, dst += out_step) {
    float4 c{read_sample(src, ka, f.in), read_sample(src, kr, f.in), read_sample(src, kg, f.in),
             read_sample(src, kb, f.in)};
    // Alpha is clamped along with the colours.
    if (f.clamp_input) c = {clamp01(c.a), clamp01(c.r), clamp01(c.g), clamp01(c.b)};
    float4 r;
    lookup_trilinear_scalar(lattice, c, r);
    write_sample(dst, ka, r.a, f.out);
    write_sample(dst, kr, r.r, f.out);
    write_sample(dst, kg, r.g, f.out);
    write_sample(dst, kb, r.b, f.out);
  }
}

// Gives the row loop the pixel_grader signature, so single pixels and rows share one scalar rule.
void grade_pixel_scalar(const lut_grid& lattice, const void* in, void* out, const row_formats& f) {
  grade_row_scalar(lattice, in, out, 1, f);
}

}  // namespace

void grade_row_at(cpu_level level, const lut_grid& lattice, const void* in, void* out, size_t count,
                  const row_formats& formats) {
  // A request can lower the level but not raise it past what is in use: asking for avx2 where
  // sse41 is in use runs the sse41 kernel. A level without a row kernel of its own, such as sse2,
  // reaches the scalar loop.
  level = std::min(level, cpu_level_in_use());
#if defined(LX_SIMD)
  if (level == cpu_level::avx2) return detail::grade_row_avx2(lattice, in, out, count, formats);
  if (level == cpu_level::sse41) return detail::grade_row_sse41(lattice, in, out, count, formats);
#endif
  grade_row_scalar(lattice, in, out, count, formats);
}

// The formats are used here only to pick the function; the grader takes them again on each call,
// and they must have the same types and order as here, since the vector version has those compiled
// in.
pixel_grader pixel_grader_for(const row_formats& formats) {
#if defined(LX_SIMD)
  // The one-pixel path needs only SSE2, so it can be a vector one even where rows run scalar.
  if (cpu_level_in_use() >= cpu_level::sse2) return detail::pixel_grader_sse2(formats);
#endif
  (void)formats;
  return grade_pixel_scalar;
}

void grade_row(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats) {
  grade_row_at(cpu_level_in_use(), lattice, in, out, count, formats);
}

// Grades indices begin up to but not including end. All three inputs are read before the first
// store, so the planes may be graded in place.
void detail::grade_planes_scalar(const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3],
                                 size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    // Planes carry no alpha: a placeholder 0 fills the lane and the result's alpha is dropped.
    const float4 c{0.0f, in[0][i], in[1][i], in[2][i]};
    float4 r;
    lookup_trilinear_scalar(lattice, c, r);
    out[0][i] = r.r;
    out[1][i] = r.g;
    out[2][i] = r.b;
  }
}

void grade_planes_at(cpu_level level, const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3],
                     size_t count) {
  // Capped as in grade_row_at, so callers may name any level.
  level = std::min(level, cpu_level_in_use());
#if defined(LX_SIMD)
  if (level == cpu_level::avx2) return detail::grade_planes_avx2(lattice, in, out, count);
  if (level == cpu_level::sse41) return detail::grade_planes_sse41(lattice, in, out, count);
#endif
  detail::grade_planes_scalar(lattice, in, out, 0, count);
}

void grade_planes(const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3], size_t count) {
  grade_planes_at(cpu_level_in_use(), lattice, in, out, count);
}

// Returns null both when the component refuses the interface and when it accepts but leaves the
// pointer empty. The cast from void* adjusts nothing, so the component must hand out the address
// of the lut_grid itself.
const lut_grid* find_lattice(iobject& component) {
  void* found = nullptr;
  return component.query_interface(lattice_interface_name, &found) && found ? static_cast<const lut_grid*>(found)
                                                                             : nullptr;
}

}  // namespace lx1
