// The filter's sample rows: read, blended and written eight pixels at a time where the CPU
// level has AVX2, else four at a time with SSE2, with the scalar twin for the rest of a row.
// All do the same single-precision operations in the same order (no fused multiply-add), so
// they give the same bits.
#include "ps_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ps_pixels_vector.h"

namespace lx1 {
namespace {

// Any depth other than 8 is read as 16-bit, so callers must rule out the rest. The copy through
// memcpy avoids assuming that the row is aligned for 16-bit access.
inline uint32_t sample_at(const uint8_t* row, size_t x, int32_t depth) {
  if (depth == 8) return row[x];
  uint16_t s;
  std::memcpy(&s, row + 2 * x, 2);
  return s;
}

// A lane comes from samples, from the selection weights or, for the remaining kinds, from one
// constant that is the same for every x.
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

}  // namespace

// Covers columns begin to end, end excluded, so it can do a whole row or just the remainder after
// a vector loop. Output is indexed by x itself, not by x - begin.
void detail::ps_gather_scalar(const ps_lane_sources& lanes, size_t begin, size_t end, float4* out) {
  for (size_t x = begin; x < end; ++x)
    out[x] = {lane_value(lanes[0], x), lane_value(lanes[1], x), lane_value(lanes[2], x), lane_value(lanes[3], x)};
}

// The same values as ps_gather_scalar, stored as four separate rows in place of interleaved
// pixels.
void detail::ps_gather_members_scalar(const ps_lane_sources& lanes, size_t begin, size_t end, ps_member_rows& members) {
  for (int k = 0; k < 4; ++k)
    for (size_t x = begin; x < end; ++x) members[k][x] = lane_value(lanes[k], x);
}

namespace {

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

}  // namespace

void detail::ps_blend_store_scalar(const float* const (&in)[4], const float* const* graded, const float* weights,
                                   size_t begin, size_t end, int32_t depth, uint8_t* const (&planes)[4]) {
  // Other depths leave the planes untouched. A null plane below means that this member is not
  // written, and a null entry in graded stores that member's input.
  if (depth != 8 && depth != 16) return;
  for (int k = 0; k < 4; ++k)
    if (uint8_t* plane = planes[k])
      for (size_t x = begin; x < end; ++x)
        put_sample(plane, x, depth, ps_value_sample(blended(in[k], graded ? graded[k] : nullptr, weights, x), depth));
}

namespace {

// Every selection sample's weight, once per process.
const std::vector<float>& weight_table(int32_t depth) {
  // Both tables are built on the first call, whichever depth it asks for; the 16-bit one takes 256
  // KiB. They have an entry for each value a sample of their depth can hold, so the lookup in
  // ps_weights_row needs no range check.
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

float ps_selection_weight(uint32_t sample, int32_t depth) {
  if (depth != 8 && depth != 16) return 1.0f;
  // The clamp keeps the blend between input and graded value; a weight above 1 would overshoot.
  return std::clamp(ps_sample_value(sample, depth), 0.0f, 1.0f);
}

void ps_weights_row(const uint8_t* samples, int32_t depth, size_t count, float* out) {
  // For other depths the samples are never read and the row gets full weight, matching
  // ps_selection_weight.
  if (depth != 8 && depth != 16) {
    std::fill(out, out + count, 1.0f);
    return;
  }
  const float* table = weight_table(depth).data();
  for (size_t x = 0; x < count; ++x) out[x] = table[sample_at(samples, x, depth)];
}

void ps_gather_row(const ps_lane_sources& lanes, size_t count, float4* out, cpu_level level) {
  // The caller can ask for a lower level, for instance to compare the variants, but never gets one
  // above the level in use.
  level = std::min(level, cpu_level_in_use());
#if defined(LX_SIMD)
  if (level == cpu_level::avx2) return detail::ps_gather_avx2(lanes, count, out);
  if (level >= cpu_level::sse2) return detail::ps_gather_sse2(lanes, 0, count, out);
#endif
  // Reached at levels below SSE2 and in builds without LX_SIMD; it then handles the whole row.
  detail::ps_gather_scalar(lanes, 0, count, out);
}

void ps_gather_members(const ps_lane_sources& lanes, size_t count, ps_member_rows& members, cpu_level level) {
  // The level is capped and chosen as in ps_gather_row, so both forms of a row come from the same
  // kind of code.
  level = std::min(level, cpu_level_in_use());
#if defined(LX_SIMD)
  if (level == cpu_level::avx2) return detail::ps_gather_members_avx2(lanes, count, members);
  if (level >= cpu_level::sse2) return detail::ps_gather_members_sse2(lanes, 0, count, members);
#endif
  detail::ps_gather_members_scalar(lanes, 0, count, members);
}

// Blends and stores in one pass. A null graded writes the input back at the target depth, and null
// weights mean full weight for the whole row.
void ps_blend_store_row(const float* const (&in)[4], const float* const* graded, const float* weights, size_t count,
                        int32_t depth, uint8_t* const (&planes)[4], cpu_level level) {
  level = std::min(level, cpu_level_in_use());
#if defined(LX_SIMD)
  if (level == cpu_level::avx2) return detail::ps_blend_store_avx2(in, graded, weights, count, depth, planes);
  if (level >= cpu_level::sse2) return detail::ps_blend_store_sse2(in, graded, weights, 0, count, depth, planes);
#endif
  detail::ps_blend_store_scalar(in, graded, weights, 0, count, depth, planes);
}

}  // namespace lx1
