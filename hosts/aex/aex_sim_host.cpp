#include "aex_sim_host.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <thread>

#include "ofx/module.h"

#ifndef LX_AEX_PLUGIN_PATH
#define LX_AEX_PLUGIN_PATH ""
#endif

namespace aexsim {

owned_world::owned_world(int32_t width, int32_t height, bool deep, int32_t padding) {
  world.width = width;
  world.height = height;
  world.world_flags = deep ? PF_WorldFlag_DEEP : 0;
  world.rowbytes = width * (deep ? 8 : 4) + padding;
  pixels.assign(size_t(world.rowbytes) * size_t(height), 0);
  world.data = pixels.data();
  world.extent_hint = PF_Rect{0, 0, width, height};
}

std::vector<PF_ParamDef*> instance::param_pointers() {
  std::vector<PF_ParamDef*> out;
  for (auto& d : defs) out.push_back(&d);
  return out;
}

int32_t find_param(const instance& inst, const std::string& name) {
  for (size_t i = 0; i < inst.defs.size(); ++i)
    if (name == inst.defs[i].name) return int32_t(i);
  return -1;
}

namespace {
host* g_host = nullptr;

std::string key_of(const char* name, int32_t version) { return std::string(name) + "/" + std::to_string(version); }
}  // namespace

struct host::state {
  mutable std::mutex mutex;
  std::vector<std::string> violations;
  // handles
  struct block {
    std::vector<uint8_t> bytes;
    int32_t locks = 0;
  };
  std::map<PF_Handle, std::unique_ptr<block>> handles;
  std::map<PF_Handle, std::unique_ptr<void*>> handle_cells;
  // suites
  std::map<std::string, int32_t> acquired;
  // worlds
  struct world {
    int32_t type, width, height;
    uint64_t row_bytes;
    std::vector<uint8_t> pixels;
  };
  std::map<AEGP_WorldH, std::unique_ptr<world>> worlds;
  std::set<PF_EffectWorld*> utility_worlds_outstanding;
  std::map<void*, std::vector<uint8_t>> utility_world_pixels;
  int32_t effects = 0, streams = 0, receipts = 0, options = 0, checked_out = 0;
  std::map<AEGP_StreamRefH, std::pair<instance*, int32_t>> stream_targets;
  std::map<AEGP_EffectRefH, instance*> effect_targets;
  int64_t next_id = 1;
  instance* adding = nullptr;  // where add_param appends
  int32_t add_calls = 0;
  std::map<AEGP_FrameReceiptH, AEGP_WorldH> receipt_worlds;
  std::map<AEGP_LayerRenderOptionsH, instance*> option_targets;

  template <typename T>
  T fresh() {
    return reinterpret_cast<T>(static_cast<intptr_t>(next_id++ * 16));
  }
};

host* host::current() { return g_host; }

void host::violate(const std::string& what) {
  std::lock_guard<std::mutex> lock(s_->mutex);
  s_->violations.push_back(what);
}

bool host::failing(const std::string& key) {
  std::lock_guard<std::mutex> lock(s_->mutex);
  return fail.count(key) != 0;
}

namespace cb {
host& H() { return *host::current(); }
host::state& S() { return *host::current()->s_; }
instance* inst_of(PF_ProgPtr ref) { return reinterpret_cast<instance*>(ref); }

// ---- Handle suite ----
PF_Handle new_handle(uint64_t size) {
  if (H().failing("new_handle")) return nullptr;
  std::lock_guard<std::mutex> lock(S().mutex);
  auto b = std::make_unique<host::state::block>();
  b->bytes.assign(size, 0xCD);  // the host's new memory is not cleared
  auto cell = std::make_unique<void*>(b->bytes.data());
  PF_Handle h = cell.get();
  S().handles[h] = std::move(b);
  S().handle_cells[h] = std::move(cell);
  return h;
}
void* lock_handle(PF_Handle h) {
  if (H().failing("lock_handle") || (h && h == H().unlockable)) return nullptr;
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().handles.find(h);
  if (it == S().handles.end()) {
    S().violations.push_back("lock of an unknown handle");
    return nullptr;
  }
  if (it->second->bytes.empty()) return nullptr;  // no memory behind an empty handle
  ++it->second->locks;
  return it->second->bytes.data();
}
void unlock_handle(PF_Handle h) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().handles.find(h);
  if (it == S().handles.end() || it->second->locks <= 0) {
    S().violations.push_back("unlock of a handle that is not locked");
    return;
  }
  --it->second->locks;
}
void dispose_handle(PF_Handle h) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().handles.find(h);
  if (it == S().handles.end()) {
    S().violations.push_back("dispose of an unknown handle");
    return;
  }
  if (it->second->locks) S().violations.push_back("dispose of a locked handle");
  S().handles.erase(it);
  S().handle_cells.erase(h);
}
uint64_t handle_size(PF_Handle h) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().handles.find(h);
  if (it == S().handles.end()) {
    S().violations.push_back("size of an unknown handle");
    return 0;
  }
  return it->second->bytes.size();
}
PF_Err resize_handle(uint64_t size, PF_Handle* h) {
  if (H().failing("resize_handle")) return PF_Err_OUT_OF_MEMORY;
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = h ? S().handles.find(*h) : S().handles.end();
  if (it == S().handles.end()) {
    S().violations.push_back("resize of an unknown handle");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  if (it->second->locks) {
    S().violations.push_back("resize of a locked handle");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  it->second->bytes.resize(size, 0xCD);
  *S().handle_cells[*h] = it->second->bytes.data();
  return PF_Err_NONE;
}
const PF_HandleSuite2 handle_suite{new_handle, lock_handle, unlock_handle, dispose_handle, handle_size, resize_handle};

// ---- ANSI ----
int32_t ansi_sprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char text[4096];
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n > PF_MAX_EFFECT_MSG_LEN) H().violate("sprintf of " + std::to_string(n) + " characters into the message");
  const size_t len = std::min(std::strlen(text), size_t(PF_MAX_EFFECT_MSG_LEN));
  std::memcpy(buffer, text, len);
  buffer[len] = 0;
  return n;
}
const PF_ANSISuite1 ansi_suite{ansi_sprintf};
char* ansi_strcpy(char* dst, const char* src) {
  if (std::strlen(src) > PF_MAX_EFFECT_PARAM_NAME_LEN) H().violate(std::string("strcpy of a long name: ") + src);
  return std::strcpy(dst, src);
}

