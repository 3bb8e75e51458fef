// The filter's sample rows: read, blended and written eight pixels at a time where the CPU
// has AVX2, else four at a time with SSE2 (every x86-64 one), with the scalar twin for the
// rest of a row. All do the same single-precision operations in the same order (no fused
// multiply-add), so they give the same bits.
#include "ps_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace lx1 {
namespace {

constexpr float white_8 = 255.0f;
constexpr float white_16 = 32768.0f;

inline uint32_t sample_at(const uint8_t* row, size_t x, int32_t depth) {
  if (depth == 8) return row[x];
  uint16_t s;
  std::memcpy(&s, row + 2 * x, 2);
  return s;
}

inline float lane_value(const ps_lane_source& l, size_t x) {
  switch (l.kind) {
    case ps_lane_source::sample_row:
      return ps_sample_value(sample_at(l.samples, x, l.depth), l.depth);
    case ps_lane_source::weight_row:
      return l.weights[x];
    default:
      return l.value;
  }
}

void gather_scalar(const ps_lane_sources& lanes, size_t begin, size_t end, float4* out) {
  for (size_t x = begin; x < end; ++x)
    out[x] = {lane_value(lanes[0], x), lane_value(lanes[1], x), lane_value(lanes[2], x), lane_value(lanes[3], x)};
}

void gather_members_scalar(const ps_lane_sources& lanes, size_t begin, size_t end, ps_member_rows& members) {
  for (int k = 0; k < 4; ++k)
    for (size_t x = begin; x < end; ++x) members[k][x] = lane_value(lanes[k], x);
}

inline float blended(const float* in, const float* graded, const float* weights, size_t x) {
  const float i = in[x];
  if (!graded) return i;
  const float d = graded[x] - i;
  return weights ? d * weights[x] + i : d + i;
}

inline void put_sample(uint8_t* plane, size_t x, int32_t depth, uint16_t s) {
  if (depth == 8)
    plane[x] = static_cast<uint8_t>(s);
  else
    std::memcpy(plane + 2 * x, &s, 2);
}

void blend_store_scalar(const float* const (&in)[4], const float* const* graded, const float* weights, size_t begin,
                        size_t end, int32_t depth, uint8_t* const (&planes)[4]) {
  if (depth != 8 && depth != 16) return;
  for (int k = 0; k < 4; ++k)
    if (uint8_t* plane = planes[k])
      for (size_t x = begin; x < end; ++x)
        put_sample(plane, x, depth, ps_value_sample(blended(in[k], graded ? graded[k] : nullptr, weights, x), depth));
}

#if defined(__SSE2__)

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
        return _mm_div_ps(_mm_cvtepi32_ps(codes), _mm_set1_ps(white_8));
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

void gather_sse2_from(const ps_lane_sources& lanes, size_t x, size_t count, float4* out) {
  for (; x + 4 <= count; x += 4) {
    __m128 a = lane4(lanes[0], x), r = lane4(lanes[1], x), g = lane4(lanes[2], x), b = lane4(lanes[3], x);
    _MM_TRANSPOSE4_PS(a, r, g, b);
    float* o = &out[x].a;
    _mm_storeu_ps(o, a);
    _mm_storeu_ps(o + 4, r);
    _mm_storeu_ps(o + 8, g);
    _mm_storeu_ps(o + 12, b);
  }
  gather_scalar(lanes, x, count, out);
}

void gather_members_sse2_from(const ps_lane_sources& lanes, size_t x, size_t count, ps_member_rows& members) {
  for (; x + 4 <= count; x += 4)
    for (int k = 0; k < 4; ++k) _mm_storeu_ps(members[k] + x, lane4(lanes[k], x));
  gather_members_scalar(lanes, x, count, members);
}

// ps_value_sample on four values: the same multiplies, adds and holds, then the truncation.
// maxps gives its second operand for NaN, as the scalar !(s > 0) does.
inline void store8(uint8_t* plane, __m128 v) {
  __m128 s = _mm_mul_ps(v, _mm_set1_ps(white_8));
  s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps(white_8));
  const __m128i codes = _mm_cvttps_epi32(s);
  const __m128i words = _mm_packs_epi32(codes, codes);
  const int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
  std::memcpy(plane, &four, 4);
}

