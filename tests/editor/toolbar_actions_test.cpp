// The toolbar's other actions: LUT export through the file dialog, reset, close, bypass and
// its follow-up in the tick, and help.
#include <gtest/gtest.h>

#include "toolbar_fixture.h"

namespace lx1::testing {
namespace {

// The format of a written LUT file: a Cube file names its size, a 3DL file does not.
std::string format_of(const fs::path& path) {
  const std::string text = read_text(path);
  if (text.empty()) return "none";
  return text.find("LUT_3D_SIZE") != std::string::npos ? "cube" : "3dl";
}

TEST_F(toolbar_test, lut_export_runs_in_the_next_tick_and_picks_the_format) {
  struct row {
    std::string chosen;  // the path the user gave
    int32_t type;        // 0 Cube LUT, 1 3DL LUT, -1 the combined type
    std::string written, format;
  };
  const row rows[] = {
      {"grade", 1, "grade.3dl", "3dl"},        {"grade", 0, "grade.cube", "cube"},
      {"grade", -1, "grade.cube", "cube"},     {"grade.3dl", 0, "grade.3dl", "3dl"},
      {"grade.cube", 1, "grade.cube", "cube"}, {"grade.CUBE", 0, "grade.CUBE.cube", "cube"},
  };
  open();
  for (const row& r : rows) {
    temp_folder out;
    next_file = {true, {(out.path / r.chosen).string()}, r.type};
    dialogs.clear();
    click(toolbar->getLutExportButton());
    EXPECT_TRUE(toolbar->isLutExportPending());
    EXPECT_TRUE(dialogs.empty());  // not before the tick
    tick();
    EXPECT_FALSE(toolbar->isLutExportPending());
    tick();  // one press, one dialog
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(format_of(out.path / r.written), r.format) << r.chosen << " as type " << r.type;
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path), fs::directory_iterator()), 1) << r.chosen;
  }
  EXPECT_TRUE(boxes.empty());
  const kit::file_selector_request& asked = dialogs.back();
  EXPECT_EQ(asked.mode, kit::file_selector_request::style::select_save_file);
  EXPECT_EQ(asked.title, "Export LUT");
  EXPECT_FALSE(asked.multiple);
  ASSERT_EQ(asked.extensions.size(), 2u);
  EXPECT_EQ(asked.extensions[0], kit::CFileExtension("Cube LUT", "cube"));
  EXPECT_EQ(asked.extensions[1], kit::CFileExtension("3DL LUT", "3dl"));
  EXPECT_EQ(asked.default_extension, 0);
}

TEST_F(toolbar_test, a_cancelled_lut_dialog_writes_and_shows_nothing) {
  open();
  next_file = {};
  click(toolbar->getLutExportButton());
  tick();
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(boxes.empty());
  // Without a provider the dialog counts as cancelled too.
  auto previous = kit::setFileSelectorProvider(nullptr);
  click(toolbar->getLutExportButton());
  tick();
  EXPECT_TRUE(boxes.empty());
  kit::setFileSelectorProvider(previous);
}

TEST_F(toolbar_test, a_lut_that_cannot_be_written_is_reported) {
  open(1);
  next_file = {true, {(data.path / "missing" / "folder" / "grade.cube").string()}, 0};
  click(toolbar->getLutExportButton());
  tick();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Fehler beim Exportieren der LUT");
  EXPECT_FALSE(fs::exists(data.path / "missing"));
}

