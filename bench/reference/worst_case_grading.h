#pragma once
// The strongest grading that the benchmarks time and the reference check compares: every
// step of the rebuild does something (pads, zones, looks, skin and its protection).
#include <utility>
#include <vector>

namespace lx1::reference {

inline const std::vector<std::pair<const char*, float>> worst_case_grading = {
    {"Master Hue", 30},
    {"Master Chroma", 60},
    {"Global Chroma", 20},
    {"Global Luminance", 5},
    {"Shadows Hue", 200},
    {"Shadows Chroma", 40},
    {"Shadows Range", 3},
    {"Shadows Lightness", -2},
    {"Shadows Smoothness", 50},
    {"Shadows Saturation", 40},
    {"Mids Hue", 40},
    {"Mids Chroma", 30},
    {"Mids Range", -2},
    {"Mids Lightness", 2},
    {"Mids Smoothness", -30},
    {"Mids Saturation", -60},
    {"Highlights Hue", 60},
    {"Highlights Chroma", 20},
    {"Highlights Range", 1},
    {"Highlights Lightness", 1},
    {"Highlights Smoothness", 20},
    {"Highlights Saturation", 70},
    {"Sky Angle", 45},
    {"Sky Strength", 80},
    {"Greenery Angle", 135},
    {"Greenery Strength", 70},
    {"Film Contrast Angle", 225},
    {"Film Contrast Strength", 60},
    {"Skin Angle", 45},
    {"Skin Tone Strength", 70},
    {"Skin Tone Brightness", 30},
    {"Protect Skin Tones", 75},
};

}  // namespace lx1::reference
