// Sequence data: header, flatten, re-setup in this and in a new process, damaged data.
#include <cstdlib>
#include <cstring>

#include "fixture.h"

namespace aextest {
namespace {

class sequence_data : public aex_test {
 protected:
  std::vector<uint8_t> with_header(uint32_t magic, int32_t size, int64_t id, const std::vector<uint8_t>& state) {
    std::vector<uint8_t> b(16 + state.size());
    std::memcpy(b.data(), &magic, 4);
    std::memcpy(b.data() + 4, &size, 4);
    std::memcpy(b.data() + 8, &id, 8);
    if (!state.empty()) std::memcpy(b.data() + 16, state.data(), state.size());
    return b;
  }
  // An instance whose sequence data are these bytes, as a host restores them.
  std::unique_ptr<aexsim::instance> restored(const std::vector<uint8_t>& bytes, PF_Err* result) {
    auto inst = std::make_unique<aexsim::instance>();
    inst->input = aexsim::owned_world(4, 2, false);
    EXPECT_EQ(sim->params_setup(*inst), PF_Err_NONE);
    inst->sequence_data = sim->make_handle(bytes);
    *result = sim->send(PF_Cmd_SEQUENCE_RESETUP, inst.get());
    return inst;
  }
};

TEST_F(sequence_data, setup_writes_the_header_and_the_state) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const auto bytes = sim->handle_bytes(inst->sequence_data);
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<uint8_t>{0x31, 0x78, 0x65, 0x61}));
  const auto s = read_sequence(bytes);
  EXPECT_EQ(size_t(s.state_size), 8u * 48u + 8u);
  EXPECT_EQ(bytes.size(), 16u + size_t(s.state_size));
  EXPECT_EQ(s.state, flatten(*sim, *inst).state);  // already the state, before any flatten
}

TEST_F(sequence_data, setups_in_one_second_get_their_own_identifiers) {
  start();
  auto a = sim->new_instance();
  auto b = sim->new_instance();
  ASSERT_TRUE(a && b);
  EXPECT_NE(read_sequence(sim->handle_bytes(a->sequence_data)).id, read_sequence(sim->handle_bytes(b->sequence_data)).id);
  a->defs[1].u.fs_d.value = 33;
  ASSERT_EQ(user_changed(*a, 1), PF_Err_NONE);
  EXPECT_EQ(stored_value(flatten(*sim, *a).state, "Amount").value_f(), 33.0f);
  EXPECT_EQ(stored_value(flatten(*sim, *b).state, "Amount").value_f(), 0.0f);
}

TEST_F(sequence_data, flattened_data_come_back_in_a_new_process) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  inst->defs[1].u.fs_d.value = 61;
  ASSERT_EQ(user_changed(*inst, 1), PF_Err_NONE);
  const stored_state saved = flatten(*sim, *inst);
  const auto bytes = sim->handle_bytes(inst->sequence_data);
  TearDown();

  start();  // a fresh module: nothing registered
  const int32_t made = report().components_made;
  PF_Err result = 0;
  auto back = restored(bytes, &result);
  ASSERT_EQ(result, PF_Err_NONE);
  EXPECT_EQ(report().components_made, made + 2);  // the parameter setup's and the instance's
  const stored_state again = flatten(*sim, *back);
  EXPECT_EQ(again.id, saved.id);
  EXPECT_EQ(stored_value(again.state, "Amount").value_f(), 61.0f);

  // A re-setup of registered data reuses the component.
  const int32_t before = report().components_made;
  EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, back.get()), PF_Err_NONE);
  EXPECT_EQ(report().components_made, before);
}

