/*
 * Describes the host to the component and carries events between them. A sender packs a type, a
 * parameter id and up to two payloads into a host_event and passes it to notify; chost_v1 reaches
 * its component through a weak pointer that it must lock first. Its defaults stand for a host
 * without a window or colour conversion, which adapters override.
 */
#pragma once
// The host object: who loaded the effect, and the one channel (notify) by which every
// event reaches the component.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "lx1/float4.h"
#include "lx1/ids.h"
#include "lx1/object.h"

namespace lx1 {

// Forward declarations suffice for the weak pointer and the references here; component.h includes
// this header, so including it back would be circular.
class icomponent_v1;
struct image;

namespace host_kind {
inline constexpr int32_t default_host = 0;
inline constexpr int32_t after_effects = 1;
inline constexpr int32_t premiere = 2;
inline constexpr int32_t photoshop = 5;
inline constexpr int32_t openfx = 6;
}  // namespace host_kind

// Unscoped on an int32_t base, so the values convert implicitly to the int32_t that host_event
// stores.
enum event_type : int32_t {
  event_host_attached = 0,
  event_host_released = 1,
  event_parameter_changed_by_host = 2,
  event_parameter_changed = 3,
  event_parameter_enabled_changed = 4,
  event_render_setup = 5,
  event_render = 6,
  event_render_setdown = 7,
  event_redraw = 8,
  event_revert = 9,
  event_unknown_parameter = 10,
};

// Keeps its payloads only weakly: an event never keeps an image alive.
struct host_event {
  host_event() = default;
  // The caller must hold its own reference to each payload until the receiver has locked it; one
  // made only for this call expires at the end of the full expression. The void pointer drops the
  // type, so sender and receiver must agree on it per event type.
  host_event(int32_t type, uint32_t id, const std::shared_ptr<void>& a = {}, const std::shared_ptr<void>& b = {})
      : event_type(type), parameter_id(id), payload_a(a), payload_b(b) {}

  int32_t event_type = event_host_attached;
  uint32_t parameter_id = invalid_id;
  // lock() gives null both when no payload was passed and when it has expired.
  std::weak_ptr<void> payload_a;
  std::weak_ptr<void> payload_b;
};

class ihost_v1 : public iobject {
 public:
  virtual int32_t get_host_kind() = 0;
  virtual std::string get_vendor() = 0;
  virtual std::string get_name() = 0;
  virtual std::array<int32_t, 4> get_version() = 0;
  virtual int32_t get_language() = 0;
  virtual bool get_parent_window(native_window* out) = 0;
  virtual std::array<int32_t, 3> get_host_triple() = 0;
  virtual bool can_convert_colors() = 0;
  virtual bool lookup_color(float4& colour) = 0;
  virtual bool convert_image_colors(image& img) = 0;
  virtual bool request_redraw() = 0;
  virtual void notify(host_event event) = 0;
  virtual bool is_dirty() = 0;
  virtual bool has_unknown_parameter() = 0;
};

class chost_v1 : public ihost_v1 {
 public:
  explicit chost_v1(std::weak_ptr<icomponent_v1> component) : component_(std::move(component)) {}

  bool query_interface(const std::string& name, void** out) override;
  int32_t get_host_kind() override { return host_kind::default_host; }
  std::string get_vendor() override { return "Lumentra"; }
  std::string get_name() override { return "LX Default Host V1"; }
  std::array<int32_t, 4> get_version() override { return {3, 5, 0, 0}; }
  int32_t get_language() override { return 0; }
  bool get_parent_window(native_window*) override { return false; }
  std::array<int32_t, 3> get_host_triple() override { return {0, 0, 24}; }
  bool can_convert_colors() override { return false; }
  // False means that the colour was left unchanged.
  bool lookup_color(float4&) override { return false; }
  bool convert_image_colors(image&) override { return false; }
  bool request_redraw() override;
  void notify(host_event event) override;
  bool is_dirty() override { return dirty_.load(); }
  bool has_unknown_parameter() override { return unknown_parameter_; }

 protected:
  // Empty once the component is destroyed, so test the result; while held, it keeps the component
  // alive.
  std::shared_ptr<icomponent_v1> lock_component() const { return component_.lock(); }

 private:
  std::weak_ptr<icomponent_v1> component_;
  std::atomic<bool> dirty_{false};
  bool unknown_parameter_ = false;
};

}  // namespace lx1
