#pragma once
// The parameters of a recorded action in the filter record's scripting descriptor. Each
// operation returns a host error code, 0 for success.
#include <cstdint>
#include <string>

#include "ps_globals.h"

namespace lx1 {

inline constexpr ps::four_cc ps_class_rgb_color = ps::make_four_cc("RGBC");
inline constexpr ps::four_cc ps_key_red = ps::make_four_cc("Rd  ");
inline constexpr ps::four_cc ps_key_green = ps::make_four_cc("Grn ");
inline constexpr ps::four_cc ps_key_blue = ps::make_four_cc("Bl  ");

// Also sets the show-editor flag from the play information of an available descriptor.
int32_t read_script_parameters(plugin_globals& g);
int32_t write_script_parameters(plugin_globals& g);

// The four characters of a parameter's scripting key; as a code, the first is the high byte.
std::string scripting_key(uint32_t id);
ps::four_cc scripting_code(uint32_t id);

}  // namespace lx1