// ---- Effect UI, param utils ----
PF_Err set_options_button(PF_ProgPtr, const char* name) {
  H().options_button = name ? name : "";
  return PF_Err_NONE;
}
const PF_EffectUISuite1 effect_ui_suite{set_options_button};
PF_Err update_param_ui(PF_ProgPtr ref, int32_t index, const PF_ParamDef* def) {
  instance* inst = inst_of(ref);
  if (!inst || index <= 0 || size_t(index) >= inst->defs.size()) {
    H().violate("PF_UpdateParamUI with a bad index");
    return PF_Err_INVALID_INDEX;
  }
  inst->updated_ui[index] = def->ui_flags;
  return PF_Err_NONE;
}
const PF_ParamUtilsSuite3 param_utils_suite{update_param_ui};

// ---- Worlds ----
host::state::world* world_of(AEGP_WorldH h) {
  auto it = S().worlds.find(h);
  return it == S().worlds.end() ? nullptr : it->second.get();
}
PF_Err world_new(AEGP_PluginID, int32_t type, int32_t width, int32_t height, AEGP_WorldH* out) {
  if (H().failing("world_new") || !out) return PF_Err_OUT_OF_MEMORY;
  if (type < AEGP_WorldType_8 || type > AEGP_WorldType_32 || width <= 0 || height <= 0) {
    H().violate("world of a bad type or size");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  std::lock_guard<std::mutex> lock(S().mutex);
  auto w = std::make_unique<host::state::world>();
  const uint64_t px = type == AEGP_WorldType_8 ? 4 : type == AEGP_WorldType_16 ? 8 : 16;
  w->type = type, w->width = width, w->height = height, w->row_bytes = px * uint64_t(width) + 16;
  w->pixels.assign(w->row_bytes * uint64_t(height), 0x5A);
  *out = S().fresh<AEGP_WorldH>();
  S().worlds[*out] = std::move(w);
  return PF_Err_NONE;
}
PF_Err world_dispose(AEGP_WorldH h) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (!S().worlds.erase(h)) S().violations.push_back("dispose of an unknown world");
  return PF_Err_NONE;
}
PF_Err world_type(AEGP_WorldH h, int32_t* type) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto* w = world_of(h);
  if (!w) return PF_Err_BAD_CALLBACK_PARAM;
  *type = w->type;
  return PF_Err_NONE;
}
PF_Err world_size(AEGP_WorldH h, int32_t* width, int32_t* height) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto* w = world_of(h);
  if (!w) return PF_Err_BAD_CALLBACK_PARAM;
  *width = w->width, *height = w->height;
  return PF_Err_NONE;
}
PF_Err world_row_bytes(AEGP_WorldH h, uint64_t* rb) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto* w = world_of(h);
  if (!w) return PF_Err_BAD_CALLBACK_PARAM;
  *rb = w->row_bytes;
  return PF_Err_NONE;
}
template <typename T, int32_t Type>
PF_Err world_base(AEGP_WorldH h, T** base) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto* w = world_of(h);
  if (!w || w->type != Type) {
    S().violations.push_back("base address of a world at another depth");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  *base = reinterpret_cast<T*>(w->pixels.data());
  return PF_Err_NONE;
}
PF_Err world_fill_out(AEGP_WorldH h, PF_EffectWorld* out) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto* w = world_of(h);
  if (!w || !out) return PF_Err_BAD_CALLBACK_PARAM;
  *out = PF_EffectWorld{};
  out->world_flags = w->type == AEGP_WorldType_16 ? PF_WorldFlag_DEEP : 0;
  out->data = w->pixels.data();
  out->rowbytes = int32_t(w->row_bytes);
  out->width = w->width, out->height = w->height;
  out->extent_hint = PF_Rect{0, 0, w->width, w->height};
  return PF_Err_NONE;
}
const AEGP_WorldSuite3 world_suite{world_new,
                                   world_dispose,
                                   world_type,
                                   world_size,
                                   world_row_bytes,
                                   world_base<PF_Pixel, AEGP_WorldType_8>,
                                   world_base<PF_Pixel16, AEGP_WorldType_16>,
                                   world_base<float, AEGP_WorldType_32>,
                                   world_fill_out};