inline void store16(uint8_t* plane, __m128 v) {
  __m128 s = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(327675.0f)), _mm_set1_ps(5.0f)), _mm_set1_ps(0.1f));
  s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps(white_16));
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

void blend_store_sse2_from(const float* const (&in)[4], const float* const* graded, const float* weights, size_t x,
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
  blend_store_scalar(in, graded, weights, x, count, depth, planes);
}

#define LX_AVX2 __attribute__((target("avx2")))

// Eight samples of a lane's source as values, as ps_sample_value gives each.
LX_AVX2 inline __m256 lane8(const ps_lane_source& l, size_t x) {
  switch (l.kind) {
    case ps_lane_source::sample_row: {
      if (l.depth == 8) {
        const __m256i codes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l.samples + x)));
        return _mm256_div_ps(_mm256_cvtepi32_ps(codes), _mm256_set1_ps(white_8));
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

LX_AVX2 void gather_avx2(const ps_lane_sources& lanes, size_t count, float4* out) {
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
  if (x < count) gather_sse2_from(lanes, x, count, out);
}

// Member by member: the source's kind is tested once per row, not per group.
LX_AVX2 void gather_members_avx2(const ps_lane_sources& lanes, size_t count, ps_member_rows& members) {
  const size_t whole = count / 8 * 8;
  for (int k = 0; k < 4; ++k) {
    const ps_lane_source l = lanes[k];
    float* out = members[k];
    for (size_t x = 0; x < whole; x += 8) _mm256_storeu_ps(out + x, lane8(l, x));
  }
  if (whole < count) gather_members_sse2_from(lanes, whole, count, members);
}

LX_AVX2 inline void store8x8(uint8_t* plane, __m256 v) {
  __m256 s = _mm256_mul_ps(v, _mm256_set1_ps(white_8));
  s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps(white_8));
  const __m256i codes = _mm256_cvttps_epi32(s);
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(codes), _mm256_extracti128_si256(codes, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(plane), _mm_packus_epi16(words, words));
}

LX_AVX2 inline void store16x8(uint8_t* plane, __m256 v) {
  __m256 s = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(327675.0f)), _mm256_set1_ps(5.0f)),
                           _mm256_set1_ps(0.1f));
  s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps(white_16));
  // ceil(s - 0.5) in one rounding: the truncation and its correction of the narrower widths.
  const __m256 t = _mm256_sub_ps(s, _mm256_set1_ps(0.5f));
  const __m256i code = _mm256_cvttps_epi32(_mm256_round_ps(t, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(plane),
                   _mm_packus_epi32(_mm256_castsi256_si128(code), _mm256_extracti128_si256(code, 1)));
}

// One member's row of whole groups of eight (count a multiple of 8): its pointers and
// constants held in registers through the loop.
template <int32_t Depth, bool Graded, bool Weighted>
LX_AVX2 void blend_member_avx2(const float* in, const float* graded, const float* weights, size_t count,
                               uint8_t* plane) {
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
LX_AVX2 void blend_member_avx2_at(const float* in, const float* graded, const float* weights, size_t count,
                                  uint8_t* plane) {
  if (!graded) return blend_member_avx2<Depth, false, false>(in, graded, weights, count, plane);
  if (!weights) return blend_member_avx2<Depth, true, false>(in, graded, weights, count, plane);
  return blend_member_avx2<Depth, true, true>(in, graded, weights, count, plane);
}

LX_AVX2 void blend_store_avx2(const float* const (&in)[4], const float* const* graded, const float* weights,
                              size_t count, int32_t depth, uint8_t* const (&planes)[4]) {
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
  if (whole < count) blend_store_sse2_from(in, graded, weights, whole, count, depth, planes);
}

bool have_avx2() {
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
}

#endif

// Every selection sample's weight, once per process.
const std::vector<float>& weight_table(int32_t depth) {
  const auto make = [](size_t n, int32_t d) {
    std::vector<float> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = ps_selection_weight(uint32_t(i), d);
    return t;
  };
  static const std::vector<float> eight = make(256, 8);
  static const std::vector<float> sixteen = make(65536, 16);
  return depth == 16 ? sixteen : eight;
}

}  // namespace

