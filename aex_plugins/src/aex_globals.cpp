#include "aex_globals.h"

#include "effect/factory.h"
#include "lx1/module.h"

namespace lx1 {

std::string aex_process_state::host_name() const {
  std::lock_guard<std::mutex> lock(identity_mutex_);
  return host_name_;
}

std::array<int32_t, 4> aex_process_state::host_version() const {
  std::lock_guard<std::mutex> lock(identity_mutex_);
  return host_version_;
}

void aex_process_state::set_host_identity(const std::string* name, const std::array<int32_t, 4>* version) {
  std::lock_guard<std::mutex> lock(identity_mutex_);
  if (name) host_name_ = *name;
  if (version) host_version_ = *version;
}

aex_process_state& aex_state() {
  static aex_process_state state;
  return state;
}

aex_registry_type& aex_instance_registry() {
  static aex_registry_type registry;
  return registry;
}

std::mutex& aex_render_mutex() {
  static std::mutex mutex;
  return mutex;
}

namespace {
// Made when the module loads, so that the first commands of several threads find them.
[[maybe_unused]] const bool process_state_made = (aex_state(), aex_instance_registry(), aex_render_mutex(), true);
}  // namespace

aex_suite_cache::~aex_suite_cache() {
  if (!broker_) return;
  for (const auto& [key, suite] : acquired_) broker_->ReleaseSuite(key.first.c_str(), key.second);
}

const void* aex_suite_cache::try_get(const char* name, int32_t version) {
  if (!broker_ || !broker_->AcquireSuite) return nullptr;
  const auto key = std::make_pair(std::string(name), version);
  if (auto it = acquired_.find(key); it != acquired_.end()) return it->second;
  const void* suite = nullptr;
  if (broker_->AcquireSuite(name, version, &suite) != 0 || !suite) return nullptr;
  acquired_.emplace(key, suite);
  return suite;
}

bool aex_suite_cache::release(const char* name, int32_t version) {
  if (!broker_ || !broker_->ReleaseSuite) return false;
  auto it = acquired_.find(std::make_pair(std::string(name), version));
  if (it == acquired_.end()) return true;
  acquired_.erase(it);
  return broker_->ReleaseSuite(name, version) == 0;
}

std::shared_ptr<icomponent_v1> aex_make_component() {
  icomponent_v1* raw = create_ccomponent();
  if (!raw) return {};
  return std::shared_ptr<icomponent_v1>(raw);
}

}  // namespace lx1
