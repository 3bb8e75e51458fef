#pragma once
// The preset file: its contents as the reader checked them, the writer and the reader.
// Preset managers use these; they hold no file access of their own.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lx1/component.h"

namespace lx1 {

// One element of "parameters", checked: the value matches the JSON type its type word asks for.
struct preset_parameter {
  std::string name;
  uint32_t id = 0;
  std::string type;  // "continuous", "integral", "boolean", "color", or any other word
  float continuous = 0.0f;
  int32_t integral = 0;
  bool boolean = false;
  color4 color{};
};

struct preset_contents {
  std::optional<std::string> plugin_name;  // absent in some hand-made files
  std::vector<preset_parameter> parameters;
  std::vector<uint8_t> state;  // a whole state blob, checked for magic, count and size
};

// Largest preset file read (a product preset is about 140 KB) and deepest nesting accepted
// (the format nests four levels).
inline constexpr size_t preset_max_file_size = 8u << 20;
inline constexpr unsigned preset_max_depth = 16;

// The preset text of a component: tab-indented JSON with CR LF line ends, members in the
// order plugin_name, plugin_version, parameter_count, parameters, plugin_state_size,
// plugin_state and, for a component that lends its lattice, lut_edge_length and lut_points.
std::string make_preset_text(icomponent_v1& component);

// Parses and checks a whole preset text (comments are allowed: earlier versions wrote one
// for parameters of other types). On failure, error says where and what was wrong.
bool parse_preset_text(std::string_view text, preset_contents& out, std::string& error);

}  // namespace lx1
