// The options dialog: the component's editor in a window on the host's main window, with a
// live preview of the current frame, run modally until the user closes it.
#include <memory>
#include <string>

#include "aex_entry.h"
#include "aex_globals.h"
#include "aex_host_interface.h"
#include "lx1/image.h"
#include "lx1/log.h"
#include "lx1/window.h"

namespace lx1 {
namespace {

constexpr uint64_t preview_side = 1600;

// An unowned view of a host world's pixels.
image wrap_world(const PF_EffectWorld& world) {
  image img;
  if (!world.data || world.width <= 0 || world.height <= 0 || world.rowbytes <= 0) return img;
  img.data = static_cast<uint8_t*>(world.data);
  img.width = uint64_t(world.width);
  img.height = uint64_t(world.height);
  img.row_bytes = uint64_t(world.rowbytes);
  img.pixel_type = (world.world_flags & PF_WorldFlag_DEEP) ? argb15 : argb8;
  img.owns_data = false;
  return img;
}

std::shared_ptr<image> preview_of(const PF_EffectWorld& world) {
  auto preview = std::make_shared<image>();
  const image wrapper = wrap_world(world);
  if (!wrapper.empty()) preview->downscale_from(wrapper, preview_side);
  return preview;
}

}  // namespace

// One preview pass, only when something changed since the last one.
void aex_render_preview(icomponent_v1& component, const std::shared_ptr<image>& a, const std::shared_ptr<image>& b) {
  const auto host = component.get_host();
  if (!a || !b || !host || !host->is_dirty()) return;
  // Render threads never touch this component (they grade with graders of their own), so
  // the preview needs no lock.
  host->notify(host_event(event_render_setup, invalid_id, a));
  if (!a->empty() && b->width == a->width && b->height == a->height && a->pixel_type == argb32f &&
      b->pixel_type == argb32f) {
    for (uint64_t y = 0; y < a->height; ++y) {
      const auto* src = reinterpret_cast<const float4*>(a->row(a->bottom_up ? a->height - 1 - y : y));
      auto* dst = reinterpret_cast<float4*>(b->row(b->bottom_up ? b->height - 1 - y : y));
      for (uint64_t x = 0; x < a->width; ++x) component.transform_color(int32_t(x), int32_t(y), src[x], dst[x]);
    }
  }
  host->notify(host_event(event_render, invalid_id, a, b));
  host->notify(host_event(event_render_setdown, invalid_id));
}

// The modal editor session on an instance whose component made a view.
void aex_run_editor(PF_InData* in_data, icomponent_v1& component, aex_host_interface& host,
                    const std::shared_ptr<iview_v1>& view) {
  aex_frame_context context(in_data, &host);
  const std::string title = component.get_vendor() + " - " + component.get_name();
  const native_window parent = aex_main_window(in_data);
  const auto win = get_window_class("lx_icon").create_window(view->preferred_size(), title, parent);
  if (view->open_editor(win)) win->after_open();
  host.request_redraw();
  const auto input = preview_of(context.input_world());
  const auto output = preview_of(context.output_world());
  while (view->is_open()) {
    aex_render_preview(component, input, output);
    view->idle();
  }
  win->clear_user_data();
  view->close_editor();
}

PF_Err aex_do_dialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]) {
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  std::shared_ptr<icomponent_v1> component;
  {
    aex_suite_cache suites(in_data);
    component = aex_component_of(suites, in_data->sequence_data);
  }
  if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const auto host = std::dynamic_pointer_cast<aex_host_interface>(component->get_host());
  if (!host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  // The editor starts from the host's values at the current time (renders no longer leave
  // their frame's values in this component).
  if (params)
    for (int32_t i = 0; i < component->get_parameter_count() && i + 1 < in_data->num_params; ++i)
      aex_pull_into(*component, params[i + 1]);
  const auto view = component->create_view();
  if (!view) {
    log("The options dialog was asked for, but this build has no editor to open.");
    return PF_Err_NONE;
  }
  if (!windows_can_be_shown()) {
    log("No display: the options dialog cannot open its editor.");
    return PF_Err_NONE;
  }
  aex_run_editor(in_data, *component, *host, view);
  aex_push_parameters(in_data, out_data, params);
  aex_sequence_flatten(in_data, out_data);
  return PF_Err_NONE;
}

}  // namespace lx1
