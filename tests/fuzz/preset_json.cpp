// Preset files: the checked reader, then the state it found applied to the component.
#include <string_view>

#include "component.h"
#include "presets/preset_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lx1::preset_contents contents;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!lx1::parse_preset_text(text, contents, error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  lx1::fuzz::the_product().component->load_state(contents.state, false);
  return 0;
}