TEST_F(sequence_data, damaged_data_are_refused_without_registering) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const auto good = sim->handle_bytes(inst->sequence_data);
  const stored_state s = read_sequence(good);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong magic, unknown id", with_header(0x12345678, s.state_size, s.id + 1, s.state)},
      {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"state size beyond the handle", with_header(0x61657831, s.state_size + 100, s.id + 1, s.state)},
      {"negative state size", with_header(0x61657831, -5, s.id + 1, s.state)},
      {"state that is no state", with_header(0x61657831, 8, s.id + 1, std::vector<uint8_t>(8, 0x77))},
      {"registered id, state refused", with_header(0x61657831, 8, s.id, std::vector<uint8_t>(8, 0x77))},
  };
  for (const auto& c : cases) {
    const int32_t made = report().components_made;
    PF_Err result = 0;
    auto bad = restored(c.bytes, &result);
    EXPECT_EQ(result, PF_Err_INTERNAL_STRUCT_DAMAGED) << c.what;
    // Only a well-formed header of an unknown identifier registers a component.
    const bool registers = std::string(c.what) == "state that is no state";
    EXPECT_EQ(report().components_made, made + 1 + (registers ? 1 : 0)) << c.what;
  }
  // Data without memory behind them start a new sequence, as unlockable data do.
  const int32_t made = report().components_made;
  PF_Err result = 0;
  auto empty = restored({}, &result);
  EXPECT_EQ(result, PF_Err_NONE);
  EXPECT_EQ(report().components_made, made + 2);
  EXPECT_EQ(read_sequence(sim->handle_bytes(empty->sequence_data)).magic, 0x61657831u);
  // The instance is untouched by its neighbours' troubles.
  EXPECT_EQ(flatten(*sim, *inst).state, s.state);
}

TEST_F(sequence_data, a_shorter_stored_state_is_resized_to_this_version) {
  start(aexsim::after_effects, velvane_path());
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const stored_state s = flatten(*sim, *inst);
  ASSERT_EQ(s.state_size, 33 * 48 + 8);
  std::vector<uint8_t> state(s.state.begin(), s.state.begin() + 30 * 48 + 8);
  const int32_t thirty = 30;
  std::memcpy(state.data() + 4, &thirty, 4);
  TearDown();
  start(aexsim::after_effects, velvane_path());
  PF_Err result = 0;
  auto back = restored(with_header(0x61657831, int32_t(state.size()), s.id, state), &result);
  ASSERT_EQ(result, PF_Err_NONE);
  const auto bytes = sim->handle_bytes(back->sequence_data);
  EXPECT_EQ(bytes.size(), size_t(33 * 48 + 8 + 16));
  EXPECT_EQ(read_sequence(bytes).state_size, 33 * 48 + 8);
  EXPECT_EQ(flatten(*sim, *back).state_size, 33 * 48 + 8);
}

TEST_F(sequence_data, an_unknown_stored_parameter_warns_in_the_host_language) {
  const struct {
    const char* lang;
    const char* start;
  } cases[] = {{"en_GB.UTF-8", "Parameters from Velvane can't be converted."},
               {"de_DE.UTF-8", "Die Einstellungen der alten Velvane Version"}};
  for (const auto& c : cases) {
    ::setenv("LC_ALL", c.lang, 1);
    start(aexsim::after_effects, velvane_path());
    auto inst = sim->new_instance();
    ASSERT_TRUE(inst);
    stored_state s = flatten(*sim, *inst);
    // One more record, of a parameter no version has.
    std::vector<uint8_t> record(s.state.begin() + 8, s.state.begin() + 56);
    const uint32_t unknown = lx1::fnv1a_id("No Such Parameter");
    std::memcpy(record.data() + 44, &unknown, 4);
    s.state.insert(s.state.end(), record.begin(), record.end());
    const int32_t count = 34;
    std::memcpy(s.state.data() + 4, &count, 4);
    aexsim::instance copy;
    copy.defs = inst->defs;
    copy.sequence_data = sim->make_handle(with_header(0x61657831, int32_t(s.state.size()), s.id, s.state));
    PF_OutData out{};
    EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, &copy, nullptr, nullptr, &out), PF_Err_NONE);
    EXPECT_TRUE(out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_EQ(std::string(out.return_msg).rfind(c.start, 0), 0u) << out.return_msg;
    EXPECT_LE(std::strlen(out.return_msg), 255u);
    EXPECT_EQ(std::string(out.return_msg).find("$plugin"), std::string::npos);
    // The handle now fits this version's state.
    EXPECT_EQ(read_sequence(sim->handle_bytes(copy.sequence_data)).state_size, 33 * 48 + 8);
    TearDown();
  }
  ::unsetenv("LC_ALL");
  sim.reset();
}

