// Entry point, about, global setup and setdown, and the plug-in property list.
#include "aex_entry.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "aex_globals.h"
#include "aex_host_interface.h"
#include "lx1/log.h"
#include "lx1/module.h"

namespace lx1 {
namespace {

constexpr float inv255 = 1.0f / 255.0f;  // 0x3B808081
// Steps per channel of the colour grid. lookup_color in aex_host_interface.cpp walks the same
// layout with a constant of its own, so the two must change together. With a step of 15, level 17
// gives 255, the top of the 0 to 255 range.
constexpr int32_t grid_side = 18;
constexpr int32_t grid_pixels = grid_side * grid_side * grid_side;  // 5832
constexpr const char* credit_mark = "(c)";

std::string version_text(const std::array<int32_t, 4>& v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

// Needs no applied effect: a component and host object made for this call supply the names and
// versions.
PF_Err aex_about(PF_InData* in_data, PF_OutData* out_data) {
  aex_suite_cache suites(in_data);
  const auto component = aex_make_component();
  if (!component) return PF_Err_OUT_OF_MEMORY;
  const auto host = std::make_shared<aex_host_interface>(component);
  component->set_host(host);
  std::string text = component->get_name() + " v" + version_text(component->get_version()) + "\n" + credit_mark + " " +
                     component->get_vendor() + "\n\nHost name: " + host->get_name() +
                     "\nHost version: v" + version_text(host->get_version());
  // Everything needed is already copied into the text, so the host object goes before the suite
  // request below, which can throw.
  component->release_host();
  if (text.size() > PF_MAX_EFFECT_MSG_LEN) text.resize(PF_MAX_EFFECT_MSG_LEN);
  const auto& ansi = suites.get<PF_ANSISuite1>(kPFANSISuite, kPFANSISuiteVersion1);
  // The text is an argument of "%s", so a percent sign in a name is printed and not read as a
  // format.
  ansi.sprintf(out_data->return_msg, "%s", text.c_str());
  return PF_Err_NONE;
}

// Makes two float worlds of 5832 x 1 pixels. The first gets the working-space colours here; the
// second receives their view-transformed counterparts later, in fetch_view. Failure is not
// reported: fetch_view leaves colour conversion off when either world is null.
void make_color_grid(aex_suite_cache& suites) {
  aex_process_state& state = aex_state();
  const auto& worlds = suites.worlds();
  for (AEGP_WorldH& grid : state.grid) {
    // A second global setup makes the grid anew; the old worlds go back first.
    if (grid) worlds.AEGP_Dispose(grid);
    grid = nullptr;
    if (worlds.AEGP_New(0, AEGP_WorldType_32, grid_pixels, 1, &grid) != 0) grid = nullptr;
  }
  float* base = nullptr;
  if (!state.grid[0] || worlds.AEGP_GetBaseAddr32(state.grid[0], &base) != 0 || !base) return;
  std::memset(base, 0, sizeof(float) * 4 * grid_pixels);
  // Colour (i, j, k) is pixel (i * 18 + j) * 18 + k, stored as alpha, red, green, blue. For (1, 2,
  // 3) that is pixel 363, holding 1, 15/255, 30/255 and 45/255. The world is a single row, so the
  // pointer runs straight through with no row stride.
  for (int32_t i = 0; i < grid_side; ++i)
    for (int32_t j = 0; j < grid_side; ++j)
      for (int32_t k = 0; k < grid_side; ++k, base += 4) {
        base[0] = 1.0f;
        base[1] = static_cast<float>(i * 15) * inv255;
        base[2] = static_cast<float>(j * 15) * inv255;
        base[3] = static_cast<float>(k * 15) * inv255;
      }
}

PF_Err aex_global_setup(PF_InData* in_data, PF_OutData* out_data) {
  aex_suite_cache suites(in_data);
  {
    // This component lives only for the block, to report its version.
    const auto component = aex_make_component();
    if (!component) return PF_Err_OUT_OF_MEMORY;
    out_data->my_version = aex_packed_version(component->get_version());
  }
  // The same two constants go into the property list; After Effects expects both places to agree.
  out_data->out_flags = int32_t(aex_out_flags);
  out_data->out_flags2 = int32_t(aex_out_flags2);
  void* module = nullptr;
  if (in_data->utils && in_data->utils->get_platform_data &&
      in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_RES_DLLINSTANCE, &module) != 0)
    module = nullptr;
  // A host without a module handle to give (not Windows): the module finds its own.
  set_module_handle(module ? module : own_module_handle());
  // The grid needs the AEGP world suite, so it is made only in After Effects. A host that is
  // neither of these two leaves host_kind at -1.
  if (in_data->appl_id == PF_APPL_ID_AFTER_EFFECTS) {
    aex_state().host_kind.store(host_kind::after_effects);
    make_color_grid(suites);
  } else if (in_data->appl_id == PF_APPL_ID_PREMIERE) {
    aex_state().host_kind.store(host_kind::premiere);
  }
  return PF_Err_NONE;
}

PF_Err aex_global_setdown(PF_InData* in_data) {
  aex_process_state& state = aex_state();
  // The world suite is requested only when there is a world to give back, so a host that never had
  // a grid is not asked for it.
  if (state.grid[0] || state.grid[1]) {
    aex_suite_cache suites(in_data);
    const auto& worlds = suites.worlds();
    for (AEGP_WorldH& grid : state.grid) {
      if (grid) worlds.AEGP_Dispose(grid);
      grid = nullptr;
    }
  }
  // Drains the registry one entry at a time, so that no registered component keeps its host object
  // after setdown.
  while (auto entry = aex_instance_registry().take_first()) {
    if (entry->second && entry->second->component) entry->second->component->release_host();
  }
  return PF_Err_NONE;
}

PF_Err dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT: return aex_about(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP: return aex_global_setup(in_data, out_data);
    case PF_Cmd_GLOBAL_SETDOWN: return aex_global_setdown(in_data);
    case PF_Cmd_PARAMS_SETUP: return aex_params_setup(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETUP: return aex_sequence_setup(in_data, out_data);
    case PF_Cmd_SEQUENCE_RESETUP: return aex_sequence_resetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_FLATTEN: return aex_sequence_flatten(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETDOWN: return aex_sequence_setdown(in_data, out_data);
    case PF_Cmd_DO_DIALOG: return aex_do_dialog(in_data, out_data, params);
    case PF_Cmd_FRAME_SETUP: return aex_frame_setup(in_data, params);
    case PF_Cmd_RENDER: return aex_render(in_data, params, output);
    case PF_Cmd_FRAME_SETDOWN: return aex_frame_setdown(in_data);
    case PF_Cmd_USER_CHANGED_PARAM:
      // The index comes from the host and is checked against the parameter count before use.
      // Pulling comes before pushing, so the push works from a component that already has the
      // user's new value.
      if (extra && params) {
        const int32_t index = static_cast<const PF_UserChangedParamExtra*>(extra)->param_index;
        if (index >= 0 && index < in_data->num_params && params[index]) {
          aex_pull_parameter(in_data, params[index]);
          aex_push_parameters(in_data, out_data, params);
        }
      }
      return PF_Err_NONE;
    case PF_Cmd_UPDATE_PARAMS_UI: return aex_update_params_ui(in_data, out_data, params);
    // A command without a handler counts as success.
    default: return PF_Err_NONE;
  }
}

// Low byte first: 0x01020304 is stored as 04 03 02 01.
void append_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The first character lands in the top byte, so "8BIM" becomes 0x3842494D, and append_u32 then
// stores it reversed, as "MIB8".
uint32_t four_cc(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}
// One property is the signature, the key, a zero, the data length and the data, each number in 32
// bits.
void append_property(std::vector<uint8_t>& out, const char (&key)[5], std::vector<uint8_t> data) {
  append_u32(out, four_cc("8BIM"));
  append_u32(out, four_cc(key));
  append_u32(out, 0);
  append_u32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // This padding is not counted in the length just written: the two bytes of "eINF" are stored
  // with length 2 and followed by two zeros.
  for (size_t n = data.size(); n % 4; ++n) out.push_back(0);
}
// Padding added here becomes part of the data, so append_property does count it in the length.
std::vector<uint8_t> padded(std::vector<uint8_t> data) {
  while (data.size() % 4) data.push_back(0);
  return data;
}
// A length byte, then the text, then zeros up to a multiple of four: "Lumentra" takes 1 + 8 = 9
// bytes and is padded to 12. The single length byte limits the text to 255 characters.
std::vector<uint8_t> pascal(const std::string& text) {
  std::vector<uint8_t> d{uint8_t(text.size())};
  d.insert(d.end(), text.begin(), text.end());
  return padded(d);
}
std::vector<uint8_t> u32_data(uint32_t v) {
  std::vector<uint8_t> d;
  append_u32(d, v);
  return d;
}

}  // namespace

uint32_t aex_packed_version(const std::array<int32_t, 4>& v) {
  return ((uint32_t(v[0] >> 3) & 0xF) << 26) | ((uint32_t(v[0]) & 7) << 19) | ((uint32_t(v[1]) & 0xF) << 15) |
         ((uint32_t(v[2]) & 0xF) << 11) | (uint32_t(v[3]) & 0x1FF);
}

std::vector<uint8_t> aex_pipl_bytes() {
  std::vector<uint8_t> out{1, 0};
  append_u32(out, 0);
  // The number of properties that follow; adding or removing an append_property call below means
  // changing it.
  append_u32(out, 12);
  append_property(out, "kind", u32_data(four_cc("eFKT")));
  append_property(out, "name", pascal("Velvane"));
  append_property(out, "catg", pascal("Lumentra"));
  std::string entry = "EntryPointFunc";
  std::vector<uint8_t> entry_bytes(entry.begin(), entry.end());
  entry_bytes.push_back(0);
  append_property(out, "8664", padded(entry_bytes));
  append_property(out, "ePVR", {2, 0, 0, 0});
  append_property(out, "eSVR", {13, 0, 25, 0});
  // A literal, whereas global setup packs the version the component reports, so a version change
  // concerns both places.
  append_property(out, "eVER", u32_data(aex_packed_version({3, 5, 0, 0})));
  append_property(out, "eINF", {0, 0});
  append_property(out, "eGLO", u32_data(aex_out_flags));
  append_property(out, "eGL2", u32_data(aex_out_flags2));
  append_property(out, "eMNA", pascal("Velvane"));
  append_property(out, "aeFL", u32_data(0));
  return out;
}

}  // namespace lx1

extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data,
                                                                        PF_OutData* out_data, PF_ParamDef* params[],
                                                                        PF_LayerDef* output, void* extra) {
  // The one exception boundary: a thrown error code is returned; nothing else reaches the host.
  try {
    // The handlers read these two pointers without checking them again.
    if (!in_data || !out_data) return PF_Err_BAD_CALLBACK_PARAM;
    return lx1::dispatch(cmd, in_data, out_data, params, output, extra);
  } catch (int32_t code) {
    return code;
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to come first to return the
    // memory error.
    lx1::log("Command {0} ran out of memory.", cmd);
    return PF_Err_OUT_OF_MEMORY;
  } catch (const std::exception& e) {
    lx1::log("Command {0} failed: {1}", cmd, e.what());
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  } catch (...) {
    lx1::log("Command {0} failed.", cmd);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}

// Linux stand-in for the "PIPL" resource 16000: the same bytes as exported data, which a host
// reads from the module before it sends the first command.
struct aex_pipl_resource {
  uint32_t type;  // "PIPL"
  int32_t id;     // 16000
  int32_t language;
  uint32_t size;
  uint8_t bytes[512];
};
extern "C" __attribute__((visibility("default"))) aex_pipl_resource VelvanePiPL;
// Filled by a dynamic initializer while the module loads, before a host can look the symbol up.
aex_pipl_resource VelvanePiPL = [] {
  aex_pipl_resource r{0x5049504C, 16000, 1033, 0, {}};
  const auto bytes = lx1::aex_pipl_bytes();
  // A list longer than the array is reported as size 0 and not cut short. The present one takes 10
  // header bytes, 12 * 16 for property headers and 76 of data, 278 in all.
  r.size = uint32_t(bytes.size() <= sizeof r.bytes ? bytes.size() : 0);
  std::memcpy(r.bytes, bytes.data(), r.size);
  return r;
}();