// ---- Colour settings: the view shows working colours unchanged ----
PF_Err view_has_xform(PF_ProgPtr, AEGP_ItemViewP view, int32_t* has) {
  if (!view) return PF_Err_BAD_CALLBACK_PARAM;
  *has = H().view_has_transform ? 1 : 0;
  return PF_Err_NONE;
}
PF_Err transform_to_view(PF_ProgPtr, AEGP_ItemViewP view, AEGP_WorldH src, AEGP_WorldH dst) {
  if (H().failing("transform") || !view) return PF_Err_BAD_CALLBACK_PARAM;
  std::lock_guard<std::mutex> lock(S().mutex);
  auto* a = world_of(src);
  auto* b = world_of(dst);
  if (!a || !b || a->type != b->type || a->width != b->width || a->height != b->height) {
    S().violations.push_back("colour transform between unlike worlds");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  if (a != b) b->pixels = a->pixels;
  return PF_Err_NONE;
}
const PF_ColorSettingsSuite3 colour_suite{view_has_xform, transform_to_view};

// ---- Effects and streams ----
PF_Err new_effect(AEGP_PluginID, PF_ProgPtr ref, AEGP_EffectRefH* out) {
  if (H().failing("effect_handle") || !out || !inst_of(ref)) return PF_Err_BAD_CALLBACK_PARAM;
  std::lock_guard<std::mutex> lock(S().mutex);
  *out = S().fresh<AEGP_EffectRefH>();
  S().effect_targets[*out] = inst_of(ref);
  ++S().effects;
  return PF_Err_NONE;
}
const AEGP_PFInterfaceSuite1 pf_interface_suite{new_effect};
PF_Err dispose_effect(AEGP_EffectRefH e) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (!S().effect_targets.erase(e)) S().violations.push_back("dispose of an unknown effect handle");
  else --S().effects;
  return PF_Err_NONE;
}
const AEGP_EffectSuite effect_suite{dispose_effect};
PF_Err new_stream(AEGP_PluginID, AEGP_EffectRefH e, int32_t index, AEGP_StreamRefH* out) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().effect_targets.find(e);
  if (it == S().effect_targets.end() || index <= 0 || size_t(index) >= it->second->defs.size()) {
    S().violations.push_back("stream of an unknown effect or index " + std::to_string(index));
    return PF_Err_INVALID_INDEX;
  }
  *out = S().fresh<AEGP_StreamRefH>();
  S().stream_targets[*out] = {it->second, index};
  ++S().streams;
  return PF_Err_NONE;
}
PF_Err set_stream(AEGP_PluginID, AEGP_StreamRefH s, AEGP_StreamValue2* value) {
  if (H().failing("stream_write")) return PF_Err_BAD_CALLBACK_PARAM;
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().stream_targets.find(s);
  if (it == S().stream_targets.end() || !value || value->streamH != s) {
    S().violations.push_back("stream write to an unknown stream");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  it->second.first->streams[it->second.second] = *value;
  ++it->second.first->stream_writes;
  return PF_Err_NONE;
}
PF_Err dispose_stream(AEGP_StreamRefH s) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (!S().stream_targets.erase(s)) S().violations.push_back("dispose of an unknown stream");
  else --S().streams;
  return PF_Err_NONE;
}
const AEGP_StreamSuite stream_suite{new_stream, set_stream, dispose_stream};
PF_Err set_dynamic_flag(AEGP_StreamRefH s, int32_t flag, int32_t undoable, int32_t set) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().stream_targets.find(s);
  if (it == S().stream_targets.end() || flag != AEGP_DynStreamFlag_HIDDEN || undoable) {
    S().violations.push_back("dynamic stream flag on an unknown stream or of another kind");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  it->second.first->hidden_streams[it->second.second] = set != 0;
  return PF_Err_NONE;
}
const AEGP_DynamicStreamSuite5 dynamic_suite{set_dynamic_flag};

