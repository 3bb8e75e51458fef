#pragma once
// A simulated After Effects / Premiere Pro host: loads the built Velvane.aex with dlopen, reads
// its property list, and sends it commands the way the hosts do, with the callbacks and suites
// the effect asks for. Strict: whatever the effect asks wrongly (unknown suites, unbalanced
// locks, acquisitions, worlds, streams or effect handles, bad parameter definitions) is
// recorded as a violation. Failures are injected by name (see `fail`).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "aex/ae_effect.h"

namespace aexsim {

inline constexpr uint32_t after_effects = PF_APPL_ID_AFTER_EFFECTS;
inline constexpr uint32_t premiere = PF_APPL_ID_PREMIERE;

// An effect world with its own pixels.
struct owned_world {
  PF_EffectWorld world{};
  std::vector<uint8_t> pixels;
  owned_world() = default;
  owned_world(int32_t width, int32_t height, bool deep, int32_t padding = 0);
  PF_Pixel& px8(int32_t x, int32_t y) { return reinterpret_cast<PF_Pixel*>(row(y))[x]; }
  PF_Pixel16& px16(int32_t x, int32_t y) { return reinterpret_cast<PF_Pixel16*>(row(y))[x]; }
  uint8_t* row(int32_t y) { return pixels.data() + size_t(y) * size_t(world.rowbytes); }
};

// One applied effect: its sequence data and the host's copy of its parameters.
struct instance {
  PF_Handle sequence_data = nullptr;
  std::vector<PF_ParamDef> defs;                 // index 0: the input layer
  std::vector<std::string> popup_choices;        // by host index
  std::map<int32_t, AEGP_StreamValue2> streams;  // values the effect wrote, by host index
  std::map<int32_t, bool> hidden_streams;        // hidden flags the effect set, by host index
  std::map<int32_t, int32_t> updated_ui;         // PF_UpdateParamUI calls: index -> ui flags
  int32_t stream_writes = 0;
  owned_world input;                             // the layer at the input of the effect
  std::vector<PF_ParamDef*> param_pointers();
};

class host {
 public:
  explicit host(std::string path = "");
  ~host();
  host(const host&) = delete;
  host& operator=(const host&) = delete;

  bool loaded() const { return entry_ != nullptr; }
  const std::string& load_error() const { return load_error_; }
  // The property list the module carries ("PIPL" 16000), as the host reads it before loading.
  std::vector<uint8_t> pipl() const;
  uint32_t pipl_type() const;
  int32_t pipl_id() const;

  uint32_t appl_id = after_effects;
  bool give_module_handle = false;     // answer PF_PlatData_RES_DLLINSTANCE
  void* main_window = nullptr;         // answer of PF_PlatData_MAIN_WND
  int32_t iterate_threads = 2;         // worker threads of iterate / iterate16
  int32_t iterate_band_rows = 0;       // > 0: the threads take bands of this many rows in turn
  bool iterate_backwards = false;      // iterate walks each row from its last pixel to its first
  int32_t iterate_row_start = 0;       // iterate starts each row this many pixels into it, walks to
                                       // its end and then from its first pixel up to where it began
  bool view_has_transform = true;      // PF_GetDoesViewHaveColorSpaceXform

  // Failure injection by name: "suite:<name>/<version>" refuses that suite; "broker" gives no
  // suite broker; "new_handle", "lock_handle", "resize_handle", "add_param", "add_param@<n>"
  // (the n-th call), "iterate", "effect_handle", "stream_write", "release:<name>/<version>".
  std::set<std::string> fail;
  PF_Handle unlockable = nullptr;  // a handle whose memory cannot be locked

  // The raw command, as the host sends it.
  PF_Err send(PF_Cmd cmd, instance* inst = nullptr, PF_LayerDef* output = nullptr, void* extra = nullptr,
              PF_OutData* out = nullptr);
  PF_OutData last_out{};

  PF_Err about(std::string* message);
  PF_Err global_setup();
  PF_Err global_setdown();
  // Parameter setup into a fresh instance's list (the layer first), then sequence setup.
  PF_Err params_setup(instance& inst);
  PF_Err sequence_setup(instance& inst);
  std::unique_ptr<instance> new_instance(int32_t width = 8, int32_t height = 4, bool deep = false);
  // Frame setup, render into `output`, frame setdown; the first failing result.
  PF_Err render_frame(instance& inst, owned_world& output);

  // Sequence data as bytes (the host's flattened copy) and back into a new handle.
  std::vector<uint8_t> handle_bytes(PF_Handle h) const;
  PF_Handle make_handle(const std::vector<uint8_t>& bytes);
  size_t live_handles() const;
  // Host worlds the effect holds (AEGP World Suite), oldest first, and their bytes.
  size_t live_worlds() const;
  std::vector<uint8_t> world_bytes(size_t index) const;
  // A symbol of the loaded module.
  void* symbol(const char* name) const;

  // What the effect asked of the host.
  std::vector<std::string> violations() const;
  void clear_violations();
  bool balanced() const;  // every suite, lock, world, stream, effect and frame given back
  std::string balance_report() const;
  std::string options_button;
  int32_t registered_ui_events = -1;
  std::atomic<int32_t> iterations{0};
  std::atomic<int32_t> checkouts{0};

  // Internal: the callbacks reach the one live host through this.
  static host* current();
  void violate(const std::string& what);
  bool failing(const std::string& key);
  struct state;
  std::unique_ptr<state> s_;

 private:
  void fill_in_data(PF_InData& in, instance* inst);
  std::string path_;
  void* module_ = nullptr;
  PF_EntryPointFunc entry_ = nullptr;
  std::string load_error_;
};

// Index of a parameter in the host's list by its name; -1 when missing.
int32_t find_param(const instance& inst, const std::string& name);

}  // namespace aexsim
