#pragma once
// The filter's process-wide state and its per-instance globals record. Photoshop calls the
// filter on one thread, so nothing here is locked.
#include <array>
#include <cstdint>
#include <memory>

#include "lx1/component.h"
#include "ps/ps_filter.h"

namespace lx1 {

// One per filter instance; Photoshop keeps its address in the entry's data slot between
// calls. Never freed: the host may call again at any time while the module is loaded.
struct plugin_globals {
  int16_t* result = nullptr;
  ps::filter_record* filter = nullptr;
  const ps::read_image_document_desc* document = nullptr;
  const ps::channel_ports_suite* channel_ports = nullptr;
  const ps::buffer_suite* buffer = nullptr;  // required of the host, never used
};

// Process-wide values (see ps_entry.cpp).
const ps::sp_basic_suite* ps_sp_basic();
plugin_globals* ps_current_globals();
std::array<int32_t, 4> ps_host_version();
uint32_t ps_host_interface_id();

// The one component of the process; the first call attaches its host object.
icomponent_v1* ps_get_component();

// Sets the result code of the current call (when there is one).
inline void ps_set_result(plugin_globals& g, int32_t code) {
  if (g.result) *g.result = static_cast<int16_t>(code);
}
inline int32_t ps_result(const plugin_globals& g) { return g.result ? *g.result : 0; }

// Makes the one-byte parameters handle when the record has none (-108 when it cannot).
void ps_ensure_parameters_handle(plugin_globals& g);
// The show-editor flag in the parameters handle: false without a handle.
bool ps_show_editor_flag(plugin_globals& g);
void ps_set_show_editor_flag(plugin_globals& g, bool on);

}  // namespace lx1