// ---- Items, layer render options, render ----
PF_Err active_item(AEGP_ItemH* item) {
  *item = reinterpret_cast<AEGP_ItemH>(intptr_t(0x100));
  return PF_Err_NONE;
}
PF_Err mru_view(AEGP_ItemH item, AEGP_ItemViewP* view) {
  *view = item ? reinterpret_cast<AEGP_ItemViewP>(intptr_t(0x200)) : nullptr;
  return PF_Err_NONE;
}
const AEGP_ItemSuite13 item_suite{active_item, mru_view};
PF_Err new_options(AEGP_PluginID, AEGP_EffectRefH e, AEGP_LayerRenderOptionsH* out) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().effect_targets.find(e);
  if (it == S().effect_targets.end()) return PF_Err_BAD_CALLBACK_PARAM;
  *out = S().fresh<AEGP_LayerRenderOptionsH>();
  S().option_targets[*out] = it->second;
  ++S().options;
  return PF_Err_NONE;
}
PF_Err dispose_options(AEGP_LayerRenderOptionsH o) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (!S().option_targets.erase(o)) S().violations.push_back("dispose of unknown render options");
  else --S().options;
  return PF_Err_NONE;
}
const AEGP_LayerRenderOptionsSuite2 options_suite{new_options, dispose_options};
PF_Err render_checkout(AEGP_LayerRenderOptionsH o, void*, void*, AEGP_FrameReceiptH* receipt) {
  instance* inst = nullptr;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    auto it = S().option_targets.find(o);
    if (it == S().option_targets.end()) return PF_Err_BAD_CALLBACK_PARAM;
    inst = it->second;
  }
  const PF_EffectWorld& in = inst->input.world;
  AEGP_WorldH w = nullptr;
  if (world_new(0, (in.world_flags & PF_WorldFlag_DEEP) ? AEGP_WorldType_16 : AEGP_WorldType_8, in.width, in.height, &w))
    return PF_Err_OUT_OF_MEMORY;
  std::lock_guard<std::mutex> lock(S().mutex);
  auto* world = world_of(w);
  for (int32_t y = 0; y < in.height; ++y)
    std::memcpy(world->pixels.data() + world->row_bytes * uint64_t(y),
                static_cast<uint8_t*>(in.data) + size_t(in.rowbytes) * size_t(y), size_t(in.width) * (in.world_flags ? 8 : 4));
  *receipt = S().fresh<AEGP_FrameReceiptH>();
  S().receipt_worlds[*receipt] = w;
  ++S().receipts;
  return PF_Err_NONE;
}
PF_Err checkin_frame(AEGP_FrameReceiptH r) {
  AEGP_WorldH w = nullptr;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    auto it = S().receipt_worlds.find(r);
    if (it == S().receipt_worlds.end()) {
      S().violations.push_back("check-in of an unknown frame");
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    w = it->second;
    S().receipt_worlds.erase(it);
    --S().receipts;
  }
  return world_dispose(w);
}
PF_Err receipt_world(AEGP_FrameReceiptH r, AEGP_WorldH* w) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().receipt_worlds.find(r);
  if (it == S().receipt_worlds.end()) return PF_Err_BAD_CALLBACK_PARAM;
  *w = it->second;
  return PF_Err_NONE;
}
const AEGP_RenderSuite render_suite{render_checkout, checkin_frame, receipt_world};

