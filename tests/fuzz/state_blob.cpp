// The component state blob as hosts and presets hand it back: load, rebuild, grade, save.
#include <cmath>

#include "component.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& c = *lx1::fuzz::the_product().component;
  const std::vector<uint8_t> blob(data, data + size);
  for (bool from_host : {true, false}) {
    const std::vector<uint8_t> before = c.save_state();
    if (!c.load_state(blob, from_host)) {
      if (c.save_state() != before) __builtin_trap();  // a refused blob changes nothing
      continue;
    }
    c.handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
    const lx1::float4 probes[] = {{1, 0, 0, 0}, {1, 0.5f, 0.25f, 0.75f}, {1, 1, 1, 1}};
    for (const lx1::float4& in : probes) {
      lx1::float4 out{};
      c.transform_color(0, 0, in, out);
    }
    c.handle_event(lx1::host_event(lx1::event_render_setdown, lx1::invalid_id));
    // What was taken must save and load back.
    const std::vector<uint8_t> saved = c.save_state();
    if (!c.load_state(saved, false)) __builtin_trap();
  }
  return 0;
}
