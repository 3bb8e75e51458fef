/*
 * Supplies a component with five parameters, a host and a view that log what they hear, for tests
 * that compare whole event logs. An event enters the host's log first, then chost_v1 passes it on
 * and the component logs it in turn. `attached` joins host and component and clears both logs, so
 * a test starts from silence. The component has to be held by a shared_ptr before it gets a host,
 * as its parameters take a weak pointer to it.
 */
#pragma once
// A small component and a host that records every event, for the framework's tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lx1/component.h"
#include "lx1/host.h"
#include "lx1/parameter.h"

namespace lx1::testing {

// Leaves the payloads out, so a log does not depend on their lifetime, and the defaulted
// comparison lets tests compare entire vectors.
struct recorded_event {
  int32_t type;
  uint32_t id;
  bool operator==(const recorded_event&) const = default;
};

class recording_host : public chost_v1 {
 public:
  using chost_v1::chost_v1;
  void notify(host_event event) override {
    // Logged before forwarding, because a handler may cause further events; those would otherwise
    // stand ahead of the event that led to them. The event is also moved from on the next line.
    events.push_back({event.event_type, event.parameter_id});
    chost_v1::notify(std::move(event));
  }
  std::vector<recorded_event> events;
};

class bypass_switch : public cparameter_boolean_v1 {
 public:
  using cparameter_boolean_v1::cparameter_boolean_v1;
  uint32_t get_flags() const override { return flag_hidden | flag_bypass; }
};

// A view that is open while `open` is true and records what it hears.
class fake_view : public iview_v1 {
 public:
  bool query_interface(const std::string&, void** out) override {
    if (out) *out = nullptr;
    return false;
  }
  view_size preferred_size() override { return {1024, 528}; }
  // The assignment is intended: it marks the view as open and returns true, whatever window is
  // passed.
  bool open_editor(std::shared_ptr<window>) override { return open = true; }
  void close_editor() override { open = false; }
  bool is_open() override { return open; }
  bool is_editing() override { return false; }
  bool idle() override { return false; }
  void build_ui() override {}
  void on_parameter_changed(std::shared_ptr<iparameter_v1> p, bool from_host) override {
    heard.push_back({p->get_name(), from_host});
    if (on_heard) on_heard();
  }
  bool open = true;
  std::function<void()> on_heard;  // runs after each notice is recorded
  std::vector<std::pair<std::string, bool>> heard;
};

// Parameters: "Amount" 0..100 (50), "Steps" 0..5 (1), "Enabled" (true), "Tint" colour,
// "Bypass" (bypass switch).
class test_component : public ccomponent_v1 {
 public:
  void create_parameters() override {
    auto self = weak_from_this();
    // The order of these calls fixes the indices: Amount 0, Steps 1, Enabled 2, Tint 3, Bypass 4.
    // Saved records follow it as well, so reordering breaks tests that address record 0.
    amount = add_parameter(std::make_shared<cparameter_continuous_v1>(self, "Amount", 0.0f, 100.0f, 50.0f));
    steps = add_parameter(std::make_shared<cparameter_integral_v1>(self, "Steps", 0, 5, 1));
    enabled = add_parameter(std::make_shared<cparameter_boolean_v1>(self, "Enabled", true));
    tint = add_parameter(std::make_shared<cparameter_color_v1>(self, "Tint", color4{1, 0.5f, 0, 1}));
    bypass = add_parameter(std::make_shared<bypass_switch>(self, "Bypass", false));
    ++create_calls;
  }
  void handle_event(host_event event) override {
    handled.push_back({event.event_type, event.parameter_id});
    if (on_event) on_event(event);
  }
  void on_unknown_parameter(uint32_t id, const value_record& r, bool from_host) override {
    unknown.push_back(id);
    // Logging does not replace the base class handling, which still runs.
    ccomponent_v1::on_unknown_parameter(id, r, from_host);
  }
  using ccomponent_v1::initial_state;
  std::shared_ptr<fake_view> attach_view() {
    auto v = std::make_shared<fake_view>();
    // Sets the view directly instead of going through create_view, so notices arrive without a
    // window. The component shares ownership, and a test that checks its release must drop the
    // returned pointer.
    view_ = v;
    return v;
  }

  // These are strong pointers: parameters outlive release_host while a test still holds them here.
  std::shared_ptr<cparameter_continuous_v1> amount;
  std::shared_ptr<cparameter_integral_v1> steps;
  std::shared_ptr<cparameter_boolean_v1> enabled;
  std::shared_ptr<cparameter_color_v1> tint;
  std::shared_ptr<bypass_switch> bypass;
  std::vector<recorded_event> handled;
  std::vector<uint32_t> unknown;
  int create_calls = 0;
  std::function<void(const host_event&)> on_event;  // runs after each event is recorded
};

struct attached {
  // Must be declared before `host`, whose initializer uses it; members are initialized in order of
  // declaration.
  std::shared_ptr<test_component> component = std::make_shared<test_component>();
  std::shared_ptr<recording_host> host = std::make_shared<recording_host>(component);
  attached() {
    component->set_host(host);
    host->events.clear();
    component->handled.clear();
  }
};

}  // namespace lx1::testing
