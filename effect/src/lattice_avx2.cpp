// Whole-lattice lane loops built for AVX2 (no FMA): the compiler runs eight lanes at once
// with the same operations per lane as the plain loops in lattice.cpp.
#include "effect/row_kernel.h"
#include "lattice_vector.h"

namespace lx1::detail {

void add_delta_avx2(float* cell, const float* other, const float* identity, size_t lanes, float weight, bool clamp) {
  if (clamp) {
    for (size_t i = 0; i < lanes; ++i) cell[i] = clamp01(cell[i] + (other[i] - identity[i]) * weight);
  } else {
    for (size_t i = 0; i < lanes; ++i) cell[i] = cell[i] + (other[i] - identity[i]) * weight;
  }
}

void move_toward_avx2(float* cell, const float* target, size_t lanes, float strength) {
  for (size_t i = 0; i < lanes; ++i) cell[i] = cell[i] + (target[i] - cell[i]) * strength;
}

}  // namespace lx1::detail
