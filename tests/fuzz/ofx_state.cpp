// The OpenFX state parameter: Base64 text as a host keeps it in its project.
#include "component.h"
#include "ofx_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> blob;
  if (!lx1::decode_state(text, blob)) return 0;
  // Text that decodes must be exactly what the encoder makes of those bytes: anything else
  // (other padding, bytes outside the alphabet) was read as something it is not.
  if (lx1::encode_state(blob) != text) __builtin_trap();
  lx1::fuzz::the_product().component->load_state(blob, true);
  return 0;
}
