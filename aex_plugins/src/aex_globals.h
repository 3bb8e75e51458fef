#pragma once
// Process-wide state of the After Effects adapter, the per-command suite cache and the
// small owners of host handles used by every command.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "aex/ae_effect.h"
#include "lx1/component.h"
#include "lx1/instance_registry.h"

namespace lx1 {

// Thrown by a handler (an integer error code) and returned by the entry point.
[[noreturn]] inline void aex_fail(PF_Err code) { throw static_cast<int32_t>(code); }

// What global setup learnt about the host. Written only by global setup (and the host object
// constructors for name and version), read by every host object.
struct aex_process_state {
  std::atomic<int32_t> host_kind{-1};
  std::atomic<void*> main_window{nullptr};
  AEGP_WorldH grid[2] = {nullptr, nullptr};  // the colour grid; After Effects only

  // Name and version of the host executable: the last host object constructed sets them.
  std::string host_name() const;
  std::array<int32_t, 4> host_version() const;
  void set_host_identity(const std::string* name, const std::array<int32_t, 4>* version);

 private:
  mutable std::mutex identity_mutex_;
  std::string host_name_ = "Host";
  std::array<int32_t, 4> host_version_{1, 0, 0, 0};
};
aex_process_state& aex_state();

// One applied effect. Who may touch what:
// - `component` (the instance's settings, its editor and its state) and `handle` belong to the
//   host's command thread: sequence commands, parameter commands and the options dialog.
// - Render threads never touch `component`. Each render borrows a grader of its own from the
//   pool, pulls its frame's values into it, rebuilds that grader's lattice and grades; nothing
//   is held while the pixels run, so frames of one instance never see each other's settings
//   and renders never overwrite the dialog's unpushed edits. Only the pool is locked.
// - Idle graders kept: one per instance (its next frame reuses it) and, beyond that, spares
//   for renders of one instance at once, as many in the whole process as it has hardware
//   threads; a grader given back beyond those is freed. So a burst of renders over many
//   layers does not leave a grader per render with each layer until it is removed.
class aex_instance {
 public:
  aex_instance(std::shared_ptr<icomponent_v1> component, PF_Handle handle)
      : component(std::move(component)), handle(handle) {}
  ~aex_instance();
  aex_instance(const aex_instance&) = delete;
  aex_instance& operator=(const aex_instance&) = delete;

  // A grader for one frame: a free one from the pool or a new one; empty when none can be made.
  std::shared_ptr<icomponent_v1> borrow_grader();
  void give_back(std::shared_ptr<icomponent_v1> grader);

  const std::shared_ptr<icomponent_v1> component;
  PF_Handle handle;  // the sequence data that own this identifier

 private:
  std::mutex pool_mutex_;
  std::vector<std::shared_ptr<icomponent_v1>> pool_;
};

// Instances by the identifier in their sequence data.
using aex_registry_type = instance_registry<std::shared_ptr<aex_instance>>;
aex_registry_type& aex_instance_registry();

// Suites acquired by name and version at their first use in a command, released when the
// command ends (also when it ends by a thrown error code).
class aex_suite_cache {
 public:
  explicit aex_suite_cache(const PF_InData* in_data) : broker_(in_data ? in_data->pica_basicP : nullptr) {}
  ~aex_suite_cache();
  aex_suite_cache(const aex_suite_cache&) = delete;
  aex_suite_cache& operator=(const aex_suite_cache&) = delete;

  // The suite, or the integer 516 thrown when there is no broker or the host refuses it.
  template <typename Suite>
  const Suite& get(const char* name, int32_t version) {
    const void* s = try_get(name, version);
    if (!s) aex_fail(PF_Err_BAD_CALLBACK_PARAM);
    return *static_cast<const Suite*>(s);
  }
  // The suite or null, for the few places that go on without it.
  const void* try_get(const char* name, int32_t version);
  bool has_broker() const { return broker_ != nullptr; }
  // Releases one suite now; false when it cannot be released (no broker).
  bool release(const char* name, int32_t version);

  const PF_HandleSuite2& handles() { return get<PF_HandleSuite2>(kPFHandleSuite, kPFHandleSuiteVersion2); }
  const AEGP_WorldSuite3& worlds() { return get<AEGP_WorldSuite3>(kAEGPWorldSuite, kAEGPWorldSuiteVersion3); }

 private:
  SPBasicSuite* broker_;
  std::map<std::pair<std::string, int32_t>, const void*> acquired_;
};

// A locked host handle, unlocked when the owner goes.
class aex_handle_lock {
 public:
  aex_handle_lock(const PF_HandleSuite2& suite, PF_Handle h) : suite_(suite), handle_(h) {
    if (handle_) data_ = static_cast<uint8_t*>(suite_.host_lock_handle(handle_));
  }
  ~aex_handle_lock() { unlock(); }
  aex_handle_lock(const aex_handle_lock&) = delete;
  aex_handle_lock& operator=(const aex_handle_lock&) = delete;
  void unlock() {
    if (data_) suite_.host_unlock_handle(handle_);
    data_ = nullptr;
  }
  uint8_t* data() const { return data_; }

 private:
  const PF_HandleSuite2& suite_;
  PF_Handle handle_;
  uint8_t* data_ = nullptr;
};

// Makes a component with the product factory, owned by a shared pointer; empty on failure.
std::shared_ptr<icomponent_v1> aex_make_component();
// The same with its own host object attached (parameters made, initial state kept).
std::shared_ptr<icomponent_v1> aex_make_instance_component();

}  // namespace lx1
