#pragma once
// Skin tones: a shift of skin colours in saturation and green/magenta, brightening or
// darkening, and protection of skin colours from the grading of the pads and looks.
#include "effect/lattice.h"

namespace lx1 {

// The four built-in skin lattices and the two protection masks, compiled into the program.
struct skin_tables {
  lut_grid magenta;   // lowers green on skin
  lut_grid green;     // raises green on skin
  lut_grid darker;    // lowers all channels, most on skin
  lut_grid brighter;  // raises all channels, most on skin
};
// The tables as compiled in, expanded once per process.
const float4 (&builtin_skin_magenta())[lattice_cells];
const float4 (&builtin_skin_green())[lattice_cells];
const float4 (&builtin_skin_darker())[lattice_cells];
const float4 (&builtin_skin_brighter())[lattice_cells];
const mask& skin_protect_mask_half();
const mask& skin_protect_mask_full();

struct skin_shift {
  float shift_b;     // more (+) or less (-) saturated, -1..1
  float shift_c;     // toward magenta (-) or green (+), -1..1
  float brightness;  // -1..1
  float protect;     // 0..1
};
// From "Skin Angle" (degrees), "Skin Tone Strength", "Skin Tone Brightness", "Protect Skin Tones".
skin_shift skin_arguments(float angle, float strength, float brightness, float protect);

// Chroma of every cell moved by up to amount points, weighted by 1 - m (mode 1) or m.
void masked_chroma_shift(lut_grid& lattice, int amount, const mask& m, int mode);

void apply_skin_tones(lut_grid& master, const skin_tables& tables, const skin_shift& args);

}  // namespace lx1
