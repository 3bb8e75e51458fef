// Host parameters: publication, pull, push and hidden controls.
#include <cstring>
#include <numeric>

#include "effect/parameter_names.h"
#include "fixture.h"
#include "lx1/component.h"

namespace aextest {
namespace {

// Runs the effect inside a simulated host and checks how parameters cross between the component
// and the host's definitions. Most tests start the host, make an instance, edit its definitions,
// send a command and then read back definitions, streams or the flattened state. Definition 0 is
// the layer, so parameter i of the component sits at definition i + 1. Tests that cover both hosts
// tear down each pass themselves and empty the simulator at the end.
class host_parameters : public aex_test {};

TEST_F(host_parameters, every_kind_is_published_as_its_host_type) {
  start(aexsim::after_effects);
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  ASSERT_EQ(inst->defs.size(), 9u);  // the layer and 8 parameters
  EXPECT_EQ(sim->last_out.num_params, 0);  // sequence setup came last
  EXPECT_EQ(sim->options_button, "Open GUI");
  EXPECT_EQ(sim->registered_ui_events, 7);
  const struct {
    const char* name;
    int32_t type;
    int32_t ui_flags;
  } expected[] = {{"Amount", PF_Param_FLOAT_SLIDER, 0}, {"Mix", PF_Param_FLOAT_SLIDER, 0},
                  {"Mode", PF_Param_POPUP, 0},          {"Steps", PF_Param_SLIDER, 0},
                  {"Choice", PF_Param_POPUP, 0},        {"Hidden Flag", PF_Param_CHECKBOX, PF_PUI_NO_ECW_UI},
                  {"Tint", PF_Param_COLOR, 0},          {"Toggle", PF_Param_CHECKBOX, 0}};
  for (size_t i = 0; i < 8; ++i) {
    const PF_ParamDef& d = inst->defs[i + 1];
    EXPECT_STREQ(d.name, expected[i].name);
    EXPECT_EQ(d.param_type, expected[i].type) << d.name;
    EXPECT_EQ(d.ui_flags, expected[i].ui_flags) << d.name;
    // Ids count from 0 without the layer, so "Mode" has id 2 although it is definition 3.
    EXPECT_EQ(d.id, int32_t(i));
    EXPECT_EQ(d.flags, PF_ParamFlag_SUPERVISE);
  }
  const auto& amount = inst->defs[1].u.fs_d;
  // The -100..100 range gets one decimal place, while the 0..10 range of "Mix" below gets two.
  EXPECT_EQ(amount.precision, 1);
  EXPECT_EQ(amount.valid_min, -100.0f);
  EXPECT_EQ(amount.slider_max, 100.0f);
  EXPECT_EQ(amount.curve_tolerance, 0.05f);
  EXPECT_EQ(inst->defs[2].u.fs_d.precision, 2);
  EXPECT_EQ(inst->defs[2].u.fs_d.value, 5.0);
  // An integer with 15 values (1..15) becomes a popup, while "Steps" with 16 values (1..16)
  // becomes a slider.
  EXPECT_EQ(inst->defs[3].u.pd.num_choices, 15);
  EXPECT_EQ(inst->defs[3].u.pd.value, 3);
  EXPECT_EQ(inst->popup_choices[3], "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15");
  EXPECT_EQ(inst->defs[4].u.sd.valid_min, 1);
  EXPECT_EQ(inst->defs[4].u.sd.slider_max, 16);
  EXPECT_EQ(inst->defs[4].u.sd.dephault, 4);
  EXPECT_EQ(inst->popup_choices[5], "0|1|2");
  // Popup values count from 1 whatever the range: the default 1 of 0..2 is the second entry, so
  // the host holds 2. For "Mode", whose range starts at 1, the two numbers coincide.
  EXPECT_EQ(inst->defs[5].u.pd.value, 2);
  EXPECT_EQ(inst->defs[5].u.pd.dephault, 2);
  EXPECT_EQ(inst->defs[6].u.bd.value, 1);
  const PF_Pixel tint = inst->defs[7].u.cd.value;
  // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75 gives 63.
  EXPECT_EQ((std::array<int, 4>{tint.alpha, tint.red, tint.green, tint.blue}), (std::array<int, 4>{255, 127, 63, 255}));
  EXPECT_EQ(inst->defs[8].u.bd.dephault, 0);
}

TEST_F(host_parameters, premiere_gets_the_state_hash_and_no_options_button) {
  start(aexsim::premiere);
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  // The layer, the 8 component parameters and one more that the adapter appends for this host.
  ASSERT_EQ(inst->defs.size(), 10u);
  const PF_ParamDef& hash = inst->defs[9];
  EXPECT_STREQ(hash.name, "ComponentStateHash");
  EXPECT_EQ(hash.id, 8);
  EXPECT_EQ(hash.param_type, PF_Param_SLIDER);
  EXPECT_EQ(hash.ui_flags, PF_PUI_NO_ECW_UI);
  // The limit equals the 0x7FFF mask applied to the hash, so a masked hash always fits the slider.
  EXPECT_EQ(hash.u.sd.valid_max, 32767);
  EXPECT_EQ(hash.u.sd.value, 0);
  EXPECT_EQ(sim->options_button, "");
  EXPECT_EQ(sim->registered_ui_events, -1);
}

// The product's list mirrors the component that the deliverable's own factory makes.
TEST_F(host_parameters, the_product_list_mirrors_its_component) {
  for (uint32_t appl : {aexsim::after_effects, aexsim::premiere}) {
    start(appl, velvane_path());
    // Only parameter setup runs on this bare instance, as the list must be complete without any
    // sequence data.
    aexsim::instance inst;
    ASSERT_EQ(sim->params_setup(inst), PF_Err_NONE);
    // The layer and 33 parameters make 34; Premiere's state hash is the 35th.
    ASSERT_EQ(inst.defs.size(), appl == aexsim::premiere ? 35u : 34u);
    auto make = reinterpret_cast<lx1::icomponent_v1* (*)()>(sim->symbol("create_ccomponent"));
    ASSERT_NE(make, nullptr);
    // The factory returns a raw pointer, and the shared pointer takes over its ownership.
    std::shared_ptr<lx1::icomponent_v1> probe(make());
    probe->set_host(std::make_shared<lx1::chost_v1>(probe));
    ASSERT_EQ(probe->get_parameter_count(), lx1::velvane_parameter_count);
    for (int32_t i = 0; i < probe->get_parameter_count(); ++i) {
      const auto p = probe->get_parameter(i);
      const PF_ParamDef& d = inst.defs[size_t(i) + 1];
      const lx1::value_record r = p->get_value();
      // One index is checked against three sources: the component, the shared name table and the
      // host's definition one place further on.
      EXPECT_EQ(d.name, lx1::velvane_parameter_names[size_t(i)]);
      EXPECT_EQ(d.ui_flags, (p->get_flags() & lx1::flag_hidden) ? PF_PUI_NO_ECW_UI : 0) << d.name;
      // The product is expected to have continuous and boolean parameters only; a parameter of
      // another type fails the checkbox assertion.
      if (p->get_type() == lx1::vtype::continuous) {
        ASSERT_EQ(d.param_type, PF_Param_FLOAT_SLIDER) << d.name;
        EXPECT_EQ(d.u.fs_d.valid_min, r.min_f()) << d.name;
        EXPECT_EQ(d.u.fs_d.valid_max, r.max_f()) << d.name;
        EXPECT_EQ(d.u.fs_d.dephault, r.default_f()) << d.name;
      } else {
        ASSERT_EQ(d.param_type, PF_Param_CHECKBOX) << d.name;
        EXPECT_EQ(d.u.bd.value, r.default_b() ? 1 : 0);
      }
    }
    probe->release_host();
    TearDown();
  }
  // The test framework calls TearDown once more after the body, when every pass has already been
  // torn down.
  sim.reset();
}

TEST_F(host_parameters, effect_ui_suite_trouble_is_reported_and_setup_goes_on) {
  const struct {
    const char* fail;
    const char* message;
  } cases[] = {{"suite:PF Effect UI Suite/1", "Couldn't load Effect UI suite."},
               {"release:PF Effect UI Suite/1", "Couldn't unload Effect UI suite."}};
  for (const auto& c : cases) {
    start();
    // The failure is armed after the start, so it can only hit the setup command sent below.
    sim->fail = {c.fail};
    aexsim::instance inst;
    EXPECT_EQ(sim->params_setup(inst), PF_Err_NONE);
    EXPECT_EQ(inst.defs.size(), 9u);
    // The command returns no error, so the flag and the message are the only trace of the trouble.
    EXPECT_TRUE(sim->last_out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_STREQ(sim->last_out.return_msg, c.message);
    sim->fail.clear();
    sim->clear_violations();  // the failed release leaves the host's count behind
    sim.reset();
  }
}

TEST_F(host_parameters, a_refused_parameter_ends_setup_with_its_error) {
  start();
  // The third parameter the effect adds is refused, which is "Mode"; "Amount" and "Mix" are
  // already in.
  sim->fail = {"add_param@3"};
  aexsim::instance inst;
  EXPECT_EQ(sim->params_setup(inst), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(inst.defs.size(), 3u);  // the layer and the two parameters before
  sim->fail.clear();
  sim->clear_violations();
}

TEST_F(host_parameters, host_values_are_pulled_by_type) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  // Each value goes into the union member that belongs to the definition's type; the pull has to
  // read the same member.
  inst->defs[1].u.fs_d.value = -42.5;
  inst->defs[3].u.pd.value = 7;
  inst->defs[4].u.sd.value = 9;
  inst->defs[5].u.pd.value = 3;
  inst->defs[6].u.bd.value = 0;
  inst->defs[7].u.cd.value = PF_Pixel{255, 51, 102, 0};
  for (int32_t i = 1; i <= 7; ++i) EXPECT_EQ(user_changed(*inst, i), PF_Err_NONE);
  const auto state = flatten(*sim, *inst).state;
  EXPECT_EQ(stored_value(state, "Amount").value_f(), -42.5f);
  // The range starts at 1, so popup entry 7 is the value 7 itself.
  EXPECT_EQ(stored_value(state, "Mode").value_i(), 7);
  EXPECT_EQ(stored_value(state, "Steps").value_i(), 9);
  EXPECT_EQ(stored_value(state, "Choice").value_i(), 2);  // popup 3 over 0..2
  EXPECT_FALSE(stored_value(state, "Hidden Flag").value_b());
  // Colour channels are divided by 255 with alpha first: 51 gives 0.2 and 102 gives 0.4.
  EXPECT_EQ(stored_value(state, "Tint").value_c(), (lx1::color4{1.0f, 0.2f, 0.4f, 0.0f}));
  EXPECT_EQ(inst->stream_writes, 0);  // host changes are not written back
}

TEST_F(host_parameters, unknown_names_and_other_classes_are_ignored) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const auto before = flatten(*sim, *inst).state;
  // The pull finds parameters by name, so this definition no longer leads to "Amount" and the 20
  // must not arrive there.
  std::strcpy(inst->defs[1].name, "Nothing");
  inst->defs[1].u.fs_d.value = 20;
  inst->defs[2].param_type = PF_Param_SLIDER;  // "Mix" is continuous
  inst->defs[2].u.sd.value = 3;
  EXPECT_EQ(user_changed(*inst, 1), PF_Err_NONE);
  EXPECT_EQ(user_changed(*inst, 2), PF_Err_NONE);
  // The whole state is compared, so a value that landed in some other parameter would show too.
  EXPECT_EQ(flatten(*sim, *inst).state, before);
}

TEST_F(host_parameters, component_changes_are_pushed_to_definitions_and_streams) {
  for (uint32_t appl : {aexsim::after_effects, aexsim::premiere}) {
    start(appl);
    auto inst = sim->new_instance();
    ASSERT_TRUE(inst);
    // Only Premiere has a definition 9; with After Effects the list ends at 8 and the 0 is not
    // used.
    const int32_t hash_before = inst->defs.size() > 9 ? inst->defs[9].u.sd.value : 0;
    inst->defs[8].u.bd.value = 1;  // "Toggle" on: the component sets "Steps" to 7 itself
    EXPECT_EQ(user_changed(*inst, 8), PF_Err_NONE);
    EXPECT_EQ(inst->defs[4].u.sd.value, 7);
    EXPECT_EQ(inst->defs[4].change_flags, PF_ChangeFlag_CHANGED_VALUE);
    // The lookup comes first because indexing the map on the next line would create a missing
    // entry.
    ASSERT_TRUE(inst->streams.count(4));
    EXPECT_EQ(inst->streams[4].val.one_d, 7.0);
    EXPECT_EQ(inst->defs[8].change_flags, 0);  // the host's own change is not written back
    if (appl == aexsim::premiere) {
      const auto state = flatten(*sim, *inst).state;
      // The hash is the sum of all state bytes cut to 15 bits: a sum of 40000 would give 40000 -
      // 32768 = 7232. Starting from 0u keeps the addition unsigned.
      const int32_t hash = int32_t(std::accumulate(state.begin(), state.end(), 0u) & 0x7FFF);
      EXPECT_NE(hash, hash_before);
      EXPECT_EQ(inst->defs[9].u.sd.value, hash);
      EXPECT_EQ(inst->streams[9].val.one_d, double(hash));
      // One write for "Steps" and one for the hash; the branch below has no hash and expects one.
      EXPECT_EQ(inst->stream_writes, 2);
    } else {
      EXPECT_EQ(inst->stream_writes, 1);
    }
    // Nothing queued: nothing is written, the hash stays.
    const int32_t writes = inst->stream_writes;
    // A host edit is not written back itself, but it alters the state, so Premiere still gets one
    // write for the new hash.
    inst->defs[1].u.fs_d.value = 10;
    EXPECT_EQ(user_changed(*inst, 1), PF_Err_NONE);
    EXPECT_EQ(inst->stream_writes, writes + (appl == aexsim::premiere ? 1 : 0));  // the hash follows the state
    // The same value again leaves the state and its hash as they were, so neither host gets a
    // write.
    EXPECT_EQ(user_changed(*inst, 1), PF_Err_NONE);
    EXPECT_EQ(inst->stream_writes, writes + (appl == aexsim::premiere ? 1 : 0));
    TearDown();
  }
  sim.reset();
}

TEST_F(host_parameters, a_failing_stream_write_is_returned_after_the_loop) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  // Armed after the instance exists, so only the push caused by the "Toggle" change meets the
  // failure.
  sim->fail = {"stream_write"};
  inst->defs[8].u.bd.value = 1;
  // The command itself always succeeds; the definition is still updated.
  EXPECT_EQ(user_changed(*inst, 8), PF_Err_NONE);
  EXPECT_EQ(inst->defs[4].u.sd.value, 7);
  // The simulator does not count the refused write, although the definition above already holds 7.
  EXPECT_EQ(inst->stream_writes, 0);
}

TEST_F(host_parameters, disabled_parameters_hide_their_controls) {
  for (uint32_t appl : {aexsim::after_effects, aexsim::premiere}) {
    start(appl);
    auto inst = sim->new_instance();
    ASSERT_TRUE(inst);
    // The hosts hide controls by different means: Premiere through a flag in the definition, After
    // Effects through a hidden state of the parameter's stream.
    auto hidden = [&](int32_t index) {
      return appl == aexsim::premiere ? (inst->defs[size_t(index)].ui_flags & PF_PUI_INVISIBLE) != 0
                                      : inst->hidden_streams[index];
    };
    inst->defs[8].u.bd.value = 1;  // "Toggle" on disables "Mix"
    ASSERT_EQ(user_changed(*inst, 8), PF_Err_NONE);
    // The control's visibility is checked only after this command; the change command before it
    // delivers the new value to the component.
    ASSERT_EQ(sim->send(PF_Cmd_UPDATE_PARAMS_UI, inst.get()), PF_Err_NONE);
    EXPECT_TRUE(sim->last_out.out_flags & PF_OutFlag_REFRESH_UI);
    // "Hidden Flag" at 6 must read as not hidden here: it was published without a control, which
    // is separate from being disabled.
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(hidden(i), i == 2) << i;
    if (appl == aexsim::premiere) {
      // Eight updates for the component's parameters; the state hash at definition 9 gets none.
      EXPECT_EQ(inst->updated_ui.size(), 8u);
    }
    // Switching off enables "Mix" again, while "Steps" keeps its 7 because the component sets it
    // only on switching on.
    inst->defs[8].u.bd.value = 0;
    ASSERT_EQ(user_changed(*inst, 8), PF_Err_NONE);
    ASSERT_EQ(sim->send(PF_Cmd_UPDATE_PARAMS_UI, inst.get()), PF_Err_NONE);
    EXPECT_FALSE(hidden(2));
    TearDown();
  }
  sim.reset();
}

TEST_F(host_parameters, update_without_an_instance_still_refreshes) {
  start();
  // This instance never went through sequence setup, so there is no component whose parameters
  // could be shown or hidden.
  aexsim::instance none;
  EXPECT_EQ(sim->send(PF_Cmd_UPDATE_PARAMS_UI, &none), PF_Err_NONE);
  EXPECT_TRUE(sim->last_out.out_flags & PF_OutFlag_REFRESH_UI);
}

}  // namespace
}  // namespace aextest
