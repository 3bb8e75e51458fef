#pragma once
// The headless window layer's factory; the layer itself lives in window_headless.cpp.
#include <memory>

#include "native/window_layer.h"

namespace lx1::native {

std::unique_ptr<window_layer> make_headless_layer();

}  // namespace lx1::native
