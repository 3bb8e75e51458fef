/*
 * Builds a component through the factory and links it with a host, then lets tests read, set and
 * grade through it. Parameter names must exist, since the lookup result is dereferenced unchecked.
 */
#pragma once
// A product component attached to a default host, and small helpers for its parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/factory.h"
#include "effect/velvane.h"
#include "lx1/host.h"

namespace lx1::testing {

struct attached_component {
  attached_component() {
    component.reset(static_cast<velvane*>(create_ccomponent()));
    // The component must be owned before this line, because the weak_ptr is made from it.
    host = std::make_shared<chost_v1>(std::weak_ptr<icomponent_v1>(component));
    component->set_host(host);
  }

  float value(const std::string& name) const { return component->find_parameter(name)->get_value().value_f(); }
  void set(const std::string& name, float v, bool from_host) {
    auto p = component->find_parameter(name);
    // Starting from the current record keeps its other fields; only the float changes.
    value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, from_host);
  }
  void render_setup() { component->handle_event(host_event(event_render_setup, invalid_id)); }
  float4 grade(float r, float g, float b, float a = 1.0f) {
    float4 out;
    // float4 stores alpha first, unlike this function's argument order.
    component->transform_color(0, 0, {a, r, g, b}, out);
    return out;
  }

  std::shared_ptr<velvane> component;
  std::shared_ptr<chost_v1> host;
};

inline float4 node_colour(int r, int g, int b) { return {1.0f, r / 16.0f, g / 16.0f, b / 16.0f}; }

}  // namespace lx1::testing
