#pragma once
// The index rule shared by the scalar and the vector lookup, so both read the same cells.
#include "lx1/float4.h"

namespace lx1::detail {

struct axis {
  int lo;
  int hi;
  float t;
};

// f = c*16 held inside [0, 16]: NaN and negatives (and -0) read node 0 with weight +0,
// anything from 1 upward the top plane. Legal inputs in [0, 1.0625) give the cells and
// weights of the plain rule. The vector twin computes exactly this with max/min.
inline axis split_axis(float c) {
  float f = c * 16.0f;
  if (!(f > 0.0f)) f = 0.0f;
  if (f > 16.0f) f = 16.0f;
  const int lo = static_cast<int>(f);
  const int hi = lo + 1 > 16 ? 16 : lo + 1;
  return {lo, hi, f - static_cast<float>(lo)};
}

}  // namespace lx1::detail
