#pragma once
// Pieces shared by the SSE4.1 and AVX2 row kernels: a pixel read into one register as
// {alpha, red, green, blue}, written back, and the lookup's index rule on four lanes.
// Every operation is the scalar twin's, lane by lane and in the same order, so the results
// are the same bits. Included only by files built for SSE4.1 or above; everything here has
// internal linkage, so each file keeps the code built for its own instruction set.
#include <smmintrin.h>

#include <cstdint>
#include <cstring>

#include "effect/row_kernel.h"

namespace lx1::detail {
namespace {

struct simd_format {
  __m128 read_scale, read_divisor, write_scale, write_bias, write_max;
  float read_scale_s, read_divisor_s, write_scale_s, write_bias_s, write_max_s;
  bool divide, clamp;
  explicit simd_format(const row_formats& f)
      : read_scale(_mm_set1_ps(f.in.read_scale)),
        read_divisor(_mm_set1_ps(f.in.read_divisor)),
        write_scale(_mm_set1_ps(f.out.write_scale)),
        write_bias(_mm_set1_ps(f.out.write_bias)),
        write_max(_mm_set1_ps(f.out.write_max)),
        read_scale_s(f.in.read_scale),
        read_divisor_s(f.in.read_divisor),
        write_scale_s(f.out.write_scale),
        write_bias_s(f.out.write_bias),
        write_max_s(f.out.write_max),
        divide(f.in.read_divisor != 0.0f),
        clamp(f.clamp_input) {}
};

template <sample_type T>
constexpr size_t pixel_size = T == sample_type::u8    ? 4
                              : T == sample_type::u16 ? 8
                                                      : 16;

// The pixel at p as {alpha, red, green, blue}, read and (when asked) clamped.
template <sample_type In, bool Argb>
inline __m128 read_pixel(const unsigned char* p, const simd_format& f) {
  __m128 v;
  if constexpr (In == sample_type::f32) {
    v = _mm_loadu_ps(reinterpret_cast<const float*>(p));
  } else {
    __m128i codes;
    if constexpr (In == sample_type::u8) {
      int32_t four;
      std::memcpy(&four, p, 4);
      codes = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four));
    } else {
      codes = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    const __m128 c = _mm_cvtepi32_ps(codes);
    v = f.divide ? _mm_div_ps(c, f.read_divisor) : _mm_mul_ps(c, f.read_scale);
  }
  if constexpr (!Argb) v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 3));
  // max(v, 0) answers 0 for NaN (and for -0), then min(v, 1): the scalar clamp.
  if (f.clamp) v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  return v;
}

// {alpha, red, green, blue} written to p in the output's layout and depth.
template <sample_type Out, bool Argb>
inline void write_pixel(unsigned char* p, __m128 v, const simd_format& f) {
  if constexpr (!Argb) v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 3, 2, 1));
  if constexpr (Out == sample_type::f32) {
    _mm_storeu_ps(reinterpret_cast<float*>(p), v);
  } else {
    __m128 s = _mm_add_ps(_mm_mul_ps(v, f.write_scale), f.write_bias);
    // maxps gives its second operand for NaN, so NaN writes 0, like the scalar "!(s > 0)".
    s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), f.write_max);
    const __m128i codes = _mm_packus_epi32(_mm_cvttps_epi32(s), _mm_setzero_si128());
    if constexpr (Out == sample_type::u8) {
      const int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(codes, codes));
      std::memcpy(p, &four, 4);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), codes);
    }
  }
}

// The index rule of split_axis on four lanes: f = c*16 held in [0, 16] (NaN and -0 give
// +0: maxps answers its second operand), lo = trunc(f), hi = min(lo + 1, 16), t = f - lo.
// Returned as lo and the step hi - lo (0 or 1).
struct axes4 {
  __m128i lo, step;
  __m128 t;
};
inline axes4 split_axes(__m128 c) {
  __m128 f = _mm_mul_ps(c, _mm_set1_ps(16.0f));
  f = _mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_set1_ps(16.0f));
  const __m128i lo = _mm_cvttps_epi32(f);
  const __m128i hi = _mm_min_epi32(_mm_add_epi32(lo, _mm_set1_epi32(1)), _mm_set1_epi32(16));
  return {lo, _mm_sub_epi32(hi, lo), _mm_sub_ps(f, _mm_cvtepi32_ps(lo))};
}

inline __m128 lerp4(__m128 lo, __m128 hi, __m128 t) { return _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), t)); }

inline __m128 cell4(const float4* c) { return _mm_load_ps(&c->a); }

// Where a pixel's eight corner cells are: the low corner and the steps along red, green and
// blue (0 where that axis stays on its node), and the three weights.
struct corners {
  alignas(32) int32_t base[8];
  alignas(32) int32_t dr[8];
  alignas(32) int32_t dg[8];
  alignas(32) int32_t db[8];
  alignas(32) float tr[8];
  alignas(32) float tg[8];
  alignas(32) float tb[8];
};

// Four pixels' corners into lanes first .. first+3 of the record.
inline void find_corners4(__m128 r, __m128 g, __m128 b, corners& k, int first) {
  const axes4 ar = split_axes(r), ag = split_axes(g), ab = split_axes(b);
  const __m128i n289 = _mm_set1_epi32(289), n17 = _mm_set1_epi32(17);
  const __m128i base = _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(ar.lo, n289), _mm_mullo_epi32(ag.lo, n17)), ab.lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(k.base + first), base);
  _mm_store_si128(reinterpret_cast<__m128i*>(k.dr + first), _mm_mullo_epi32(ar.step, n289));
  _mm_store_si128(reinterpret_cast<__m128i*>(k.dg + first), _mm_mullo_epi32(ag.step, n17));
  _mm_store_si128(reinterpret_cast<__m128i*>(k.db + first), ab.step);
  _mm_store_ps(k.tr + first, ar.t);
  _mm_store_ps(k.tg + first, ag.t);
  _mm_store_ps(k.tb + first, ab.t);
}

// The trilinear value of pixel i of the record: red first, then green, then blue, on all
// four lanes (the alpha lane is replaced by the input's afterwards).
inline __m128 interpolate1(const float4* cells, const corners& k, int i) {
  const float4* c = cells + k.base[i];
  const int dr = k.dr[i], dg = k.dg[i], db = k.db[i];
  const __m128 tr = _mm_set1_ps(k.tr[i]), tg = _mm_set1_ps(k.tg[i]), tb = _mm_set1_ps(k.tb[i]);
  const __m128 x00 = lerp4(cell4(c), cell4(c + dr), tr);
  const __m128 x10 = lerp4(cell4(c + dg), cell4(c + dr + dg), tr);
  const __m128 x01 = lerp4(cell4(c + db), cell4(c + dr + db), tr);
  const __m128 x11 = lerp4(cell4(c + dg + db), cell4(c + dr + dg + db), tr);
  return lerp4(lerp4(x00, x10, tg), lerp4(x01, x11, tg), tb);
}

}  // namespace
}  // namespace lx1::detail
