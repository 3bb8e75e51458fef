#include "aex_globals.h"

#include <algorithm>
#include <thread>

#include "aex_host_interface.h"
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

namespace {
// Made when the module loads, so that the first commands of several threads find them.
[[maybe_unused]] const bool process_state_made = (aex_state(), aex_instance_registry(), true);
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

std::shared_ptr<icomponent_v1> aex_make_instance_component() {
  auto component = aex_make_component();
  if (!component) return {};
  component->set_host(std::make_shared<aex_host_interface>(component));
  return component;
}

namespace {

// Idle graders kept beyond the first of each instance, in the whole process, and how many
// may be: renders at once on the host's render threads, about one per hardware thread.
std::atomic<int32_t> spare_graders{0};
int32_t spare_grader_limit() {
  static const int32_t limit = int32_t(std::max(1u, std::thread::hardware_concurrency()));
  return limit;
}
bool take_spare_place() {
  int32_t n = spare_graders.load(std::memory_order_relaxed);
  while (n < spare_grader_limit())
    if (spare_graders.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) return true;
  return false;
}

}  // namespace

aex_instance::~aex_instance() {
  if (pool_.size() > 1) spare_graders.fetch_sub(int32_t(pool_.size() - 1), std::memory_order_relaxed);
}

std::shared_ptr<icomponent_v1> aex_instance::borrow_grader() {
  {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    if (!pool_.empty()) {
      if (pool_.size() > 1) spare_graders.fetch_sub(1, std::memory_order_relaxed);
      auto grader = std::move(pool_.back());
      pool_.pop_back();
      return grader;
    }
  }
  // Made outside the lock: a first frame on a new thread does not hold up the others.
  return aex_make_instance_component();
}

void aex_instance::give_back(std::shared_ptr<icomponent_v1> grader) {
  if (!grader) return;
  {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    if (pool_.empty() || take_spare_place()) {
      pool_.push_back(std::move(grader));
      return;
    }
  }
  // Not kept: freed here, outside the lock.
}

}  // namespace lx1