// ---- The broker ----
SPErr acquire(const char* name, int32_t version, const void** suite) {
  const std::string key = key_of(name, version);
  if (H().failing("suite:" + key)) return 1;
  static const std::map<std::string, const void*> suites{
      {key_of(kPFHandleSuite, 2), &handle_suite},
      {key_of(kPFANSISuite, 1), &ansi_suite},
      {key_of(kPFEffectUISuite, 1), &effect_ui_suite},
      {key_of(kPFParamUtilsSuite, 3), &param_utils_suite},
      {key_of(kPFColorSettingsSuite, 3), &colour_suite},
      {key_of(kAEGPWorldSuite, 3), &world_suite},
      {key_of(kAEGPPFInterfaceSuite, 1), &pf_interface_suite},
      {key_of(kAEGPEffectSuite, 1), &effect_suite},
      {key_of(kAEGPEffectSuite, 2), &effect_suite},
      {key_of(kAEGPStreamSuite, 9), &stream_suite},
      {key_of(kAEGPStreamSuite, 7), &stream_suite},
      {key_of(kAEGPDynamicStreamSuite, 5), &dynamic_suite},
      {key_of(kAEGPItemSuite, 13), &item_suite},
      {key_of(kAEGPLayerRenderOptionsSuite, 2), &options_suite},
      {key_of(kAEGPRenderSuite, 8), &render_suite},
      {key_of(kAEGPRenderSuite, 5), &render_suite},
  };
  auto it = suites.find(key);
  if (it == suites.end()) {
    H().violate("unknown suite " + key);
    return 1;
  }
  std::lock_guard<std::mutex> lock(S().mutex);
  ++S().acquired[key];
  *suite = it->second;
  return 0;
}
SPErr release(const char* name, int32_t version) {
  const std::string key = key_of(name, version);
  if (H().failing("release:" + key)) return 1;
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().acquired.find(key);
  if (it == S().acquired.end() || it->second <= 0) {
    S().violations.push_back("release of a suite not acquired: " + key);
    return 1;
  }
  if (--it->second == 0) S().acquired.erase(it);
  return 0;
}
SPBasicSuite broker{acquire, release};

