#include <immintrin.h>

#include "ofx_pixels.h"

namespace lx1 {

void ofx_grade_float_row_sse(const float* in, float* out, int x1, int x2, int y, icomponent_v1& component) {
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  for (int x = x1; x < x2; ++x, in += 4, out += 4) {
    // max(v, 0) answers 0 for NaN; then min(v, 1).
    const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(in), zero), one);
    float4 c, r;
    _mm_storeu_ps(&c.a, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 3)));
    component.transform_color(x, y, c, r);
    // One wide load: the engine writes its result in one store, which this load takes as it is.
    const __m128 w = _mm_loadu_ps(&r.a);
    _mm_storeu_ps(out, _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 3, 2, 1)));
  }
}

}  // namespace lx1
