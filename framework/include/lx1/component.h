/*
 * Defines the contract between an effect and whatever drives it, plus a base class that keeps the
 * parameter list and the saved states and leaves the effect-specific hooks empty. A derived effect
 * overrides create_parameters, which fills the list through add_parameter, and create_view,
 * handle_event and transform_color as it needs them. Saved states are plain byte vectors, the same
 * type for load_state, save_state, the undo ring, the initial state and the snapshot. The
 * component holds its host strongly while chost_v1 points back weakly, so the pair forms no
 * reference cycle.
 */
#pragma once
// The component: the effect as host adapters and the editor see it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lx1/float4.h"
#include "lx1/host.h"
#include "lx1/object.h"
#include "lx1/parameter.h"
#include "lx1/view_interface.h"

namespace lx1 {

inline constexpr int undo_ring_size = 32;

// A std::shared_ptr must own the object before shared_from_this() is used; called from a
// constructor it throws std::bad_weak_ptr, because no owner exists yet.
class icomponent_v1 : public iobject, public std::enable_shared_from_this<icomponent_v1> {
 public:
  virtual std::shared_ptr<iview_v1> create_view() = 0;
  virtual std::string get_name() = 0;
  virtual std::string get_vendor() = 0;
  virtual std::string get_bundle_id() = 0;
  virtual std::array<int32_t, 4> get_version() = 0;
  virtual std::shared_ptr<ihost_v1> get_host() = 0;
  virtual void set_host(std::shared_ptr<ihost_v1> host) = 0;
  virtual void release_host() = 0;
  virtual void create_parameters() = 0;
  virtual bool refuses_state(const std::vector<uint8_t>& state, bool from_host, std::string& reason) = 0;
  virtual bool load_state(const std::vector<uint8_t>& state, bool from_host) = 0;
  virtual std::vector<uint8_t> save_state() = 0;
  virtual size_t get_state_size() = 0;
  virtual void undo() = 0;
  virtual void redo() = 0;
  virtual void save_snapshot() = 0;
  virtual int32_t push_undo_step(bool commit) = 0;
  virtual void go_to_undo_step(int32_t position) = 0;
  virtual void clear_undo_history() = 0;
  virtual int32_t get_parameter_count() = 0;
  virtual std::shared_ptr<iparameter_v1> find_parameter(const std::string& name) = 0;
  virtual std::shared_ptr<iparameter_v1> find_parameter(uint32_t id) = 0;
  virtual std::shared_ptr<iparameter_v1> get_parameter(int32_t index) = 0;
  virtual std::shared_ptr<iview_v1> get_view() = 0;
  virtual void handle_event(host_event event) = 0;
  virtual void transform_color(int32_t x, int32_t y, const float4& in, float4& out) = 0;
  virtual void open_tutorials() = 0;
  virtual bool has_bypass() = 0;
  virtual void set_bypass(bool on) = 0;
  virtual bool is_bypassed() = 0;
  virtual bool reset_to_initial_state() = 0;
  virtual bool revert_to_snapshot() = 0;

 protected:
  // Declared host first, so the view is released before the host on destruction.
  std::shared_ptr<ihost_v1> host_;
  // Base members outlive those of derived classes, so on destruction parameters_ of ccomponent_v1
  // is already gone when this reference is dropped. If it is the last one, the view's destructor
  // must not reach into the component's parameter list.
  std::shared_ptr<iview_v1> view_;
};

class ccomponent_v1 : public icomponent_v1 {
 public:
  bool query_interface(const std::string& name, void** out) override;
  std::shared_ptr<iview_v1> create_view() override { return {}; }
  std::string get_name() override;
  std::string get_vendor() override;
  std::string get_bundle_id() override;
  std::array<int32_t, 4> get_version() override { return {3, 5, 0, 0}; }
  std::shared_ptr<ihost_v1> get_host() override { return host_; }
  void set_host(std::shared_ptr<ihost_v1> host) override;
  void release_host() override;
  void create_parameters() override {}
  bool refuses_state(const std::vector<uint8_t>& state, bool from_host, std::string& reason) override;
  bool load_state(const std::vector<uint8_t>& state, bool from_host) override;
  std::vector<uint8_t> save_state() override;
  size_t get_state_size() override;
  void undo() override;
  void redo() override;
  void save_snapshot() override;
  int32_t push_undo_step(bool commit) override;
  void go_to_undo_step(int32_t position) override;
  void clear_undo_history() override;
  int32_t get_parameter_count() override { return static_cast<int32_t>(parameters_.size()); }
  std::shared_ptr<iparameter_v1> find_parameter(const std::string& name) override;
  std::shared_ptr<iparameter_v1> find_parameter(uint32_t id) override;
  std::shared_ptr<iparameter_v1> get_parameter(int32_t index) override;
  std::shared_ptr<iview_v1> get_view() override { return view_; }
  void handle_event(host_event) override {}
  // Not a pass-through: the output keeps whatever the caller put there, so a fresh float4 stays 0,
  // 0, 0, 0 whatever the input colour was.
  void transform_color(int32_t, int32_t, const float4&, float4&) override {}
  void open_tutorials() override;
  bool has_bypass() override;
  void set_bypass(bool on) override;
  bool is_bypassed() override;
  bool reset_to_initial_state() override;
  bool revert_to_snapshot() override;

  virtual void on_unknown_parameter(uint32_t id, const value_record& record, bool from_host);

  // The address open_tutorials hands to the utility object.
  static std::string tutorials_url();

 protected:
  // Adds a parameter to the list (create_parameters uses it); returns the parameter.
  template <typename P>
  std::shared_ptr<P> add_parameter(std::shared_ptr<P> p) {
    // Stored as given, with no test for null or for an id already in the list. The list keeps the
    // order of the calls and shares ownership with the caller, who gets the concrete type P back
    // and can keep it without a cast.
    parameters_.push_back(p);
    return p;
  }
  // Refers to the live list: add_parameter may reallocate it, so adding while iterating would
  // invalidate the iterators.
  const std::vector<std::shared_ptr<iparameter_v1>>& parameters() const { return parameters_; }
  const std::vector<uint8_t>& initial_state() const { return initial_state_; }

 private:
  std::shared_ptr<iparameter_v1> bypass_parameter();
  bool view_is_open();
  void close_pending_step();

  std::vector<std::shared_ptr<iparameter_v1>> parameters_;
  // One saved state per slot, indexed within 0..31. Positions start at 0, so 32 slots cover 0 to
  // 31 and keeping a 33rd state costs an older one; floor_ records where the surviving ones begin.
  std::array<std::vector<uint8_t>, undo_ring_size> ring_;
  int32_t position_ = 0;
  int32_t top_ = 0;
  // The lowest position the ring still holds. It never goes down (a gesture after some
  // undos lowers top, but the entries above the new top were overwritten all the same);
  // only clear_undo_history resets it.
  int32_t floor_ = 0;
  bool undoing_ = false;
  bool redoing_ = false;
  bool step_open_ = false;  // a gesture began (commit) and has not ended yet
  std::vector<uint8_t> initial_state_;
  std::vector<uint8_t> snapshot_;
};

}  // namespace lx1