// ---- Interaction callbacks ----
PF_Err checkout_param(PF_ProgPtr ref, int32_t index, int32_t, int32_t, uint32_t, PF_ParamDef* param) {
  instance* inst = inst_of(ref);
  if (!inst || index < 0 || size_t(index) >= inst->defs.size() || !param) return PF_Err_INVALID_INDEX;
  *param = inst->defs[size_t(index)];
  if (index == 0) param->u.ld = inst->input.world;
  std::lock_guard<std::mutex> lock(S().mutex);
  ++S().checked_out;
  ++H().checkouts;
  return PF_Err_NONE;
}
PF_Err checkin_param(PF_ProgPtr, PF_ParamDef*) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (S().checked_out <= 0) S().violations.push_back("check-in of a parameter not checked out");
  else --S().checked_out;
  return PF_Err_NONE;
}
PF_Err add_param(PF_ProgPtr, int32_t index, PF_ParamDef* def) {
  host& h = H();
  instance* inst = S().adding;
  const int32_t call = ++S().add_calls;
  if (!inst) {
    h.violate("add_param outside parameter setup");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  if (h.failing("add_param") || h.failing("add_param@" + std::to_string(call))) return PF_Err_OUT_OF_MEMORY;
  if (index != -1) h.violate("add_param at index " + std::to_string(index));
  if (!def || def->name[0] == 0 || !std::memchr(def->name, 0, sizeof def->name)) {
    h.violate("add_param without a terminated name");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  std::string choices;
  switch (def->param_type) {
    case PF_Param_SLIDER:
      if (def->u.sd.valid_min > def->u.sd.valid_max || def->u.sd.dephault < def->u.sd.valid_min ||
          def->u.sd.dephault > def->u.sd.valid_max)
        h.violate(std::string("slider out of its range: ") + def->name);
      break;
    case PF_Param_FLOAT_SLIDER:
      if (def->u.fs_d.valid_min > def->u.fs_d.valid_max || def->u.fs_d.dephault < def->u.fs_d.valid_min ||
          def->u.fs_d.dephault > def->u.fs_d.valid_max)
        h.violate(std::string("float slider out of its range: ") + def->name);
      break;
    case PF_Param_CHECKBOX:
      if (!def->u.bd.nameptr) h.violate(std::string("checkbox without a label: ") + def->name);
      break;
    case PF_Param_COLOR: break;
    case PF_Param_POPUP: {
      if (!def->u.pd.namesptr) {
        h.violate(std::string("popup without choices: ") + def->name);
        break;
      }
      choices = def->u.pd.namesptr;
      int32_t n = 1;
      for (char c : choices) n += c == '|';
      if (n != def->u.pd.num_choices || def->u.pd.value < 1 || def->u.pd.value > n)
        h.violate(std::string("popup choices do not match: ") + def->name);
      break;
    }
    default: h.violate("add_param of an unknown type " + std::to_string(def->param_type)); return PF_Err_UNRECOGNIZED_PARAM_TYPE;
  }
  inst->defs.push_back(*def);
  inst->popup_choices.push_back(choices);
  // The host keeps its own copy of the choices, not the effect's pointer.
  return PF_Err_NONE;
}
PF_Err register_ui(PF_ProgPtr, PF_CustomUIInfo* info) {
  H().registered_ui_events = info ? info->events : -1;
  return PF_Err_NONE;
}

// ---- Utility callbacks ----
template <typename Pixel, typename Fn>
PF_Err iterate_any(PF_InData* in_data, int32_t, int32_t, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                   Fn pix_fn, PF_EffectWorld* dst) {
  host& h = H();
  ++h.iterations;
  if (!in_data || !src || !dst || !pix_fn) return PF_Err_BAD_CALLBACK_PARAM;
  if (area) h.violate("iterate with an area");
  const bool deep = sizeof(Pixel) == 8;
  if (((src->world_flags & PF_WorldFlag_DEEP) != 0) != deep || ((dst->world_flags & PF_WorldFlag_DEEP) != 0) != deep) {
    // Reading 8-byte pixels from a 4-byte world would run past its rows.
    h.violate("iterate at a depth the worlds do not have");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  if (src->width != dst->width || src->height != dst->height) {
    h.violate("iterate over unlike worlds");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  if (h.failing("iterate")) return PF_Interrupt_CANCEL;
  const PF_Rect r = dst->extent_hint;
  std::atomic<PF_Err> result{PF_Err_NONE};
  // As a host does it: a tight loop per row calling the effect back, the first error kept.
  const bool backwards = h.iterate_backwards;
  const int32_t width = r.right - r.left;
  const int32_t start = width > 0 ? ((h.iterate_row_start % width) + width) % width : 0;
  auto row_range = [&, backwards, start](int32_t first, int32_t end, int32_t step) {
    PF_Err failed = PF_Err_NONE;
    for (int32_t y = first; y < end; y += step) {
      auto* in = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(src->data) + size_t(src->rowbytes) * size_t(y));
      auto* out = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(dst->data) + size_t(dst->rowbytes) * size_t(y));
      if (backwards) {
        for (int32_t x = r.right - 1; x >= r.left; --x)
          if (PF_Err e = pix_fn(refcon, x, y, in + x, out + x)) failed = e;
      } else {
        for (int32_t k = 0; k < width; ++k) {
          const int32_t x = r.left + (start + k) % width;
          if (PF_Err e = pix_fn(refcon, x, y, in + x, out + x)) failed = e;
        }
      }
    }
    if (failed) result = failed;
  };
  // Each thread takes every n-th row, or, with bands, the next band of rows still free.
  const int32_t n = std::max(1, h.iterate_threads);
  const int32_t band = h.iterate_band_rows;
  std::atomic<int32_t> next_band{r.top};
  auto rows = [&](int32_t first, int32_t step) {
    if (band <= 0) return row_range(r.top + first, r.bottom, step);
    for (int32_t y = next_band.fetch_add(band); y < r.bottom; y = next_band.fetch_add(band))
      row_range(y, std::min(y + band, r.bottom), 1);
  };
  std::vector<std::thread> workers;
  for (int32_t t = 1; t < n; ++t) workers.emplace_back(rows, t, n);
  rows(0, n);
  for (auto& w : workers) w.join();
  return result.load();
}
PF_Err iterate8(PF_InData* in_data, int32_t b, int32_t f, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                PF_IteratePixel8Func fn, PF_EffectWorld* dst) {
  return iterate_any<PF_Pixel>(in_data, b, f, src, area, refcon, fn, dst);
}
PF_Err iterate16(PF_InData* in_data, int32_t b, int32_t f, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                 PF_IteratePixel16Func fn, PF_EffectWorld* dst) {
  return iterate_any<PF_Pixel16>(in_data, b, f, src, area, refcon, fn, dst);
}
PF_Err new_world(PF_ProgPtr, int32_t width, int32_t height, int32_t flags, PF_EffectWorld* world) {
  if (width <= 0 || height <= 0 || !world) return PF_Err_BAD_CALLBACK_PARAM;
  std::lock_guard<std::mutex> lock(S().mutex);
  *world = PF_EffectWorld{};
  world->width = width, world->height = height, world->world_flags = flags & PF_WorldFlag_DEEP;
  world->rowbytes = width * ((flags & PF_WorldFlag_DEEP) ? 8 : 4);
  auto& px = S().utility_world_pixels[world];
  px.assign(size_t(world->rowbytes) * size_t(height), 0);
  world->data = px.data();
  world->extent_hint = PF_Rect{0, 0, width, height};
  S().utility_worlds_outstanding.insert(world);
  return PF_Err_NONE;
}
PF_Err dispose_world(PF_ProgPtr, PF_EffectWorld* world) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (!S().utility_worlds_outstanding.erase(world)) S().violations.push_back("dispose of an unknown effect world");
  S().utility_world_pixels.erase(world);
  return PF_Err_NONE;
}
PF_Err platform_data(PF_ProgPtr, int32_t which, void* data) {
  host& h = H();
  if (!data) return PF_Err_BAD_CALLBACK_PARAM;
  if (which == PF_PlatData_MAIN_WND) {
    *static_cast<void**>(data) = h.main_window;
    return PF_Err_NONE;
  }
  if (which == PF_PlatData_RES_DLLINSTANCE) {
    *static_cast<void**>(data) = h.give_module_handle ? reinterpret_cast<void*>(intptr_t(0x400000)) : nullptr;
    return PF_Err_NONE;
  }
  h.violate("platform data " + std::to_string(which));
  return PF_Err_BAD_CALLBACK_PARAM;
}
PF_UtilCallbacks utils{iterate8, iterate16, new_world, dispose_world, platform_data, {ansi_strcpy}};
}  // namespace cb

