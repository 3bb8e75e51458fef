#pragma once
// Shared pieces of the Photoshop filter tests: a loaded simulated Photoshop that must end
// every test without violations or leaks, documents with known samples, and a probe
// component from the filter's own factory that computes what a run must write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lx1/component.h"
#include "ps_sim_host.h"

namespace lx1::sim {

class ps_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The state blob the filter keeps in the registry (empty when none).
  std::vector<uint8_t> registry_state();
  // Stores bytes under psc1 as the filter's registry entry.
  void set_registry_state(const std::vector<uint8_t>& bytes);

  ps_host host;
};

// A document of pseudo-random samples (white 255 or 32768).
ps_document make_document(int32_t width, int32_t height, int32_t depth, uint32_t seed = 1);

// A component from the filter's create_ccomponent with a default host attached.
std::shared_ptr<icomponent_v1> make_probe(ps_host& host);
// Sets a continuous parameter of the probe as the host would.
void set_value(icomponent_v1& probe, const std::string& name, float v);

// What the filter must write for the original document graded by the probe's settings, each
// pixel blended with its selection weight. Worked out from the document's own scale (a sample
// over white, 255 or 32768, rounded back), not from the filter's conversions, so a sample may
// differ from the filter's by the rounding of those: see expect_grading.
ps_document expected_grading(icomponent_v1& probe, const ps_document& original);
// The document holds the grading of `original` by the probe's settings: every sample within
// one level of the expected one (two at 16 bits, where the filter's samples sit half a level
// off the nominal scale), and every pixel outside the selection exactly as it was.
void expect_grading(const ps_document& got, icomponent_v1& probe, const ps_document& original);

// Samples of `got` (red, green, blue) that differ from what the pixel-by-pixel pass writes
// for `original` graded by the probe's settings: its sample reading, transform_color, the
// blend by the selection weight and its sample writing, taken over here as that pass wrote
// them. Rebuilds the probe's lattice first.
size_t samples_unlike_the_pixel_pass(icomponent_v1& probe, const ps_document& original, const ps_document& got);

// The descriptor item under a key; nullptr when there is none.
const ps_item* find_item(const ps_descriptor& d, const std::string& key);
ps::four_cc code(const std::string& four);

}  // namespace lx1::sim
