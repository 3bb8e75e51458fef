#pragma once
// The X11 window layer's factory; the layer itself lives in window_x11.cpp.
#include <cstdint>
#include <memory>

#include "native/window_layer.h"

namespace lx1::native {

// The X11 layer when DISPLAY names a display that opens; nullptr otherwise (or when the build
// has no Xlib).
std::unique_ptr<window_layer> make_x11_layer();

// The modifier bits of a key event whose key gives character, and unshifted without Shift.
// A Shift that only chose the character (the "+" over "=" on many keyboards) is left out:
// the character already says it, and Control with "+" must mean what Control with "-" means.
// Letters keep their Shift.
uint32_t key_modifiers(uint32_t modifiers, uint32_t character, uint32_t unshifted);

}  // namespace lx1::native
