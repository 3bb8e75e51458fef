#include "effect/warp.h"

#include <algorithm>
#include <cmath>

namespace lx1 {

void fill_falloff_table(falloff_table& table) {
  for (size_t i = 0; i < table.size(); ++i) table[i] = 1.0f - static_cast<float>(i) / 65535.0f;
}

float to_16bit(double channel) { return static_cast<float>(channel / 255.0) * 65535.0f; }

void warp_grid(lut_grid& lattice, std::vector<control_point> points, const falloff_table& falloff) {
  // A point whose colours are no numbers moves nothing; kept, it would make every cell NaN.
  std::erase_if(points, [](const control_point& p) {
    for (int k = 1; k < 8; ++k)
      if (!std::isfinite(p[size_t(k)])) return true;
    return false;
  });
  for (control_point& p : points) {
    float r = p[8];
    if (!(r >= 1.0f)) r = 1.0f;  // NaN too: the table index must stay a number
    if (r > 256.0f) r = 256.0f;
    const float s = (r - 1.0f) / 255.0f * 510.0f + 2.0f;
    const float reach = s * s;
    p[8] = reach;
    p[9] = 65535.0f / reach;
  }
  size_t n = 0;
  float pr = 0.0f;
  for (int i = 0; i < lattice_edge; ++i, pr += 4095.9375f) {
    float pg = 0.0f;
    for (int j = 0; j < lattice_edge; ++j, pg += 4095.9375f) {
      float pb = 0.0f;
      for (int l = 0; l < lattice_edge; ++l, pb += 4095.9375f, ++n) {
        float o_r = pr, o_g = pg, o_b = pb;
        for (const control_point& p : points) {
          const float dr = pr - p[1];
          const float dg = pg - p[2];
          const float db = pb - p[3];
          const float d = std::sqrt(dr * dr + dg * dg + db * db);
          const float at = p[9] * std::min(d, p[8]);
          // Never past the table's end, whatever rounding does at the reach.
          const size_t index = !(at < 65535.0f) ? 65535 : static_cast<size_t>(at);  // NaN: no weight
          const float w = falloff[index];
          o_r = o_r + (p[5] - p[1]) * w;
          o_g = o_g + (p[6] - p[2]) * w;
          o_b = o_b + (p[7] - p[3]) * w;
        }
        const float k = 1.5259022e-05f;
        lattice[n] = {1.0f, std::clamp(o_r, 0.0f, 65535.0f) * k, std::clamp(o_g, 0.0f, 65535.0f) * k,
                      std::clamp(o_b, 0.0f, 65535.0f) * k};
      }
    }
  }
}

compass_weights angle_weights(float a) {
  if (a < 90.0f) return {(90.0f - a) / 90.0f, a / 90.0f, 0.0f, 0.0f};
  if (a < 180.0f) return {0.0f, (180.0f - a) / 90.0f, (a - 90.0f) / 90.0f, 0.0f};
  if (a < 270.0f) return {0.0f, 0.0f, (270.0f - a) / 90.0f, (a - 180.0f) / 90.0f};
  return {(a - 270.0f) / 90.0f, 0.0f, 0.0f, (360.0f - a) / 90.0f};
}

double zone_grey_lightness(int zone, const zone_values& v) {
  return static_cast<double>(v.range) * 10.0 / static_cast<double>(v.range_max) + zone_base_lightness[zone];
}

zone_pad_target zone_target(int zone, const zone_values& v) {
  const double l0 = zone_grey_lightness(zone, v);
  const double chroma = static_cast<double>(v.chroma) * zone_chroma_scale[zone] / static_cast<double>(v.chroma_max);
  const double lightness = static_cast<double>(v.lightness) * 20.0 / static_cast<double>(v.lightness_max) + l0;
  return {chroma, lightness};
}

}  // namespace lx1
