#pragma once
// The effect's 33 parameters in list order: the order of the state blob, of the host
// parameter lists and of the editor's refresh. Identifiers are fnv1a_id of the names.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lx1/ids.h"

namespace lx1 {

inline constexpr int velvane_parameter_count = 33;

inline constexpr std::array<std::string_view, velvane_parameter_count> velvane_parameter_names{
    "Global Bypass",
    "Master Hue",
    "Master Chroma",
    "Global Chroma",
    "Global Luminance",
    "Shadows Hue",
    "Shadows Chroma",
    "Shadows Range",
    "Shadows Lightness",
    "Shadows Smoothness",
    "Shadows Saturation",
    "Mids Hue",
    "Mids Chroma",
    "Mids Range",
    "Mids Lightness",
    "Mids Smoothness",
    "Mids Saturation",
    "Highlights Hue",
    "Highlights Chroma",
    "Highlights Range",
    "Highlights Lightness",
    "Highlights Smoothness",
    "Highlights Saturation",
    "Sky Angle",
    "Sky Strength",
    "Greenery Angle",
    "Greenery Strength",
    "Film Contrast Angle",
    "Film Contrast Strength",
    "Skin Angle",
    "Skin Tone Strength",
    "Skin Tone Brightness",
    "Protect Skin Tones",
};

// Ranges of the continuous parameters (all but "Global Bypass"), by list position.
struct velvane_range {
  float minimum;
  float maximum;
};
inline constexpr std::array<velvane_range, velvane_parameter_count> velvane_parameter_ranges{{
    {0, 1},                                                                  // Global Bypass (boolean)
    {0, 360}, {0, 100}, {-100, 100}, {-100, 100},                            // master, global
    {0, 360}, {0, 100}, {-10, 10},   {-10, 10},   {-100, 100}, {-100, 100},  // shadows
    {0, 360}, {0, 100}, {-10, 10},   {-10, 10},   {-100, 100}, {-100, 100},  // mids
    {0, 360}, {0, 100}, {-10, 10},   {-10, 10},   {-100, 100}, {-100, 100},  // highlights
    {0, 360}, {0, 100},                                                      // sky
    {0, 360}, {0, 100},                                                      // greenery
    {0, 360}, {0, 100},                                                      // film contrast
    {0, 360}, {0, 100}, {-100, 100}, {0, 100},                               // skin
}};

// The list position of a parameter name; a name that is not in the list does not compile
// where the position is needed as a constant.
constexpr size_t velvane_parameter_index(std::string_view name) {
  for (size_t i = 0; i < velvane_parameter_names.size(); ++i)
    if (velvane_parameter_names[i] == name) return i;
  throw "not a parameter of the effect";
}

// The declared maximum of a parameter. The engine scales by it rather than by the maximum of
// the parameter's current record, which set_value takes from whoever sends a record.
constexpr float velvane_declared_maximum(std::string_view name) {
  return velvane_parameter_ranges[velvane_parameter_index(name)].maximum;
}

// A value held to its parameter's declared range. A host may send a record of a wider range
// (set_value keeps whatever range comes with the record); the engine reads only what the
// effect declares. An identifier not in the list keeps its value.
inline constexpr std::array<uint32_t, velvane_parameter_count> velvane_parameter_ids = [] {
  std::array<uint32_t, velvane_parameter_count> ids{};
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = fnv1a_id(velvane_parameter_names[i]);
  return ids;
}();
inline float velvane_held_value(uint32_t id, float value) {
  for (size_t i = 0; i < velvane_parameter_ids.size(); ++i)
    if (velvane_parameter_ids[i] == id)
      return std::clamp(value, velvane_parameter_ranges[i].minimum, velvane_parameter_ranges[i].maximum);
  return value;
}

}  // namespace lx1
