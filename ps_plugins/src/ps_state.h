#pragma once
// Stored settings: the last state in Photoshop's Descriptor Registry, and the state as text
// for the scripting descriptor of a recorded action. Each operation returns a host error
// code, 0 for success.
#include <cstdint>
#include <vector>

#include "ps_globals.h"

namespace lx1 {

// The registry key of the last settings and the scope of the scripting terminology.
inline constexpr const char* ps_filter_identifier = "5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23";
inline constexpr ps::four_cc ps_key_state_data = ps::make_four_cc("psc1");
inline constexpr ps::four_cc ps_key_state_text = ps::make_four_cc("LxSt");

int32_t load_state_from_registry(plugin_globals& g);
int32_t save_state_to_registry(plugin_globals& g);

// The record's handle procedures; null unless every one the filter uses is there.
const ps::handle_procs* handle_procs_of(plugin_globals& g);

// The state as lowercase hexadecimal text with a closing 0 byte in a new host handle; none
// for no bytes or when the handle cannot be made.
ps::handle hex_encode_state(plugin_globals& g, const std::vector<uint8_t>& bytes);
// False for an empty or odd-sized text (a closing 0 byte is not counted).
bool hex_decode_state(plugin_globals& g, ps::handle text, std::vector<uint8_t>& bytes);

}  // namespace lx1
