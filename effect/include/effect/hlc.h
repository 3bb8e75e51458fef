#pragma once
// Hue, lightness and chroma in a hexcone model, with the way back to RGB in 64-bit fixed
// point: hue in millidegrees, lightness and chroma in thousandths of a percent. The way in
// divides by 255, the way back multiplies by 2.56, so a round trip lifts v to about v*256/255.
#include <cstdint>

#include "effect/lattice.h"

namespace lx1 {

// hue in radians, chroma and lightness in percent; red, green, blue in 0..255.
void hlc_to_rgb(double hue, double chroma, double lightness, double& red, double& green, double& blue);
// red, green, blue in 0..255; hue in radians in [0, 2*pi), chroma and lightness in percent.
void rgb_to_hlc(double red, double green, double blue, double& hue, double& chroma, double& lightness);

// Every cell through hue, chroma and lightness and back: "Global Luminance" adds points of
// lightness, "Global Chroma" scales chroma by 1 + gc/100. Always lifts by 256/255.
void apply_global_chroma_luminance(lut_grid& lattice, float global_chroma, float global_luminance);

namespace hlc_detail {

// Truncation toward zero, held inside the int64 range (NaN gives 0).
int64_t trunc_i64(double v);

struct hexcone {
  double hue_millidegrees;  // [0, 360000)
  double chroma;            // percent
  double lightness;         // percent
};
hexcone to_hexcone(double red, double green, double blue);

// Steps 1 (clamps) and 3 to 9 of hlc_to_rgb on fixed-point L, C, H: channels in 0..255.
void fixed_to_rgb(int64_t L, int64_t C, int64_t H, double& red, double& green, double& blue);

}  // namespace hlc_detail

}  // namespace lx1
