// Sequence data: header, flatten, re-setup in this and in a new process, damaged data.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "fixture.h"

namespace aextest {
namespace {

// Bytes the allocator has handed out and not taken back; 0 where it cannot say.
size_t heap_in_use() { return mallinfo2().uordblks; }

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

// Two module loads in the same second (two projects, one imported into the other) draw
// identifiers of their own.
TEST_F(sequence_data, fresh_module_loads_draw_different_identifiers) {
  std::set<int64_t> ids;
  for (int n = 0; n < 4; ++n) {
    start();
    auto inst = sim->new_instance();
    ASSERT_TRUE(inst);
    ids.insert(read_sequence(sim->handle_bytes(inst->sequence_data)).id);
    TearDown();
  }
  sim.reset();
  EXPECT_EQ(ids.size(), 4u);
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
  const int64_t other = s.id + 1;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong magic, unknown id", with_header(0x12345678, s.state_size, other, s.state)},
      {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"state size beyond the handle", with_header(0x61657831, s.state_size + 100, other, s.state)},
      {"negative state size", with_header(0x61657831, -5, other, s.state)},
      {"state that is no state", with_header(0x61657831, 8, other, std::vector<uint8_t>(8, 0x77))},
      {"copy of a registered id, state refused", with_header(0x61657831, 8, s.id, std::vector<uint8_t>(8, 0x77))},
  };
  for (const auto& c : cases) {
    PF_Err result = 0;
    auto bad = restored(c.bytes, &result);
    EXPECT_EQ(result, PF_Err_INTERNAL_STRUCT_DAMAGED) << c.what;
    // Nothing is registered from refused data: a later handle with that identifier (even one
    // with a wrong magic, which a registered identifier would not need) finds no instance.
    aexsim::instance later;
    later.defs = inst->defs;
    later.sequence_data = sim->make_handle(with_header(0x0BADF00D, s.state_size, other, s.state));
    EXPECT_EQ(sim->send(PF_Cmd_FRAME_SETUP, &later), PF_Err_INTERNAL_STRUCT_DAMAGED) << c.what;
  }
  // Data without memory behind them start a new sequence, as unlockable data do; the empty
  // handle is given back.
  const int32_t made = report().components_made;
  const size_t handles = sim->live_handles();
  PF_Err result = 0;
  auto empty = restored({}, &result);
  EXPECT_EQ(result, PF_Err_NONE);
  EXPECT_EQ(report().components_made, made + 2);
  EXPECT_EQ(read_sequence(sim->handle_bytes(empty->sequence_data)).magic, 0x61657831u);
  EXPECT_EQ(sim->live_handles(), handles + 1);  // the new sequence's, not also the empty one
  // The instance is untouched by its neighbours' troubles.
  EXPECT_EQ(flatten(*sim, *inst).state, s.state);
}

// A stored state that is not whole (cut, a count of 0, a record of another type) is
// refused whole: restored data register nothing, and a live instance keeps its settings.
TEST_F(sequence_data, states_that_are_not_whole_are_refused) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  inst->defs[1].u.fs_d.value = 61;  // "Amount"
  ASSERT_EQ(user_changed(*inst, 1), PF_Err_NONE);
  const stored_state s = flatten(*sim, *inst);
  inst->defs[1].u.fs_d.value = 20;  // a later edit, not flattened yet
  ASSERT_EQ(user_changed(*inst, 1), PF_Err_NONE);
  const auto with_int = [](std::vector<uint8_t> b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  const struct {
    const char* what;
    int32_t state_size;
    std::vector<uint8_t> state;
  } cases[] = {
      {"cut to three records", 3 * 48 + 8, s.state},
      {"count 0", s.state_size, with_int(s.state, 4, 0)},
      {"count -5", s.state_size, with_int(s.state, 4, -5)},
      {"magic and one byte", 9, s.state},
      {"a record of another type", s.state_size, with_int(s.state, 8 + 48 * 3, lx1::vtype::continuous)},
  };
  const int64_t other = s.id + 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = with_header(0x61657831, c.state_size, other, c.state);
    PF_Err result = 0;
    auto bad = restored(bytes, &result);
    EXPECT_EQ(result, PF_Err_INTERNAL_STRUCT_DAMAGED);
    aexsim::instance later;
    later.defs = inst->defs;
    later.sequence_data = sim->make_handle(with_header(0x0BADF00D, s.state_size, other, s.state));
    EXPECT_EQ(sim->send(PF_Cmd_FRAME_SETUP, &later), PF_Err_INTERNAL_STRUCT_DAMAGED);
    // The live instance's own handle, damaged in place (the handle's cell points at its memory).
    const auto own = with_header(0x61657831, c.state_size, s.id, c.state);
    ASSERT_EQ(own.size(), sim->handle_bytes(inst->sequence_data).size());
    std::memcpy(*reinterpret_cast<void**>(inst->sequence_data), own.data(), own.size());
    EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, inst.get()), PF_Err_INTERNAL_STRUCT_DAMAGED);
    const auto good = with_header(0x61657831, s.state_size, s.id, s.state);
    std::memcpy(*reinterpret_cast<void**>(inst->sequence_data), good.data(), good.size());
    EXPECT_EQ(stored_value(flatten(*sim, *inst).state, "Amount").value_f(), 20.0f);
  }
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

