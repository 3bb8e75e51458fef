#pragma once
// Shared pieces of the OpenFX adapter tests: a started simulated host that must end every
// test without violations or unbalanced resources, and a probe component made by the
// bundle's own factory to compute what a render must produce.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "lx1/component.h"
#include "lx1/host.h"
#include "ofx_sim_host.h"

namespace lx1::sim {

class ofx_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A created instance with float Source and Output images of these bounds.
  std::shared_ptr<effect> make_instance(OfxRectI bounds = {0, 0, 4, 3});
  // Sets a host parameter's value (no keys) the way the user would in the host.
  void set_host_value(const std::shared_ptr<effect>& e, const std::string& name, std::vector<double> v);

  ofx_host host;
};

// A component from the bundle's create_ccomponent with a default host attached: the same
// parameters and grading as the plug-in's instances.
std::shared_ptr<icomponent_v1> make_probe(ofx_host& host);
// Copies an instance's host values at a time into the probe, as the adapter does.
void copy_values(const effect& instance, icomponent_v1& probe, double time = 0.0);
// The probe's grade of one RGBA colour (inputs clamped as the adapter clamps them).
std::array<float, 4> grade(icomponent_v1& probe, float r, float g, float b, float a);
float clamp01(float v);

}  // namespace lx1::sim
