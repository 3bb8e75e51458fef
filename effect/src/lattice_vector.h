#pragma once
// The AVX2 builds of the lattice's lane loops (only where the vector kernels are built).
#include <cstddef>

namespace lx1::detail {

#if defined(LX_SIMD)
// cell = cell + (other - identity) * weight, then optionally held in [0, 1] by clamp01.
void add_delta_avx2(float* cell, const float* other, const float* identity, size_t lanes, float weight, bool clamp);
// cell = cell + (target - cell) * strength.
void move_toward_avx2(float* cell, const float* target, size_t lanes, float strength);
#endif

}  // namespace lx1::detail
