#pragma once
// The vector twin of the render pass's float-to-float row: the same results as the scalar
// loop in ofx_render.cpp, bit for bit.
#include "lx1/component.h"

namespace lx1 {

// Grades pixels x1 .. x2-1 of row y: RGBA floats in, clamped to 0..1 (NaN to 0), reordered
// to alpha, red, green, blue for transform_color, and its result written back as RGBA.
void ofx_grade_float_row_sse(const float* in, float* out, int x1, int x2, int y, icomponent_v1& component);

}  // namespace lx1
