// The vector twin of lookup_trilinear_scalar: one 16-byte load per corner cell and the same
// subtract, multiply and add per lane in the same order, so the results are bit-identical.
#include "effect/lattice.h"

#if defined(LX_EFFECT_SIMD)
#include <emmintrin.h>

#include <cstdint>

#include "lattice_axis.h"

namespace lx1 {
namespace {

inline __m128 lerp(__m128 lo, __m128 hi, __m128 t) { return _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), t)); }

inline __m128 cell(const float4* c, size_t i) { return _mm_load_ps(&c[i].a); }

}  // namespace

bool vector_lookup_available() { return true; }

void lookup_trilinear_vector(const lut_grid& grid, const float4& colour, float4& out) {
  // The index rule of split_axis on all lanes at once: max(f, 0) turns NaN and -0 into +0
  // (maxps returns its second operand then), min(f, 16) holds the top plane.
  const __m128 in = _mm_loadu_ps(&colour.a);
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
  const float4* c = grid.data();
  const __m128 tr = _mm_set1_ps(r.t);
  const __m128 tg = _mm_set1_ps(g.t);
  const __m128 tb = _mm_set1_ps(b.t);
  const __m128 x00 = lerp(cell(c, node_index(r.lo, g.lo, b.lo)), cell(c, node_index(r.hi, g.lo, b.lo)), tr);
  const __m128 x10 = lerp(cell(c, node_index(r.lo, g.hi, b.lo)), cell(c, node_index(r.hi, g.hi, b.lo)), tr);
  const __m128 x01 = lerp(cell(c, node_index(r.lo, g.lo, b.hi)), cell(c, node_index(r.hi, g.lo, b.hi)), tr);
  const __m128 x11 = lerp(cell(c, node_index(r.lo, g.hi, b.hi)), cell(c, node_index(r.hi, g.hi, b.hi)), tr);
  const __m128 v = lerp(lerp(x00, x10, tg), lerp(x01, x11, tg), tb);
  // The input's alpha in lane 0, then one 16-byte store (out may be the input itself).
  _mm_storeu_ps(&out.a, _mm_move_ss(v, in));
}

}  // namespace lx1
#endif