float ps_sample_value(uint32_t sample, int32_t depth) {
  if (depth == 16) return static_cast<float>(int32_t(sample) * 10 - 5) / 327675.0f;
  return static_cast<float>(sample) / white_8;
}

float ps_selection_weight(uint32_t sample, int32_t depth) {
  if (depth != 8 && depth != 16) return 1.0f;
  return std::clamp(ps_sample_value(sample, depth), 0.0f, 1.0f);
}

uint16_t ps_value_sample(float value, int32_t depth) {
  if (depth == 8) {
    float s = value * white_8;
    if (!(s > 0.0f)) s = 0.0f;
    if (s > white_8) s = white_8;
    return static_cast<uint16_t>(static_cast<uint8_t>(s));
  }
  float s = (value * 327675.0f + 5.0f) * 0.1f;
  if (!(s > 0.0f)) s = 0.0f;
  if (s > white_16) s = white_16;
  // ceil(s - 0.5), worked out from the truncation for s in [0, 32768].
  const float t = s - 0.5f;  // in [-0.5, 32767.5]
  const auto whole = static_cast<int32_t>(t);
  return static_cast<uint16_t>(static_cast<float>(whole) < t ? whole + 1 : whole);
}

void ps_weights_row(const uint8_t* samples, int32_t depth, size_t count, float* out) {
  if (depth != 8 && depth != 16) {
    std::fill(out, out + count, 1.0f);
    return;
  }
  const float* table = weight_table(depth).data();
  for (size_t x = 0; x < count; ++x) out[x] = table[sample_at(samples, x, depth)];
}

ps_pixel_level ps_best_pixel_level() {
#if defined(__SSE2__)
  return have_avx2() ? ps_pixel_level::avx2 : ps_pixel_level::sse2;
#else
  return ps_pixel_level::scalar;
#endif
}

void ps_gather_row(const ps_lane_sources& lanes, size_t count, float4* out, ps_pixel_level level) {
  level = std::min(level, ps_best_pixel_level());
#if defined(__SSE2__)
  if (level == ps_pixel_level::avx2) return gather_avx2(lanes, count, out);
  if (level == ps_pixel_level::sse2) return gather_sse2_from(lanes, 0, count, out);
#endif
  gather_scalar(lanes, 0, count, out);
}

void ps_gather_members(const ps_lane_sources& lanes, size_t count, ps_member_rows& members, ps_pixel_level level) {
  level = std::min(level, ps_best_pixel_level());
#if defined(__SSE2__)
  if (level == ps_pixel_level::avx2) return gather_members_avx2(lanes, count, members);
  if (level == ps_pixel_level::sse2) return gather_members_sse2_from(lanes, 0, count, members);
#endif
  gather_members_scalar(lanes, 0, count, members);
}

void ps_blend_store_row(const float* const (&in)[4], const float* const* graded, const float* weights, size_t count,
                        int32_t depth, uint8_t* const (&planes)[4], ps_pixel_level level) {
  level = std::min(level, ps_best_pixel_level());
#if defined(__SSE2__)
  if (level == ps_pixel_level::avx2) return blend_store_avx2(in, graded, weights, count, depth, planes);
  if (level == ps_pixel_level::sse2) return blend_store_sse2_from(in, graded, weights, 0, count, depth, planes);
#endif
  blend_store_scalar(in, graded, weights, 0, count, depth, planes);
}

}  // namespace lx1
