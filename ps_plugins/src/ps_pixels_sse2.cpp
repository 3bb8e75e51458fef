// The filter's sample rows four pixels at a time with SSE2: the same single-precision
// operations in the same order as the scalar twins (no fused multiply-add), so the same bits.
#include <emmintrin.h>

#include <cstring>

#include "ps_pixels_vector.h"

namespace lx1::detail {
namespace {

// Four samples of a lane's source as values, as ps_sample_value gives each.
inline __m128 lane4(const ps_lane_source& l, size_t x) {
  switch (l.kind) {
    case ps_lane_source::sample_row: {
      const __m128i zero = _mm_setzero_si128();
      __m128i codes;
      if (l.depth == 8) {
        int32_t four;
        std::memcpy(&four, l.samples + x, 4);
        codes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        return _mm_div_ps(_mm_cvtepi32_ps(codes), _mm_set1_ps(ps_white_8));
      }
      codes = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l.samples + 2 * x)), zero);
      // sample * 10 - 5, exact in 32-bit integers.
      const __m128i ten = _mm_add_epi32(_mm_slli_epi32(codes, 3), _mm_slli_epi32(codes, 1));
      return _mm_div_ps(_mm_cvtepi32_ps(_mm_sub_epi32(ten, _mm_set1_epi32(5))), _mm_set1_ps(327675.0f));
    }
    case ps_lane_source::weight_row:
      return _mm_loadu_ps(l.weights + x);
    default:
      return _mm_set1_ps(l.value);
  }
}

}  // namespace

void ps_gather_sse2(const ps_lane_sources& lanes, size_t x, size_t count, float4* out) {
  for (; x + 4 <= count; x += 4) {
    __m128 a = lane4(lanes[0], x), r = lane4(lanes[1], x), g = lane4(lanes[2], x), b = lane4(lanes[3], x);
    _MM_TRANSPOSE4_PS(a, r, g, b);
    float* o = &out[x].a;
    _mm_storeu_ps(o, a);
    _mm_storeu_ps(o + 4, r);
    _mm_storeu_ps(o + 8, g);
    _mm_storeu_ps(o + 12, b);
  }
  ps_gather_scalar(lanes, x, count, out);
}

void ps_gather_members_sse2(const ps_lane_sources& lanes, size_t x, size_t count, ps_member_rows& members) {
  for (; x + 4 <= count; x += 4)
    for (int k = 0; k < 4; ++k) _mm_storeu_ps(members[k] + x, lane4(lanes[k], x));
  ps_gather_members_scalar(lanes, x, count, members);
}

namespace {

// ps_value_sample on four values: the same multiplies, adds and holds, then the truncation.
// maxps gives its second operand for NaN, as the scalar !(s > 0) does.
inline void store8(uint8_t* plane, __m128 v) {
  __m128 s = _mm_mul_ps(v, _mm_set1_ps(ps_white_8));
  s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps(ps_white_8));
  const __m128i codes = _mm_cvttps_epi32(s);
  const __m128i words = _mm_packs_epi32(codes, codes);
  const int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
  std::memcpy(plane, &four, 4);
}

inline void store16(uint8_t* plane, __m128 v) {
  __m128 s = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(327675.0f)), _mm_set1_ps(5.0f)), _mm_set1_ps(0.1f));
  s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps(ps_white_16));
  const __m128 t = _mm_sub_ps(s, _mm_set1_ps(0.5f));
  const __m128i whole = _mm_cvttps_epi32(t);
  // One up where the truncation lies below t (the compare's all-ones is -1).
  const __m128i up = _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(whole), t));
  const __m128i code = _mm_sub_epi32(whole, up);
  // 0 ... 32768 packed as signed words around 32768, then moved back.
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i words = _mm_packs_epi32(_mm_sub_epi32(code, bias), _mm_sub_epi32(code, bias));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(plane), _mm_xor_si128(words, _mm_set1_epi16(int16_t(0x8000))));
}

}  // namespace

void ps_blend_store_sse2(const float* const (&in)[4], const float* const* graded, const float* weights, size_t x,
                         size_t count, int32_t depth, uint8_t* const (&planes)[4]) {
  if (depth != 8 && depth != 16) return;
  for (; x + 4 <= count; x += 4) {
    const __m128 w = weights ? _mm_loadu_ps(weights + x) : _mm_setzero_ps();
    for (int k = 0; k < 4; ++k) {
      if (!planes[k]) continue;
      __m128 v = _mm_loadu_ps(in[k] + x);
      if (graded) {
        const __m128 d = _mm_sub_ps(_mm_loadu_ps(graded[k] + x), v);
        v = _mm_add_ps(weights ? _mm_mul_ps(d, w) : d, v);
      }
      if (depth == 8)
        store8(planes[k] + x, v);
      else
        store16(planes[k] + 2 * x, v);
    }
  }
  ps_blend_store_scalar(in, graded, weights, x, count, depth, planes);
}

}  // namespace lx1::detail