TEST_F(sequence_data, setdown_ends_the_instance_and_its_data_still_load) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  inst->defs[1].u.fs_d.value = 12;
  ASSERT_EQ(user_changed(*inst, 1), PF_Err_NONE);
  flatten(*sim, *inst);
  auto bytes = sim->handle_bytes(inst->sequence_data);
  const size_t handles = sim->live_handles();
  const int32_t alive = report().components_made - report().components_destroyed;
  ASSERT_EQ(sim->send(PF_Cmd_SEQUENCE_SETDOWN, inst.get()), PF_Err_NONE);
  EXPECT_EQ(inst->sequence_data, nullptr);
  EXPECT_EQ(sim->live_handles(), handles - 1);
  // The instance's component is gone with it.
  EXPECT_EQ(report().components_made - report().components_destroyed, alive - 1);
  // A copy of the old bytes comes back as an instance of its own with the stored value.
  const int32_t made = report().components_made;
  PF_Err result = 0;
  auto back = restored(bytes, &result);
  ASSERT_EQ(result, PF_Err_NONE);
  EXPECT_EQ(report().components_made, made + 2);  // parameter setup's and the instance's
  const stored_state again = flatten(*sim, *back);
  EXPECT_EQ(again.id, read_sequence(bytes).id);
  EXPECT_EQ(stored_value(again.state, "Amount").value_f(), 12.0f);
}

// Thousands of effects applied and removed leave nothing behind.
TEST_F(sequence_data, the_registry_shrinks_with_every_setdown) {
  start();
  const int32_t alive = report().components_made - report().components_destroyed;
  aexsim::instance model;
  model.input = aexsim::owned_world(4, 2, false);
  ASSERT_EQ(sim->params_setup(model), PF_Err_NONE);
  for (int n = 0; n < 2000; ++n) {
    aexsim::instance inst;
    inst.defs = model.defs;
    ASSERT_EQ(sim->sequence_setup(inst), PF_Err_NONE);
    if (n % 100 == 0) {  // some of them rendered, so their graders go too
      aexsim::owned_world out(4, 2, false);
      ASSERT_EQ(sim->render_frame(inst, out), PF_Err_NONE);
    }
    ASSERT_EQ(sim->send(PF_Cmd_SEQUENCE_SETDOWN, &inst), PF_Err_NONE);
  }
  EXPECT_EQ(report().components_made - report().components_destroyed, alive);
}

// The product's instances with their lattices: the process's memory stays where it was.
TEST_F(sequence_data, removed_product_instances_free_their_memory) {
  start(aexsim::after_effects, velvane_path());
  aexsim::instance model;
  model.input = aexsim::owned_world(4, 2, false);
  ASSERT_EQ(sim->params_setup(model), PF_Err_NONE);
  auto pairs = [&](int count) {
    for (int n = 0; n < count; ++n) {
      aexsim::instance inst;
      inst.defs = model.defs;
      ASSERT_EQ(sim->sequence_setup(inst), PF_Err_NONE);
      ASSERT_EQ(sim->send(PF_Cmd_SEQUENCE_SETDOWN, &inst), PF_Err_NONE);
    }
  };
  pairs(50);  // the look tables and caches of the first instances
  const size_t before = heap_in_use();
  pairs(500);
  const size_t after = heap_in_use();
  if (before == 0) GTEST_SKIP() << "the allocator does not report its use (sanitizer build)";
  // About 650 KiB each when removed instances were kept: 320 MiB for these.
  EXPECT_LT(after, before + (8u << 20)) << before << " -> " << after;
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

TEST_F(sequence_data, resetup_of_one_unlockable_handle_replaces_it) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const PF_Handle old = inst->sequence_data;
  const size_t handles = sim->live_handles();
  sim->unlockable = old;
  EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, inst.get()), PF_Err_NONE);
  sim->unlockable = nullptr;
  EXPECT_NE(inst->sequence_data, old);
  EXPECT_EQ(sim->live_handles(), handles);  // the new sequence's handle in place of the old one
  EXPECT_EQ(read_sequence(sim->handle_bytes(inst->sequence_data)).magic, 0x61657831u);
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

// A re-setup that fails at the resize leaves nothing registered: data the host then drops
// keep no component alive, however often the host tries.
TEST_F(sequence_data, a_refused_resize_registers_nothing) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const stored_state s = flatten(*sim, *inst);
  // A whole state of fewer records than this version has, as an older version saved it.
  std::vector<uint8_t> state(s.state.begin(), s.state.begin() + 5 * 48 + 8);
  const int32_t five = 5;
  std::memcpy(state.data() + 4, &five, 4);
  const int32_t alive = report().components_made - report().components_destroyed;
  const int64_t restored_id = s.id + 1;
  sim->fail = {"resize_handle"};
  for (const int64_t id : {s.id, restored_id}) {  // a copy of the live instance; data from a project
    for (int n = 0; n < 3; ++n) {
      aexsim::instance copy;
      copy.defs = inst->defs;
      copy.sequence_data = sim->make_handle(with_header(0x61657831, int32_t(state.size()), id, state));
      EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, &copy), PF_Err_INTERNAL_STRUCT_DAMAGED) << id;
    }
  }
  sim->fail.clear();
  EXPECT_EQ(report().components_made - report().components_destroyed, alive);
  aexsim::instance later;
  later.defs = inst->defs;
  later.sequence_data = sim->make_handle(with_header(0x0BADF00D, s.state_size, restored_id, s.state));
  EXPECT_EQ(sim->send(PF_Cmd_FRAME_SETUP, &later), PF_Err_INTERNAL_STRUCT_DAMAGED);
}

}  // namespace
}  // namespace aextest
