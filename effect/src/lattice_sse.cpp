// The vector twin of lookup_trilinear_scalar: one 16-byte load per corner cell and the same
// subtract, multiply and add per lane in the same order, so the results are bit-identical.
// Also the one-pixel member of the row kernels, for hosts that hand pixels one at a time.
// SSE2 only, which every x86-64 CPU has; chosen by the CPU level like every vector path.
#include "effect/lattice.h"
#include "effect/row_kernel.h"

#if defined(LX_SIMD)
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "lattice_axis.h"
#include "row_kernel_vector.h"

namespace lx1 {
namespace {

inline __m128 lerp(__m128 lo, __m128 hi, __m128 t) { return _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), t)); }

inline __m128 cell(const float4* c, size_t i) { return _mm_load_ps(&c[i].a); }

// The trilinear value of {alpha, red, green, blue} held in a register, alpha passed through.
inline __m128 lookup(const float4* c, __m128 in) {
  // The index rule of split_axis on all lanes at once: max(f, 0) turns NaN and -0 into +0
  // (maxps returns its second operand then), min(f, 16) holds the top plane.
  __m128 f = _mm_mul_ps(in, _mm_set1_ps(16.0f));
  f = _mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_set1_ps(16.0f));
  const __m128i lo = _mm_cvttps_epi32(f);
  const __m128i hi = _mm_min_epi16(_mm_add_epi32(lo, _mm_set1_epi32(1)), _mm_set1_epi32(16));
  alignas(16) int32_t lo_i[4], hi_i[4];
  alignas(16) float t_f[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lo_i), lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(hi_i), hi);
  _mm_store_ps(t_f, _mm_sub_ps(f, _mm_cvtepi32_ps(lo)));
  const detail::axis r{lo_i[1], hi_i[1], t_f[1]};
  const detail::axis g{lo_i[2], hi_i[2], t_f[2]};
  const detail::axis b{lo_i[3], hi_i[3], t_f[3]};
  const __m128 tr = _mm_set1_ps(r.t);
  const __m128 tg = _mm_set1_ps(g.t);
  const __m128 tb = _mm_set1_ps(b.t);
  const __m128 x00 = lerp(cell(c, node_index(r.lo, g.lo, b.lo)), cell(c, node_index(r.hi, g.lo, b.lo)), tr);
  const __m128 x10 = lerp(cell(c, node_index(r.lo, g.hi, b.lo)), cell(c, node_index(r.hi, g.hi, b.lo)), tr);
  const __m128 x01 = lerp(cell(c, node_index(r.lo, g.lo, b.hi)), cell(c, node_index(r.hi, g.lo, b.hi)), tr);
  const __m128 x11 = lerp(cell(c, node_index(r.lo, g.hi, b.hi)), cell(c, node_index(r.hi, g.hi, b.hi)), tr);
  const __m128 v = lerp(lerp(x00, x10, tg), lerp(x01, x11, tg), tb);
  // The input's alpha in lane 0.
  return _mm_move_ss(v, in);
}

// One pixel of a row kernel: read in the host's layout straight into a register (no
// float4 built from scalar stores), clamp when asked, look up, write back.
template <sample_type In, sample_type Out, bool Argb>
void one_pixel(const lut_grid& lattice, const void* in, void* out, const row_formats& f) {
  const auto* p = static_cast<const unsigned char*>(in);
  __m128 v;
  if constexpr (In == sample_type::f32) {
    v = _mm_loadu_ps(reinterpret_cast<const float*>(p));
  } else {
    __m128i codes;
    if constexpr (In == sample_type::u8) {
      int32_t four;
      std::memcpy(&four, p, 4);
      codes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128()), _mm_setzero_si128());
    } else {
      codes = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    }
    const __m128 c = _mm_cvtepi32_ps(codes);
    v = f.in.read_divisor != 0.0f ? _mm_div_ps(c, _mm_set1_ps(f.in.read_divisor))
                                  : _mm_mul_ps(c, _mm_set1_ps(f.in.read_scale));
  }
  if constexpr (!Argb) v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 3));
  if (f.clamp_input) v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  __m128 w = lookup(lattice.data(), v);
  if constexpr (!Argb) w = _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 3, 2, 1));
  auto* q = static_cast<unsigned char*>(out);
  if constexpr (Out == sample_type::f32) {
    _mm_storeu_ps(reinterpret_cast<float*>(q), w);
  } else {
    __m128 s = _mm_add_ps(_mm_mul_ps(w, _mm_set1_ps(f.out.write_scale)), _mm_set1_ps(f.out.write_bias));
    s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps(f.out.write_max));
    const __m128i codes = _mm_cvttps_epi32(s);
    if constexpr (Out == sample_type::u8) {
      const __m128i words = _mm_packs_epi32(codes, codes);
      const int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
      std::memcpy(q, &four, 4);
    } else {
      // Codes 0..65535 through the signed pack: moved down by 32768, packed, moved back.
      const __m128i shifted = _mm_sub_epi32(codes, _mm_set1_epi32(32768));
      const __m128i words = _mm_xor_si128(_mm_packs_epi32(shifted, shifted), _mm_set1_epi16(int16_t(0x8000)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(q), words);
    }
  }
}

template <sample_type In, sample_type Out>
pixel_grader for_order(const row_formats& f) {
  return f.in.order == channel_order::argb ? one_pixel<In, Out, true> : one_pixel<In, Out, false>;
}

template <sample_type In>
pixel_grader for_out(const row_formats& f) {
  switch (f.out.type) {
    case sample_type::u8:
      return for_order<In, sample_type::u8>(f);
    case sample_type::u16:
      return for_order<In, sample_type::u16>(f);
    default:
      return for_order<In, sample_type::f32>(f);
  }
}

}  // namespace

void lookup_trilinear_vector(const lut_grid& grid, const float4& colour, float4& out) {
  // One 16-byte store (out may be the input itself).
  _mm_storeu_ps(&out.a, lookup(grid.data(), _mm_loadu_ps(&colour.a)));
}

pixel_grader detail::pixel_grader_sse2(const row_formats& formats) {
  switch (formats.in.type) {
    case sample_type::u8:
      return for_out<sample_type::u8>(formats);
    case sample_type::u16:
      return for_out<sample_type::u16>(formats);
    default:
      return for_out<sample_type::f32>(formats);
  }
}

}  // namespace lx1
#endif
