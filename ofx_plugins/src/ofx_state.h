#pragma once
// The component's state kept in the host's "binaryStateParam".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lx1/component.h"
#include "ofx_globals.h"

namespace lx1 {

OfxStatus SetStateVectorInComponent(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component);
// Stores the component's state; a refused write is deferred like a value.
OfxStatus write_state_param(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component);

// The state text of "binaryStateParam": standard padded Base64 without line breaks.
std::string encode_state(const std::vector<uint8_t>& bytes);
// False for text that is not entirely valid padded Base64 or decodes to nothing; out then
// holds exactly the decoded bytes.
bool decode_state(const std::string& text, std::vector<uint8_t>& out);

inline constexpr const char* ofx_state_param_name = "binaryStateParam";

}  // namespace lx1