host::host(std::string path) : s_(std::make_unique<state>()), path_(path.empty() ? LX_AEX_PLUGIN_PATH : path) {
  g_host = this;
  auto* module = new lx1::shared_module;
  if (!module->open(path_)) {
    load_error_ = module->error();
    delete module;
    return;
  }
  // Kept loaded for the rest of the process (reachable, so no leak checker counts it).
  static auto* modules = new std::vector<lx1::shared_module*>;
  modules->push_back(module);
  module_ = module;
  entry_ = reinterpret_cast<PF_EntryPointFunc>(module->symbol("EntryPointFunc"));
  if (!entry_) load_error_ = "no EntryPointFunc";
}

host::~host() {
  // The module stays loaded: its process-wide state outlives one simulated host, as a host
  // that loads a plug-in once per process would have it.
  if (g_host == this) g_host = nullptr;
}

namespace {
struct pipl_resource {
  uint32_t type;
  int32_t id;
  int32_t language;
  uint32_t size;
  uint8_t bytes[512];
};
const pipl_resource* pipl_of(void* module) {
  return module ? static_cast<const pipl_resource*>(static_cast<lx1::shared_module*>(module)->symbol("VelvanePiPL"))
                : nullptr;
}
}  // namespace

std::vector<uint8_t> host::pipl() const {
  const auto* r = pipl_of(module_);
  if (!r) return {};
  return std::vector<uint8_t>(r->bytes, r->bytes + r->size);
}
uint32_t host::pipl_type() const { return pipl_of(module_) ? pipl_of(module_)->type : 0; }
int32_t host::pipl_id() const { return pipl_of(module_) ? pipl_of(module_)->id : 0; }

void host::fill_in_data(PF_InData& in, instance* inst) {
  in = PF_InData{};
  in.inter = PF_InteractCallbacks{cb::checkout_param, cb::checkin_param, cb::add_param, cb::register_ui};
  in.utils = &cb::utils;
  in.effect_ref = reinterpret_cast<PF_ProgPtr>(inst);
  in.version_major = 13, in.version_minor = 25;
  in.appl_id = appl_id;
  in.num_params = inst ? int32_t(inst->defs.size()) : 0;
  in.time_step = 1, in.time_scale = 25;
  in.sequence_data = inst ? inst->sequence_data : nullptr;
  in.pica_basicP = failing("broker") ? nullptr : &cb::broker;
}

PF_Err host::send(PF_Cmd cmd, instance* inst, PF_LayerDef* output, void* extra, PF_OutData* out) {
  if (!entry_) return PF_Err_BAD_CALLBACK_PARAM;
  PF_InData in;
  fill_in_data(in, inst);
  PF_OutData local{};
  PF_OutData& o = out ? *out : local;
  if (inst) o.sequence_data = inst->sequence_data;
  std::vector<PF_ParamDef*> params;
  if (inst) params = inst->param_pointers();
  const PF_Err err = entry_(cmd, &in, &o, inst ? params.data() : nullptr, output, extra);
  // Sequence commands hand the data back in out_data; setdown clears it.
  if (inst && (cmd == PF_Cmd_SEQUENCE_SETUP || cmd == PF_Cmd_SEQUENCE_RESETUP || cmd == PF_Cmd_SEQUENCE_SETDOWN ||
               cmd == PF_Cmd_SEQUENCE_FLATTEN) && err == PF_Err_NONE && inst->sequence_data != o.sequence_data)
    inst->sequence_data = o.sequence_data;
  // Render threads leave last_out alone: it belongs to the command thread.
  if (!out && cmd != PF_Cmd_FRAME_SETUP && cmd != PF_Cmd_RENDER && cmd != PF_Cmd_FRAME_SETDOWN) last_out = o;
  return err;
}

PF_Err host::about(std::string* message) {
  PF_OutData o{};
  const PF_Err err = send(PF_Cmd_ABOUT, nullptr, nullptr, nullptr, &o);
  if (message) *message = o.return_msg;
  last_out = o;
  return err;
}
PF_Err host::global_setup() { return send(PF_Cmd_GLOBAL_SETUP); }
PF_Err host::global_setdown() { return send(PF_Cmd_GLOBAL_SETDOWN); }

