// The filter's editor through the simulated Photoshop: the real view opens on the headless
// window layer and the simulated user closes its window. Each test sets the settings it
// starts from, since the filter stays loaded between tests once its editor has run.
#include <gtest/gtest.h>

#include "fixture.h"

namespace lx1::sim {
namespace {

void tint(icomponent_v1& probe, float hue) {
  set_value(probe, "Master Hue", hue);
  set_value(probe, "Master Chroma", 50.0f);
}

std::vector<uint8_t> tinted_state(ps_host& host, float hue) {
  auto probe = make_probe(host);
  tint(*probe, hue);
  return probe->save_state();
}

TEST_F(ps_test, ClosingTheEditorWindowGradesWithItsSettings) {
  set_registry_state(tinted_state(host, 40.0f));
  const ps_document original = make_document(9, 7, 8);
  host.document = original;
  host.editor_user = [](int pass) { return pass == 3; };
  const ps_outcome out = host.run({.parameters_selector = true});
  ASSERT_EQ(out.result, 0);
  EXPECT_TRUE(out.finished);
  EXPECT_EQ(host.editor_passes, 3);  // the loop ends with the window
  auto probe = make_probe(host);
  tint(*probe, 40.0f);
  expect_grading(host.document, *probe, original);
  EXPECT_EQ(registry_state(), probe->save_state());
}

TEST_F(ps_test, OnlyADialogRunOpensTheEditor) {
  set_registry_state(tinted_state(host, 0.0f));
  host.document = make_document(4, 4, 16);
  ASSERT_EQ(host.run().result, 0);
  EXPECT_EQ(host.editor_passes, 0);
  ASSERT_EQ(host.run({.parameters_selector = true, .descriptor = true, .play_info = ps::play::dialog_display}).result,
            0);
  EXPECT_EQ(host.editor_passes, 1);
  // The request is used up: an action played silently right after opens no editor.
  ASSERT_EQ(host.run({.descriptor = true, .play_info = ps::play::dialog_silent}).result, 0);
  EXPECT_EQ(host.editor_passes, 1);
}

TEST_F(ps_test, TheEditorPreviewIsReadAtMost1400PixelsLong) {
  struct preview_case {
    int32_t width, height, preview_width, preview_height;
  };
  for (const preview_case& c : {preview_case{3000, 30, 1400, 14}, preview_case{20, 2100, 13, 1400}}) {
    SCOPED_TRACE(c.width);
    set_registry_state(tinted_state(host, 10.0f));
    host.document = make_document(c.width, c.height, 8);
    host.last_scaled_read = {0, 0};
    ASSERT_EQ(host.run({.parameters_selector = true}).result, 0);
    // Read at twice the size and averaged 2 x 2 into the preview.
    EXPECT_EQ(host.last_scaled_read, std::make_pair(2 * c.preview_width, 2 * c.preview_height));
  }
}

}  // namespace
}  // namespace lx1::sim
