// The filter's sample rows eight pixels at a time, built with -mavx2 (no FMA) and run only
// where the CPU has it: the same single-precision operations in the same order as the
// narrower widths, so the same bits.
#include <immintrin.h>

#include <cstring>

#include "ps_pixels_vector.h"

namespace lx1::detail {
namespace {

// Eight samples of a lane's source as values, as ps_sample_value gives each.
inline __m256 lane8(const ps_lane_source& l, size_t x) {
  switch (l.kind) {
    case ps_lane_source::sample_row: {
      if (l.depth == 8) {
        const __m256i codes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l.samples + x)));
        return _mm256_div_ps(_mm256_cvtepi32_ps(codes), _mm256_set1_ps(ps_white_8));
      }
      const __m256i codes = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.samples + 2 * x)));
      const __m256i ten = _mm256_sub_epi32(_mm256_mullo_epi32(codes, _mm256_set1_epi32(10)), _mm256_set1_epi32(5));
      return _mm256_div_ps(_mm256_cvtepi32_ps(ten), _mm256_set1_ps(327675.0f));
    }
    case ps_lane_source::weight_row:
      return _mm256_loadu_ps(l.weights + x);
    default:
      return _mm256_set1_ps(l.value);
  }
}

}  // namespace

void ps_gather_avx2(const ps_lane_sources& lanes, size_t count, float4* out) {
  size_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m256 a = lane8(lanes[0], x), r = lane8(lanes[1], x), g = lane8(lanes[2], x), b = lane8(lanes[3], x);
    // In each half: pixel i's four members, for pixels 0..3 (low) and 4..7 (high).
    const __m256 t0 = _mm256_unpacklo_ps(a, r), t1 = _mm256_unpackhi_ps(a, r);
    const __m256 t2 = _mm256_unpacklo_ps(g, b), t3 = _mm256_unpackhi_ps(g, b);
    const __m256 p0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 p1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 p2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 p3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    float* o = &out[x].a;
    _mm256_storeu_ps(o, _mm256_permute2f128_ps(p0, p1, 0x20));
    _mm256_storeu_ps(o + 8, _mm256_permute2f128_ps(p2, p3, 0x20));
    _mm256_storeu_ps(o + 16, _mm256_permute2f128_ps(p0, p1, 0x31));
    _mm256_storeu_ps(o + 24, _mm256_permute2f128_ps(p2, p3, 0x31));
  }
  if (x < count) ps_gather_sse2(lanes, x, count, out);
}

// Member by member: the source's kind is tested once per row, not per group.
void ps_gather_members_avx2(const ps_lane_sources& lanes, size_t count, ps_member_rows& members) {
  const size_t whole = count / 8 * 8;
  for (int k = 0; k < 4; ++k) {
    const ps_lane_source l = lanes[k];
    float* out = members[k];
    for (size_t x = 0; x < whole; x += 8) _mm256_storeu_ps(out + x, lane8(l, x));
  }
  if (whole < count) ps_gather_members_sse2(lanes, whole, count, members);
}

namespace {

inline void store8x8(uint8_t* plane, __m256 v) {
  __m256 s = _mm256_mul_ps(v, _mm256_set1_ps(ps_white_8));
  s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps(ps_white_8));
  const __m256i codes = _mm256_cvttps_epi32(s);
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(codes), _mm256_extracti128_si256(codes, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(plane), _mm_packus_epi16(words, words));
}

inline void store16x8(uint8_t* plane, __m256 v) {
  __m256 s = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(327675.0f)), _mm256_set1_ps(5.0f)),
                           _mm256_set1_ps(0.1f));
  s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps(ps_white_16));
  // ceil(s - 0.5) in one rounding: the truncation and its correction of the narrower widths.
  const __m256 t = _mm256_sub_ps(s, _mm256_set1_ps(0.5f));
  const __m256i code = _mm256_cvttps_epi32(_mm256_round_ps(t, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(plane),
                   _mm_packus_epi32(_mm256_castsi256_si128(code), _mm256_extracti128_si256(code, 1)));
}

// One member's row of whole groups of eight (count a multiple of 8): its pointers and
// constants held in registers through the loop.
template <int32_t Depth, bool Graded, bool Weighted>
void blend_member_avx2(const float* in, const float* graded, const float* weights, size_t count, uint8_t* plane) {
  for (size_t x = 0; x < count; x += 8) {
    __m256 v = _mm256_loadu_ps(in + x);
    if constexpr (Graded) {
      const __m256 d = _mm256_sub_ps(_mm256_loadu_ps(graded + x), v);
      v = _mm256_add_ps(Weighted ? _mm256_mul_ps(d, _mm256_loadu_ps(weights + x)) : d, v);
    }
    if constexpr (Depth == 8)
      store8x8(plane + x, v);
    else
      store16x8(plane + 2 * x, v);
  }
}

template <int32_t Depth>
void blend_member_avx2_at(const float* in, const float* graded, const float* weights, size_t count, uint8_t* plane) {
  if (!graded) return blend_member_avx2<Depth, false, false>(in, graded, weights, count, plane);
  if (!weights) return blend_member_avx2<Depth, true, false>(in, graded, weights, count, plane);
  return blend_member_avx2<Depth, true, true>(in, graded, weights, count, plane);
}

}  // namespace

void ps_blend_store_avx2(const float* const (&in)[4], const float* const* graded, const float* weights, size_t count,
                         int32_t depth, uint8_t* const (&planes)[4]) {
  if (depth != 8 && depth != 16) return;
  const size_t whole = count / 8 * 8;
  for (int k = 0; k < 4; ++k) {
    if (!planes[k]) continue;
    const float* g = graded ? graded[k] : nullptr;
    if (depth == 8)
      blend_member_avx2_at<8>(in[k], g, weights, whole, planes[k]);
    else
      blend_member_avx2_at<16>(in[k], g, weights, whole, planes[k]);
  }
  if (whole < count) ps_blend_store_sse2(in, graded, weights, whole, count, depth, planes);
}

}  // namespace lx1::detail
