#pragma once
// The radial warp of the lattice around control points, the zone pad targets and the
// compass weights of the angle parameters.
#include <array>
#include <vector>

#include "effect/lattice.h"

namespace lx1 {

// Ten floats in 16-bit colour units: {65535, source r, g, b, 65535, target r, g, b, radius, scale}.
using control_point = std::array<float, 10>;

// Entry i = 1 - i/65535: the warp's linear falloff.
using falloff_table = std::array<float, 65536>;
void fill_falloff_table(falloff_table& table);

// A colour from hlc_to_rgb (0..255) in 16-bit units.
float to_16bit(double channel);

// Rebuilds the lattice as a warp of the identity; the previous cells are not read.
void warp_grid(lut_grid& lattice, std::vector<control_point> points, const falloff_table& falloff);

struct compass_weights {
  float w0, w90, w180, w270;
};
// Blends the two compass looks next to the angle (degrees); 360 acts like 0.
compass_weights angle_weights(float angle);

// Per zone: 0 shadows, 1 mids, 2 highlights.
inline constexpr std::array<double, 3> zone_base_lightness{23, 50, 78};
inline constexpr std::array<double, 3> zone_base_radius{75, 90, 90};
inline constexpr std::array<double, 3> zone_chroma_scale{55, 50, 44};

// A zone's parameter values, each with the maximum of its range.
struct zone_values {
  float hue, chroma, chroma_max, range, range_max, lightness, lightness_max, smoothness, smoothness_max;
};

struct zone_pad_target {
  double chroma;
  double lightness;
};
// The lightness (percent) of the zone's grey: Range moves it by up to 10 points.
double zone_grey_lightness(int zone, const zone_values& v);
zone_pad_target zone_target(int zone, const zone_values& v);

}  // namespace lx1
