#pragma once
// Stored settings: the last state in Photoshop's Descriptor Registry, and the parameters of a
// recorded action in the filter record's scripting descriptor. Each operation returns a
// host error code, 0 for success.
#include <cstdint>
#include <string>
#include <vector>

#include "ps_globals.h"

namespace lx1 {

// The registry key of the last settings and the scope of the scripting terminology.
inline constexpr const char* ps_filter_identifier = "5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23";
inline constexpr ps::four_cc ps_key_state_data = ps::make_four_cc("psc1");
inline constexpr ps::four_cc ps_key_state_text = ps::make_four_cc("LxSt");
inline constexpr ps::four_cc ps_class_rgb_color = ps::make_four_cc("RGBC");
inline constexpr ps::four_cc ps_key_red = ps::make_four_cc("Rd  ");
inline constexpr ps::four_cc ps_key_green = ps::make_four_cc("Grn ");
inline constexpr ps::four_cc ps_key_blue = ps::make_four_cc("Bl  ");

int32_t load_state_from_registry(plugin_globals& g);
int32_t save_state_to_registry(plugin_globals& g);
// Also sets the show-editor flag from the play information of an available descriptor.
int32_t read_script_parameters(plugin_globals& g);
int32_t write_script_parameters(plugin_globals& g);

// The four characters of a parameter's scripting key; as a code, the first is the high byte.
std::string scripting_key(uint32_t id);
ps::four_cc scripting_code(uint32_t id);

// The state as lowercase hexadecimal text with a closing 0 byte in a new host handle; none
// for no bytes or when the handle cannot be made.
ps::handle hex_encode_state(plugin_globals& g, const std::vector<uint8_t>& bytes);
// False for an empty or odd-sized text (a closing 0 byte is not counted).
bool hex_decode_state(plugin_globals& g, ps::handle text, std::vector<uint8_t>& bytes);

}  // namespace lx1
