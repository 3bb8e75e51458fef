#pragma once
// The vector builds of the filter's sample rows, each in its own file built for its
// instruction set, and the scalar twins that finish their rows.
#include <cstddef>
#include <cstdint>

#include "ps_pixels.h"

namespace lx1::detail {

// Pixels [begin, end) of a row by the scalar rules.
void ps_gather_scalar(const ps_lane_sources& lanes, size_t begin, size_t end, float4* out);
void ps_gather_members_scalar(const ps_lane_sources& lanes, size_t begin, size_t end, ps_member_rows& members);
void ps_blend_store_scalar(const float* const (&in)[4], const float* const* graded, const float* weights, size_t begin,
                           size_t end, int32_t depth, uint8_t* const (&planes)[4]);

#if defined(LX_SIMD)
// Pixels [begin, count) four at a time, the rest by the scalar twins.
void ps_gather_sse2(const ps_lane_sources& lanes, size_t begin, size_t count, float4* out);
void ps_gather_members_sse2(const ps_lane_sources& lanes, size_t begin, size_t count, ps_member_rows& members);
void ps_blend_store_sse2(const float* const (&in)[4], const float* const* graded, const float* weights, size_t begin,
                         size_t count, int32_t depth, uint8_t* const (&planes)[4]);
// Whole rows eight at a time, the rest four at a time and then by the scalar twins.
void ps_gather_avx2(const ps_lane_sources& lanes, size_t count, float4* out);
void ps_gather_members_avx2(const ps_lane_sources& lanes, size_t count, ps_member_rows& members);
void ps_blend_store_avx2(const float* const (&in)[4], const float* const* graded, const float* weights, size_t count,
                         int32_t depth, uint8_t* const (&planes)[4]);
#endif

}  // namespace lx1::detail
