#pragma once
#include "ps_globals.h"

namespace lx1 {

// Runs the component's editor in a window on Photoshop's window until the user closes it;
// false (result -109) when it cannot open.
bool run_modal_editor(plugin_globals& g);

}  // namespace lx1
