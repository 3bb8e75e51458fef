#pragma once
#include "ps_globals.h"

namespace lx1 {

// Runs the component's editor in a window on Photoshop's window until the user closes it;
// false (result -109) when it cannot open.
bool run_modal_editor(plugin_globals& g);

class ps_host_interface;
// The session itself, once the component and its Photoshop host object are known.
bool ps_editor_session(plugin_globals& g, icomponent_v1& c, ps_host_interface& host);

}  // namespace lx1
