#include <immintrin.h>

#include <algorithm>

#include "ofx_pixels.h"

namespace lx1 {

void ofx_grade_float_row_sse(const float* in, float* out, int x1, int x2, int y, icomponent_v1& component) {
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  // In runs that stay in the first-level cache: convert, grade, convert back. The grading
  // loop then reads and writes plain float4 arrays, with no conversion waiting on a call.
  constexpr int run = 256;
  float4 colours[run];
  float4 graded[run];
  for (int base = x1; base < x2; base += run) {
    const int n = std::min(run, x2 - base);
    for (int i = 0; i < n; ++i, in += 4) {
      // max(v, 0) answers 0 for NaN; then min(v, 1).
      const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(in), zero), one);
      _mm_storeu_ps(&colours[i].a, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 3)));
    }
    for (int i = 0; i < n; ++i) component.transform_color(base + i, y, colours[i], graded[i]);
    for (int i = 0; i < n; ++i, out += 4) {
      const __m128 w = _mm_loadu_ps(&graded[i].a);
      _mm_storeu_ps(out, _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 3, 2, 1)));
    }
  }
}

}  // namespace lx1
