#pragma once
// Rows of a document's samples to the working values and back: the filter's sample scale
// (white 255 at depth 8, 32768 at depth 16), the blend by the selection weight, and the
// rounding to samples. Each has a scalar twin; the vector forms give the same bits.
#include <cstddef>
#include <cstdint>

#include "effect/cpu_level.h"
#include "lx1/float4.h"

namespace lx1 {

// The samples of white: 255 at depth 8, 32768 at depth 16.
inline constexpr float ps_white_8 = 255.0f;
inline constexpr float ps_white_16 = 32768.0f;

// A sample as the working value, in single precision: sample / 255 at depth 8,
// (sample * 10 - 5) / 327675 at depth 16.
inline float ps_sample_value(uint32_t sample, int32_t depth) {
  if (depth == 16) return static_cast<float>(int32_t(sample) * 10 - 5) / 327675.0f;
  return static_cast<float>(sample) / ps_white_8;
}

// The weight of a selection sample: its value held in [0, 1]. A 16-bit sample 0 reads as a
// little below 0: held at 0, so an unselected pixel is not pushed the other way from its
// grading. At depths other than 8 and 16 every weight is 1.
float ps_selection_weight(uint32_t sample, int32_t depth);
// A working value as a sample; values past black or white are stored as black or white.
// 16-bit samples are rounded to the nearest: truncating the inverse of the read gave many
// unchanged samples back one lower (1028 as 1027). A tie goes down, so a graded black (0,
// which lies halfway between samples 0 and 1) stays 0.
inline uint16_t ps_value_sample(float value, int32_t depth) {
  if (depth == 8) {
    float s = value * ps_white_8;
    if (!(s > 0.0f)) s = 0.0f;
    if (s > ps_white_8) s = ps_white_8;
    return static_cast<uint16_t>(static_cast<uint8_t>(s));
  }
  float s = (value * 327675.0f + 5.0f) * 0.1f;
  if (!(s > 0.0f)) s = 0.0f;
  if (s > ps_white_16) s = ps_white_16;
  // ceil(s - 0.5), worked out from the truncation for s in [0, 32768].
  const float t = s - 0.5f;  // in [-0.5, 32767.5]
  const auto whole = static_cast<int32_t>(t);
  return static_cast<uint16_t>(static_cast<float>(whole) < t ? whole + 1 : whole);
}

// Where one member (alpha, red, green, blue) of a row of working pixels comes from.
struct ps_lane_source {
  enum kind_t : uint8_t { constant, sample_row, weight_row };
  kind_t kind = constant;
  float value = 0.0f;                // constant
  const uint8_t* samples = nullptr;  // sample_row: a row of one channel at `depth` (8 or 16)
  int32_t depth = 8;
  const float* weights = nullptr;  // weight_row: one value per pixel
};
using ps_lane_sources = ps_lane_source[4];

// Selection weights of a row of selection samples.
void ps_weights_row(const uint8_t* samples, int32_t depth, size_t count, float* out);

// The rows below run at the CPU level in use unless told a lower one (for tests that compare
// the levels; one above the level in use runs as that one): eight pixels at a time at AVX2,
// four at SSE2 and SSE4.1.

// A row of working pixels, member by member from its sources.
void ps_gather_row(const ps_lane_sources& lanes, size_t count, float4* out, cpu_level level = cpu_level_in_use());

// The same values member by member: row k of members gets member k (alpha, red, green, blue)
// of every pixel. All four rows must be given.
using ps_member_rows = float* const[4];
void ps_gather_members(const ps_lane_sources& lanes, size_t count, ps_member_rows& members,
                       cpu_level level = cpu_level_in_use());

// Each member k of the row that has a plane (planes[k] set) blended and stored as samples of
// `depth` (8 or 16): (graded - in) * weight + in, with the weight 1 when there are no weights
// (the multiply by 1 left out, which changes no bit), and the input itself where there are no
// graded rows. in and graded are member rows as ps_gather_members writes them (graded, when
// given, points to four). Nothing is clamped before the samples are made.
void ps_blend_store_row(const float* const (&in)[4], const float* const* graded, const float* weights, size_t count,
                        int32_t depth, uint8_t* const (&planes)[4], cpu_level level = cpu_level_in_use());

}  // namespace lx1
