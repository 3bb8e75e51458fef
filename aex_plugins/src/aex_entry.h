#pragma once
// The commands of the After Effects adapter, by file: entry and global commands
// (aex_entry.cpp), host parameters (aex_params.cpp), sequence data (aex_state.cpp),
// rendering (aex_render.cpp) and the options dialog (aex_editor.cpp).
#include <cstdint>
#include <vector>

#include "aex/ae_effect.h"
#include "lx1/component.h"

namespace lx1 {

// What global setup reports and the property list holds.
inline constexpr uint32_t aex_out_flags = 0x06008430;
inline constexpr uint32_t aex_out_flags2 = 0x18008040;
uint32_t aex_packed_version(const std::array<int32_t, 4>& version);
std::vector<uint8_t> aex_pipl_bytes();

PF_Err aex_params_setup(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_pull_parameter(PF_InData* in_data, const PF_ParamDef* def);
// Sets one host value into the framework parameter of the same name, as a host change.
void aex_pull_into(icomponent_v1& component, const PF_ParamDef* def);
PF_Err aex_push_parameters(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);
PF_Err aex_update_params_ui(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

class aex_instance;
class aex_suite_cache;
std::shared_ptr<aex_instance> aex_find_instance(const uint8_t* header, uint64_t size);
std::shared_ptr<icomponent_v1> aex_find_component(const uint8_t* header, uint64_t size);
// The instance (or its component) of these sequence data, locked only while the header is
// read; empty when the data are too short or their identifier is not registered.
std::shared_ptr<aex_instance> aex_instance_of(aex_suite_cache& suites, PF_Handle sequence_data);
std::shared_ptr<icomponent_v1> aex_component_of(aex_suite_cache& suites, PF_Handle sequence_data);
PF_Err aex_sequence_setup(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_sequence_resetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_sequence_flatten(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_sequence_setdown(PF_InData* in_data, PF_OutData* out_data);

PF_Err aex_frame_setup(PF_InData* in_data, PF_ParamDef* params[]);
PF_Err aex_render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err aex_frame_setdown(PF_InData* in_data);

PF_Err aex_do_dialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

// The sequence-data header in front of the state.
inline constexpr uint32_t aex_sequence_magic = 0x61657831;  // "aex1"
inline constexpr uint64_t aex_header_size = 16;
struct aex_sequence_header {
  uint32_t magic;
  int32_t state_size;
  int64_t instance_id;
};
static_assert(sizeof(aex_sequence_header) == aex_header_size);

}  // namespace lx1