TEST_F(toolbar_test, ticks_do_not_nest_inside_the_modal_loops_of_a_tick) {
  open();
  temp_folder out;
  int32_t nested = 0;
  kit::setFileSelectorProvider([&](const kit::file_selector_request& r) {
    dialogs.push_back(r);
    if (nested++ == 0) {
      // The user presses LUT export again while the dialog's loop runs timers.
      EXPECT_FALSE(toolbar->isLutExportPending());
      toolbar->valueChanged(toolbar->getLutExportButton());
      tick();
    }
    return kit::file_selector_answer{true, {(out.path / "a.cube").string()}, 0};
  });
  toolbar->getLutExportButton()->setValue(1.f);  // as the kick button reports a press
  toolbar->valueChanged(toolbar->getLutExportButton());
  tick();
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(toolbar->isLutExportPending());
  tick();  // the second press is served by the next tick
  EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(toolbar_test, reset_returns_to_the_initial_state_and_the_title_entry) {
  open();
  type_name("Kept");
  click(toolbar->getSaveButton());
  set("Master Hue", 200.f);
  click(toolbar->getResetButton());
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 0.f);
  EXPECT_EQ(toolbar->getPresetMenu()->getCurrentIndex(true), 0);
  EXPECT_EQ(toolbar->getPresetNameEdit()->getText(), "Preset:");
  EXPECT_FALSE(toolbar->getDeleteButton()->getMouseEnabled());
}

TEST_F(toolbar_test, close_reverts_to_the_opening_state_and_destroys_the_window) {
  open();
  set("Master Hue", 10.f);
  view->close_editor();
  win = get_window_class("lx_icon").create_window({1024, 528}, "Lumentra - Velvane", nullptr);
  ASSERT_TRUE(view->open_editor(win));  // the snapshot now holds 10
  toolbar = nullptr;
  frame->close();
  frame = kit::makeOwned<kit::CFrame>(kit::CRect(0, 0, 1024, 528));
  ASSERT_TRUE(frame->open(win->frame_parent));
  toolbar = kit::owned(new CLXPluginToolbar(kit::CRect(530, 0, 1024, 64), frame, owner, win));
  frame->addView(toolbar);
  set("Master Hue", 99.f);
  click(toolbar->getCloseButton());
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 10.f);
  EXPECT_FALSE(win->is_window());
  EXPECT_FALSE(view->is_open());
}

TEST_F(toolbar_test, bypass_switches_at_once_and_follows_the_host_within_a_tick) {
  open();
  CLXButton* bypass = toolbar->getBypassButton();
  tick();
  EXPECT_FLOAT_EQ(bypass->getValue(), 1.f);  // the effect is active
  EXPECT_TRUE(bypass->is_on());
  click(bypass);
  EXPECT_TRUE(owner->is_bypassed());
  EXPECT_FLOAT_EQ(bypass->getValue(), 0.f);
  EXPECT_TRUE(toolbar->getTimer()->isRunning());
  click(bypass);
  EXPECT_FALSE(owner->is_bypassed());
  // A change from the host shows on the next tick.
  owner->set_bypass(true);
  EXPECT_FLOAT_EQ(bypass->getValue(), 1.f);
  tick();
  EXPECT_FLOAT_EQ(bypass->getValue(), 0.f);
  EXPECT_FALSE(bypass->is_on());
}

TEST_F(toolbar_test, help_opens_the_tutorials_and_a_gone_component_stops_every_action) {
  open();
  click(toolbar->getHelpButton());
  EXPECT_EQ(component->tutorials, 1);
  // A press that is released outside the button is no press.
  kit::CRect r = toolbar->getHelpButton()->translateToFrame(toolbar->getHelpButton()->getViewSize());
  kit::CPoint in = r.getCenter(), out(r.left - 30, r.top);
  kit::CButtonState left(kit::kLButton);
  frame->onMouseDown(in, left);
  frame->onMouseMoved(out, left);
  frame->onMouseUp(out, left);
  EXPECT_EQ(component->tutorials, 1);

  // The toolbar holds the component only weakly: once it is gone nothing happens.
  view->remove_listener(toolbar.get());
  view->close_editor();
  view = nullptr;
  owner->release_host();
  owner = nullptr;
  std::weak_ptr<test_velvane> gone = component;
  component = nullptr;
  ASSERT_TRUE(gone.expired());
  for (kit::CView* b :
       {static_cast<kit::CView*>(toolbar->getHelpButton()), static_cast<kit::CView*>(toolbar->getResetButton()),
        static_cast<kit::CView*>(toolbar->getLutExportButton())})
    toolbar->valueChanged(static_cast<kit::CControl*>(b));
  tick();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(dialogs.empty());
}

}  // namespace
}  // namespace lx1::testing