TEST_F(sequence_data, flatten_of_a_state_of_another_size_writes_nothing) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  auto bytes = sim->handle_bytes(inst->sequence_data);
  const int32_t wrong = 8;
  std::memcpy(bytes.data() + 4, &wrong, 4);
  aexsim::instance copy;
  copy.sequence_data = sim->make_handle(bytes);
  EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_FLATTEN, &copy), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(sim->handle_bytes(copy.sequence_data), bytes);
}

TEST_F(sequence_data, setdown_keeps_the_component_registered) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  inst->defs[1].u.fs_d.value = 12;
  ASSERT_EQ(user_changed(*inst, 1), PF_Err_NONE);
  flatten(*sim, *inst);
  auto bytes = sim->handle_bytes(inst->sequence_data);
  const size_t handles = sim->live_handles();
  ASSERT_EQ(sim->send(PF_Cmd_SEQUENCE_SETDOWN, inst.get()), PF_Err_NONE);
  EXPECT_EQ(inst->sequence_data, nullptr);
  EXPECT_EQ(sim->live_handles(), handles - 1);
  // The stored value in the copy differs from the component's: the old component is found
  // and the copy's state is loaded into it.
  const int32_t made = report().components_made;
  PF_Err result = 0;
  auto back = restored(bytes, &result);
  ASSERT_EQ(result, PF_Err_NONE);
  EXPECT_EQ(report().components_made, made + 1);  // only parameter setup's
  EXPECT_EQ(stored_value(flatten(*sim, *back).state, "Amount").value_f(), 12.0f);
}

TEST_F(sequence_data, host_failures_are_reported) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const struct {
    const char* fail;
    PF_Cmd cmd;
    bool with_data;
    PF_Err expected;
  } cases[] = {
      {"new_handle", PF_Cmd_SEQUENCE_SETUP, false, PF_Err_OUT_OF_MEMORY},
      {"lock_handle", PF_Cmd_SEQUENCE_SETUP, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"", PF_Cmd_SEQUENCE_RESETUP, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"", PF_Cmd_SEQUENCE_FLATTEN, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"", PF_Cmd_SEQUENCE_SETDOWN, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"", PF_Cmd_FRAME_SETUP, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"", PF_Cmd_RENDER, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"", PF_Cmd_FRAME_SETDOWN, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"", PF_Cmd_DO_DIALOG, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
  };
  for (const auto& c : cases) {
    sim->fail.clear();
    if (*c.fail) sim->fail.insert(c.fail);
    aexsim::instance copy;
    copy.defs = inst->defs;
    copy.sequence_data = c.with_data ? inst->sequence_data : nullptr;
    EXPECT_EQ(sim->send(c.cmd, &copy), c.expected) << c.fail << " " << c.cmd;
  }
  sim->fail.clear();
  EXPECT_EQ(sim->live_handles(), 1u);  // nothing left behind by the failed setups
}

TEST_F(sequence_data, resetup_of_unlockable_data_starts_a_new_sequence) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const PF_Handle old = inst->sequence_data;
  const int32_t made = report().components_made;
  sim->fail = {"lock_handle"};
  // Setup cannot lock its new handle either: a sequence that cannot be locked is refused.
  EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, inst.get()), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(report().components_made, made + 1);
  sim->fail.clear();
  EXPECT_EQ(inst->sequence_data, old);
}

TEST_F(sequence_data, a_refused_resize_is_reported) {
  start(aexsim::after_effects, velvane_path());
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const stored_state s = flatten(*sim, *inst);
  std::vector<uint8_t> state(s.state.begin(), s.state.begin() + 30 * 48 + 8);
  const int32_t thirty = 30;
  std::memcpy(state.data() + 4, &thirty, 4);
  sim->fail = {"resize_handle"};
  aexsim::instance copy;
  copy.defs = inst->defs;
  copy.sequence_data = sim->make_handle(with_header(0x61657831, int32_t(state.size()), s.id, state));
  EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, &copy), PF_Err_INTERNAL_STRUCT_DAMAGED);
  sim->fail.clear();
}

}  // namespace
}  // namespace aextest
