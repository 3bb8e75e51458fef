// The vector twin of lookup_trilinear_scalar: one 16-byte load per corner cell and the same
// subtract, multiply and add per lane in the same order, so the results are bit-identical.
#include "effect/lattice.h"

#if defined(LX_EFFECT_SIMD)
#include <xmmintrin.h>

#include "lattice_axis.h"

namespace lx1 {
namespace {

inline __m128 lerp(__m128 lo, __m128 hi, __m128 t) { return _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), t)); }

inline __m128 cell(const float4* c, size_t i) { return _mm_load_ps(&c[i].a); }

}  // namespace

bool vector_lookup_available() { return true; }

float4 lookup_trilinear_vector(const lut_grid& grid, const float4& colour) {
  const detail::axis r = detail::split_axis(colour.r);
  const detail::axis g = detail::split_axis(colour.g);
  const detail::axis b = detail::split_axis(colour.b);
  const float4* c = grid.data();
  const __m128 tr = _mm_set1_ps(r.t);
  const __m128 tg = _mm_set1_ps(g.t);
  const __m128 tb = _mm_set1_ps(b.t);
  const __m128 x00 = lerp(cell(c, node_index(r.lo, g.lo, b.lo)), cell(c, node_index(r.hi, g.lo, b.lo)), tr);
  const __m128 x10 = lerp(cell(c, node_index(r.lo, g.hi, b.lo)), cell(c, node_index(r.hi, g.hi, b.lo)), tr);
  const __m128 x01 = lerp(cell(c, node_index(r.lo, g.lo, b.hi)), cell(c, node_index(r.hi, g.lo, b.hi)), tr);
  const __m128 x11 = lerp(cell(c, node_index(r.lo, g.hi, b.hi)), cell(c, node_index(r.hi, g.hi, b.hi)), tr);
  const __m128 v = lerp(lerp(x00, x10, tg), lerp(x01, x11, tg), tb);
  float4 out;
  _mm_storeu_ps(&out.a, v);
  out.a = colour.a;
  return out;
}

}  // namespace lx1
#endif
