// The filter's rows on every core: a large full-size pass and the editor's preview passes are
// graded by worker threads of the filter's own, with the same samples as the pixel-by-pixel
// pass, while the host is called back (channel ports, progress) only on the thread that
// called the filter. The simulated host records any callback from another thread.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fixture.h"

namespace lx1::sim {
namespace {

using ::testing::ElementsAreArray;

std::shared_ptr<icomponent_v1> graded_probe(ps_host& host) {
  auto probe = make_probe(host);
  for (const auto& [name, v] : {std::pair{"Master Hue", 200.0f}, {"Master Chroma", 60.0f}, {"Global Luminance", -10.0f},
                                {"Sky Strength", 40.0f}, {"Shadows Saturation", 30.0f}, {"Protect Skin Tones", 50.0f}})
    set_value(*probe, name, v);
  return probe;
}

// Large enough for every core, with a last band of rows shorter than the others.
ps_document large_document(int32_t depth, int32_t selection_depth) {
  ps_document d = make_document(700, 301, depth, uint32_t(depth + selection_depth));
  if (selection_depth) {
    d.has_selection = true;
    d.selection_depth = selection_depth;
    d.selection.resize(d.channels[0].size());
    const uint32_t white = selection_depth == 16 ? 32768 : 255;
    for (size_t i = 0; i < d.selection.size(); ++i) d.selection[i] = uint16_t((i * 7919u) % (white + 1));
  }
  return d;
}

TEST_F(ps_test, AFullSizePassOnEveryCoreWritesThePixelPassesSamples) {
  auto probe = graded_probe(host);
  set_registry_state(probe->save_state());
  for (const auto& [depth, selection_depth] : {std::pair{8, 0}, {16, 0}, {8, 16}, {16, 8}}) {
    SCOPED_TRACE(std::to_string(depth) + " bits, selection " + std::to_string(selection_depth));
    const ps_document original = large_document(depth, selection_depth);
    host.document = original;
    host.progress_calls.clear();
    ASSERT_EQ(host.run().result, 0);
    EXPECT_EQ(samples_unlike_the_pixel_pass(*probe, original, host.document), 0u);
    // One report per band of eight rows, in order: 0 .. 37 of 37.
    std::vector<std::pair<int32_t, int32_t>> want;
    for (int32_t i = 0; i <= 37; ++i) want.emplace_back(i, 37);
    EXPECT_THAT(host.progress_calls, ElementsAreArray(want));
  }
}

// The editor's preview passes grade its working images on every core too; closing it grades
// the document with its settings.
TEST_F(ps_test, EditorPreviewsAndTheFinalPassOnEveryCore) {
  auto probe = graded_probe(host);
  set_registry_state(probe->save_state());
  const ps_document original = large_document(16, 8);
  host.document = original;
  host.editor_user = [](int pass) { return pass == 4; };
  const ps_outcome out = host.run({.parameters_selector = true});
  ASSERT_EQ(out.result, 0);
  EXPECT_EQ(host.editor_passes, 4);
  EXPECT_EQ(samples_unlike_the_pixel_pass(*probe, original, host.document), 0u);
}

}  // namespace
}  // namespace lx1::sim
