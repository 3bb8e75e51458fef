#pragma once
// The X11 window layer's factory; the layer itself lives in window_x11.cpp.
#include <memory>
#include <string_view>

#include "native/window_layer.h"

namespace lx1::native {

// The X11 layer when DISPLAY names a display that opens; nullptr otherwise (or when the build
// has no Xlib).
std::unique_ptr<window_layer> make_x11_layer();
std::unique_ptr<window_layer> make_headless_layer();
void layer_diagnostic(std::string_view line);

}  // namespace lx1::native
