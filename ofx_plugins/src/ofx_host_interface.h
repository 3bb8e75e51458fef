#pragma once
// The host object each component of the OpenFX plug-in gets.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "lx1/component.h"
#include "lx1/host.h"
#include "ofx_globals.h"

namespace lx1 {

class ofx_host_interface : public chost_v1 {
 public:
  explicit ofx_host_interface(std::weak_ptr<icomponent_v1> component) : chost_v1(std::move(component)) {}
  ~ofx_host_interface() override = default;

  int32_t get_host_kind() override { return host_kind_; }
  std::string get_vendor() override { return "OFX"; }
  std::string get_name() override { return name_; }
  std::array<int32_t, 4> get_version() override { return version_; }
  int32_t get_language() override;
  bool get_parent_window(native_window* out) override;
  void notify(host_event event) override;

  // Removes and returns the smallest queued parameter index; -1 when none is queued.
  int32_t pop_changed_parameter();
  bool is_changed_parameter(int32_t index);
  // Takes the parameter out of the queue of values to write.
  void forget_changed_parameter(int32_t index);

  // A write the host refused (strict hosts refuse every write during a render). It keeps the
  // value and the time it was meant for, and goes out again at the next action where the
  // host may accept it, at that same time, so a keyframed parameter gets its key where the
  // edit was made.
  struct deferred_value {
    value_record value;
    double time = 0;  // NaN: no particular time
  };
  void defer_value(int32_t index, const value_record& value, double time);
  // The host's own value of this parameter is newer than anything deferred.
  void drop_deferred_value(int32_t index);
  bool has_deferred_value(int32_t index);
  std::map<int32_t, deferred_value> take_deferred_values();
  void defer_state(std::string text);
  void drop_deferred_state();
  // The deferred state text; empty when there is none.
  std::string take_deferred_state();
  bool has_deferred_writes();

  // Held while values go to the host, so two threads never write the same parameter in turn
  // (a render's write-back and a main-thread action). Taken with try_lock only: a thread
  // that finds it held leaves its writes deferred instead of waiting on the other.
  std::recursive_mutex& write_mutex() { return write_mutex_; }

 private:
  int32_t host_kind_ = host_kind::openfx;
  std::array<int32_t, 4> version_{0, 0, 0, 0};
  std::string name_ = "OFX Host";
  std::mutex mutex_;
  std::set<int32_t> changed_;
  std::map<int32_t, deferred_value> deferred_;
  std::string deferred_state_;
  std::recursive_mutex write_mutex_;
};

// The host's main window for the editor; null when there is none to find (always on Linux).
native_window find_host_main_window();

}  // namespace lx1
