// The options dialog.
#include "fixture.h"

namespace aextest {
namespace {

class options_dialog : public aex_test {};

TEST_F(options_dialog, without_an_editor_nothing_opens_and_nothing_changes) {
  start(aexsim::after_effects, velvane_path());
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const auto before = sim->handle_bytes(inst->sequence_data);
  EXPECT_EQ(sim->send(PF_Cmd_DO_DIALOG, inst.get()), PF_Err_NONE);
  EXPECT_EQ(sim->handle_bytes(inst->sequence_data), before);
  EXPECT_EQ(inst->stream_writes, 0);
  EXPECT_EQ(sim->checkouts, 0);
}

TEST_F(options_dialog, an_editor_session_previews_and_writes_its_edit_back) {
  start();
  auto inst = sim->new_instance(8, 4, false);
  ASSERT_TRUE(inst);
  report().give_view = 1;
  const int32_t previews = report().previews;
  ASSERT_EQ(sim->send(PF_Cmd_DO_DIALOG, inst.get()), PF_Err_NONE);
  EXPECT_EQ(report().views_made, 1);
  // One pass when the dialog opens, one after the edit; idle loops render nothing.
  EXPECT_EQ(report().previews - previews, 2);
  EXPECT_EQ(report().preview_width, 8);
  EXPECT_EQ(report().preview_height, 4);
  EXPECT_EQ(report().preview_type, 3);  // argb32f
  // The colour services worked while the dialog was open.
  EXPECT_EQ(report().can_convert_colors, 1);
  EXPECT_EQ(report().lookup_ok, 1);
  const float level30 = 30.0f * (1.0f / 255.0f);
  EXPECT_EQ(report().lookup_result[1], level30);
  EXPECT_EQ(report().lookup_result[3], level30);
  // Exactly the edited parameter is written back, and the state is flattened.
  EXPECT_EQ(inst->defs[1].u.fs_d.value, 25.0);
  EXPECT_EQ(inst->defs[1].change_flags, PF_ChangeFlag_CHANGED_VALUE);
  EXPECT_EQ(inst->stream_writes, 1);
  EXPECT_EQ(inst->streams[1].val.one_d, 25.0);
  EXPECT_EQ(read_sequence(sim->handle_bytes(inst->sequence_data)).state.size(), size_t(8 * 48 + 8));
  EXPECT_EQ(stored_value(read_sequence(sim->handle_bytes(inst->sequence_data)).state, "Amount").value_f(), 25.0f);
  report().give_view = 0;
}

// The editor opens on the host's values of the current time, also those no command has
// reported (an animated parameter between keyframes).
TEST_F(options_dialog, the_editor_starts_from_the_current_host_values) {
  start();
  auto inst = sim->new_instance(8, 4, false);
  ASSERT_TRUE(inst);
  inst->defs[2].u.fs_d.value = 7;  // "Mix", default 5
  report().give_view = 1;
  ASSERT_EQ(sim->send(PF_Cmd_DO_DIALOG, inst.get()), PF_Err_NONE);
  report().give_view = 0;
  const auto state = read_sequence(sim->handle_bytes(inst->sequence_data)).state;
  EXPECT_EQ(stored_value(state, "Mix").value_f(), 7.0f);
  EXPECT_EQ(stored_value(state, "Amount").value_f(), 25.0f);  // the editor's own edit
  EXPECT_EQ(inst->defs[2].change_flags, 0);                   // nothing to write back for "Mix"
}

// "Reset and close" and Undo give every parameter back the value the dialog opened with,
// each as a change of its own: parameters whose host value is already that one are not
// written, so the host keeps its own doubles (0.1 read as a float and written back was
// 0.10000000149011612), the project is not marked changed and no key is set.
TEST_F(options_dialog, values_taken_back_in_the_editor_leave_the_host_values_alone) {
  start();
  for (const probe_view_script script : {reset_and_close, undo_edit}) {
    SCOPED_TRACE(script == reset_and_close ? "reset and close" : "undo");
    auto inst = sim->new_instance(8, 4, false);
    ASSERT_TRUE(inst);
    inst->defs[1].u.fs_d.value = 0.1;  // "Amount"
    inst->defs[2].u.fs_d.value = 7.3;  // "Mix"
    report().give_view = 1;
    report().view_script = script;
    ASSERT_EQ(sim->send(PF_Cmd_DO_DIALOG, inst.get()), PF_Err_NONE);
    report().give_view = 0;
    report().view_script = keep_edit;
    EXPECT_EQ(inst->stream_writes, 0);
    EXPECT_EQ(inst->defs[1].u.fs_d.value, 0.1);
    EXPECT_EQ(inst->defs[2].u.fs_d.value, 7.3);
    for (size_t i = 1; i < inst->defs.size(); ++i) EXPECT_EQ(inst->defs[i].change_flags, 0) << i;
    const auto state = read_sequence(sim->handle_bytes(inst->sequence_data)).state;
    EXPECT_EQ(stored_value(state, "Amount").value_f(), 0.1f);
    EXPECT_EQ(stored_value(state, "Mix").value_f(), 7.3f);
  }
}

// A suite the host refuses while the dialog fetches its frame: everything fetched so far
// (the effect handle first) is given back.
TEST_F(options_dialog, a_refused_suite_gives_back_what_the_dialog_fetched) {
  start();
  auto inst = sim->new_instance(8, 4, false);
  ASSERT_TRUE(inst);
  report().give_view = 1;
  for (const char* refused : {"suite:AEGP Item Suite/13", "suite:PF Color Settings Suite/3",
                              "suite:AEGP Layer Render Options Suite/2", "suite:AEGP Render Suite/8"}) {
    sim->fail = {refused};
    EXPECT_EQ(sim->send(PF_Cmd_DO_DIALOG, inst.get()), PF_Err_BAD_CALLBACK_PARAM) << refused;
    sim->fail.clear();
    EXPECT_TRUE(sim->balanced()) << refused << ": " << sim->balance_report();
  }
  report().give_view = 0;
}

TEST_F(options_dialog, premiere_checks_the_input_out_and_back_in) {
  start(aexsim::premiere);
  auto inst = sim->new_instance(3840, 2160, true);
  ASSERT_TRUE(inst);
  report().give_view = 1;
  ASSERT_EQ(sim->send(PF_Cmd_DO_DIALOG, inst.get()), PF_Err_NONE);
  EXPECT_EQ(sim->checkouts, 1);
  EXPECT_EQ(report().preview_width, 1600);
  EXPECT_EQ(report().preview_height, 900);
  EXPECT_EQ(report().lookup_ok, 0);  // no colour grid in Premiere
  EXPECT_EQ(report().can_convert_colors, 0);
  report().give_view = 0;
}

}  // namespace
}  // namespace aextest