PF_Err host::params_setup(instance& inst) {
  inst.defs.assign(1, PF_ParamDef{});
  inst.popup_choices.assign(1, "");
  std::strcpy(inst.defs[0].name, "Input");
  inst.defs[0].u.ld = inst.input.world;  // the layer at the input of the effect
  {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->adding = &inst;
    s_->add_calls = 0;
  }
  PF_OutData o{};
  const PF_Err err = send(PF_Cmd_PARAMS_SETUP, nullptr, nullptr, nullptr, &o);
  last_out = o;
  std::lock_guard<std::mutex> lock(s_->mutex);
  s_->adding = nullptr;
  if (!err && o.num_params != int32_t(inst.defs.size()))
    s_->violations.push_back("num_params " + std::to_string(o.num_params) + " for " + std::to_string(inst.defs.size()) +
                             " parameters");
  // The host now points its copies at its own choices.
  for (size_t i = 0; i < inst.defs.size(); ++i)
    if (inst.defs[i].param_type == PF_Param_POPUP) inst.defs[i].u.pd.namesptr = inst.popup_choices[i].c_str();
    else if (inst.defs[i].param_type == PF_Param_CHECKBOX) inst.defs[i].u.bd.nameptr = "On";
  return err;
}

PF_Err host::sequence_setup(instance& inst) { return send(PF_Cmd_SEQUENCE_SETUP, &inst); }

std::unique_ptr<instance> host::new_instance(int32_t width, int32_t height, bool deep) {
  auto inst = std::make_unique<instance>();
  inst->input = owned_world(width, height, deep);
  if (params_setup(*inst) != PF_Err_NONE || sequence_setup(*inst) != PF_Err_NONE) return {};
  return inst;
}

PF_Err host::render_frame(instance& inst, owned_world& output) {
  if (PF_Err e = send(PF_Cmd_FRAME_SETUP, &inst)) return e;
  if (PF_Err e = send(PF_Cmd_RENDER, &inst, &output.world)) return e;
  return send(PF_Cmd_FRAME_SETDOWN, &inst);
}

std::vector<uint8_t> host::handle_bytes(PF_Handle h) const {
  std::lock_guard<std::mutex> lock(s_->mutex);
  auto it = s_->handles.find(h);
  return it == s_->handles.end() ? std::vector<uint8_t>{} : it->second->bytes;
}

PF_Handle host::make_handle(const std::vector<uint8_t>& bytes) {
  PF_Handle h = cb::new_handle(bytes.size());
  std::lock_guard<std::mutex> lock(s_->mutex);
  if (h && !bytes.empty()) std::memcpy(s_->handles[h]->bytes.data(), bytes.data(), bytes.size());
  return h;
}

size_t host::live_handles() const {
  std::lock_guard<std::mutex> lock(s_->mutex);
  return s_->handles.size();
}

size_t host::live_worlds() const {
  std::lock_guard<std::mutex> lock(s_->mutex);
  return s_->worlds.size();
}

std::vector<uint8_t> host::world_bytes(size_t index) const {
  std::lock_guard<std::mutex> lock(s_->mutex);
  if (index >= s_->worlds.size()) return {};
  return std::next(s_->worlds.begin(), long(index))->second->pixels;
}

void* host::symbol(const char* name) const {
  return module_ ? static_cast<lx1::shared_module*>(module_)->symbol(name) : nullptr;
}

std::vector<std::string> host::violations() const {
  std::lock_guard<std::mutex> lock(s_->mutex);
  return s_->violations;
}
void host::clear_violations() {
  std::lock_guard<std::mutex> lock(s_->mutex);
  s_->violations.clear();
}

std::string host::balance_report() const {
  std::lock_guard<std::mutex> lock(s_->mutex);
  std::string r;
  for (const auto& [key, n] : s_->acquired) r += "suite " + key + " x" + std::to_string(n) + "; ";
  for (const auto& [h, b] : s_->handles)
    if (b->locks) r += "locked handle; ";
  if (s_->effects) r += "effect handles " + std::to_string(s_->effects) + "; ";
  if (s_->streams) r += "streams " + std::to_string(s_->streams) + "; ";
  if (s_->receipts) r += "frames " + std::to_string(s_->receipts) + "; ";
  if (s_->options) r += "render options " + std::to_string(s_->options) + "; ";
  if (s_->checked_out) r += "parameters checked out " + std::to_string(s_->checked_out) + "; ";
  if (!s_->utility_worlds_outstanding.empty()) r += "effect worlds; ";
  return r;
}
bool host::balanced() const { return balance_report().empty(); }

}  // namespace aexsim
