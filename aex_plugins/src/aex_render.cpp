// Rendering: frame setup copies the frame's parameter values in and rebuilds the lattice;
// render grades every pixel inside the host's own iteration; frame setdown announces the end.
#include <cstring>
#include <mutex>

#include "aex_entry.h"
#include "aex_globals.h"
#include "aex_host_interface.h"

namespace lx1 {
namespace {

// Scale factors between host channels and the working range: 16-bit worlds scale by 32767
// although their white is 32768, so white reads the lattice's top plane (just above 1).
constexpr float in_scale_8 = 1.0f / 255.0f;      // 0x3B808081
constexpr float out_scale_8 = 255.0f;
constexpr float in_scale_16 = 1.0f / 32767.0f;   // 0x38000100
constexpr float out_scale_16 = 32767.0f;

// Truncated toward zero; only the low bits of the channel are kept, as the host's integer
// store would. The float to 64-bit conversion stays defined for every finite result.
template <typename Channel>
Channel store(float v) {
  return static_cast<Channel>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

PF_Err aex_pixel_8(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out) {
  const float4 c{float(in->alpha) * in_scale_8, float(in->red) * in_scale_8, float(in->green) * in_scale_8,
                 float(in->blue) * in_scale_8};
  float4 r;
  static_cast<icomponent_v1*>(refcon)->transform_color(x, y, c, r);
  *out = PF_Pixel{store<uint8_t>(r.a * out_scale_8), store<uint8_t>(r.r * out_scale_8), store<uint8_t>(r.g * out_scale_8),
                  store<uint8_t>(r.b * out_scale_8)};
  return PF_Err_NONE;
}

PF_Err aex_pixel_16(void* refcon, int32_t x, int32_t y, PF_Pixel16* in, PF_Pixel16* out) {
  const float4 c{float(in->alpha) * in_scale_16, float(in->red) * in_scale_16, float(in->green) * in_scale_16,
                 float(in->blue) * in_scale_16};
  float4 r;
  static_cast<icomponent_v1*>(refcon)->transform_color(x, y, c, r);
  *out = PF_Pixel16{store<uint16_t>(r.a * out_scale_16), store<uint16_t>(r.r * out_scale_16),
                    store<uint16_t>(r.g * out_scale_16), store<uint16_t>(r.b * out_scale_16)};
  return PF_Err_NONE;
}

PF_Err aex_render_layer(PF_InData* in_data, icomponent_v1& component, PF_LayerDef* input, PF_LayerDef* output) {
  if (!in_data->utils || !input || !output) return PF_Err_BAD_CALLBACK_PARAM;
  const int32_t final = output->extent_hint.bottom - output->extent_hint.top;
  if (output->world_flags & PF_WorldFlag_DEEP) {
    if (!in_data->utils->iterate16) return PF_Err_BAD_CALLBACK_PARAM;
    return in_data->utils->iterate16(in_data, 0, final, input, nullptr, &component, aex_pixel_16, output);
  }
  if (!in_data->utils->iterate) return PF_Err_BAD_CALLBACK_PARAM;
  return in_data->utils->iterate(in_data, 0, final, input, nullptr, &component, aex_pixel_8, output);
}

}  // namespace

PF_Err aex_frame_setup(PF_InData* in_data, PF_ParamDef* params[]) {
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  aex_suite_cache suites(in_data);
  const auto component = aex_component_of(suites, in_data->sequence_data);
  if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const auto host = std::dynamic_pointer_cast<aex_host_interface>(component->get_host());
  if (!host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  std::lock_guard<std::mutex> lock(aex_render_mutex());
  if (params)
    for (int32_t i = 0; i < component->get_parameter_count(); ++i)
      if (params[i + 1]) aex_pull_parameter(in_data, params[i + 1]);
  host->notify(host_event(event_render_setup, invalid_id));
  return PF_Err_NONE;
}

PF_Err aex_render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
  std::lock_guard<std::mutex> lock(aex_render_mutex());
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  aex_suite_cache suites(in_data);
  const auto component = aex_component_of(suites, in_data->sequence_data);
  if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const auto host = component->get_host();
  if (!host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const PF_Err result = aex_render_layer(in_data, *component, params && params[0] ? &params[0]->u.ld : nullptr, output);
  if (result == PF_Err_NONE) host->notify(host_event(event_render, invalid_id));
  return result;
}

PF_Err aex_frame_setdown(PF_InData* in_data) {
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  aex_suite_cache suites(in_data);
  const auto component = aex_component_of(suites, in_data->sequence_data);
  if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const auto host = component->get_host();
  if (!host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  host->notify(host_event(event_render_setdown, invalid_id));
  return PF_Err_NONE;
}

}  // namespace lx1
