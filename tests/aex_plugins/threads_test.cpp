// Render threads: instances, frames of one instance, an effect and its duplicate rendering at
// once, and renders while the options dialog is open.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>

#include "fixture.h"

namespace aextest {
namespace {

class render_threads : public aex_test {};

TEST_F(render_threads, concurrent_renders_match_serial_ones) {
  start(aexsim::after_effects, velvane_path());
  sim->iterate_threads = 3;
  std::unique_ptr<aexsim::instance> inst[2] = {sim->new_instance(64, 16, false), sim->new_instance(64, 16, false)};
  ASSERT_TRUE(inst[0] && inst[1]);
  const int32_t luminance = find_param(*inst[0], "Global Luminance");
  ASSERT_GT(luminance, 0);
  for (auto& i : inst)
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 64; ++x) i->input.px8(x, y) = PF_Pixel{255, uint8_t(x * 4), uint8_t(y * 16), 90};
  inst[0]->defs[size_t(luminance)].u.fs_d.value = 40;
  inst[1]->defs[size_t(luminance)].u.fs_d.value = -40;
  std::vector<uint8_t> serial[2];
  for (int k = 0; k < 2; ++k) {
    aexsim::owned_world out(64, 16, false);
    ASSERT_EQ(sim->render_frame(*inst[k], out), PF_Err_NONE);
    serial[k] = out.pixels;
  }
  ASSERT_NE(serial[0], serial[1]);
  std::atomic<int> mismatches{0};
  auto renderer = [&](int k) {
    for (int n = 0; n < 20; ++n) {
      aexsim::owned_world out(64, 16, false);
      if (sim->render_frame(*inst[k], out) != PF_Err_NONE || out.pixels != serial[k]) ++mismatches;
    }
  };
  const std::vector<PF_ParamDef> defs = inst[0]->defs;
  std::thread a(renderer, 0), b(renderer, 1);
  // Meanwhile the command thread adds instances and restores one.
  std::vector<std::unique_ptr<aexsim::instance>> more;
  for (int n = 0; n < 5; ++n) {
    auto extra = std::make_unique<aexsim::instance>();
    extra->defs = defs;
    if (sim->sequence_setup(*extra) == PF_Err_NONE) more.push_back(std::move(extra));
    EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, inst[1].get()), PF_Err_NONE);
    // The host reports a change to the value the frames already carry.
    PF_UserChangedParamExtra changed{luminance};
    EXPECT_EQ(sim->send(PF_Cmd_USER_CHANGED_PARAM, inst[0].get(), nullptr, &changed), PF_Err_NONE);
    EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_FLATTEN, inst[1].get()), PF_Err_NONE);
  }
  a.join();
  b.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(more.size(), 5u);
}


// An 8-bit frame that the settings below visibly change.
void fill_ramp(aexsim::owned_world& world) {
  for (int32_t y = 0; y < world.world.height; ++y)
    for (int32_t x = 0; x < world.world.width; ++x) world.px8(x, y) = PF_Pixel{255, uint8_t(x * 4), uint8_t(y * 16), 90};
}

// Renders `frames[k]` `rounds` times on one thread each and counts results that differ from
// the frame rendered alone.
int32_t wrong_frames(aexsim::host& sim, std::vector<aexsim::instance*> frames, int rounds) {
  std::vector<std::vector<uint8_t>> alone;
  for (auto* f : frames) {
    aexsim::owned_world out(f->input.world.width, f->input.world.height, false);
    if (sim.render_frame(*f, out) != PF_Err_NONE) return -1;
    alone.push_back(out.pixels);
  }
  std::atomic<int32_t> wrong{0};
  std::vector<std::thread> threads;
  for (size_t k = 0; k < frames.size(); ++k)
    threads.emplace_back([&, k] {
      for (int n = 0; n < rounds; ++n) {
        aexsim::owned_world out(frames[k]->input.world.width, frames[k]->input.world.height, false);
        if (sim.render_frame(*frames[k], out) != PF_Err_NONE || out.pixels != alone[k]) ++wrong;
      }
    });
  for (auto& t : threads) t.join();
  return wrong;
}

TEST_F(render_threads, frames_of_one_instance_grade_with_their_own_settings) {
  start(aexsim::after_effects, velvane_path());
  sim->iterate_threads = 2;
  auto inst = sim->new_instance(32, 8, false);
  ASSERT_TRUE(inst);
  fill_ramp(inst->input);
  const int32_t luminance = find_param(*inst, "Global Luminance");
  ASSERT_GT(luminance, 0);
  aexsim::instance later;  // the same effect at another time of the comp
  later.defs = inst->defs;
  later.input = aexsim::owned_world(32, 8, false);
  fill_ramp(later.input);
  later.defs[0].u.ld = later.input.world;
  later.sequence_data = inst->sequence_data;
  inst->defs[size_t(luminance)].u.fs_d.value = 60;
  later.defs[size_t(luminance)].u.fs_d.value = -60;
  EXPECT_EQ(wrong_frames(*sim, {inst.get(), &later}, 300), 0);
  later.sequence_data = nullptr;
}

TEST_F(render_threads, an_effect_and_its_duplicate_grade_apart) {
  start(aexsim::after_effects, velvane_path());
  sim->iterate_threads = 2;
  auto inst = sim->new_instance(32, 8, false);
  ASSERT_TRUE(inst);
  fill_ramp(inst->input);
  const int32_t luminance = find_param(*inst, "Global Luminance");
  ASSERT_GT(luminance, 0);
  // The host duplicates the effect: it flattens, copies the data and sets the copy up again.
  ASSERT_EQ(sim->send(PF_Cmd_SEQUENCE_FLATTEN, inst.get()), PF_Err_NONE);
  aexsim::instance copy;
  copy.defs = inst->defs;
  copy.input = aexsim::owned_world(32, 8, false);
  fill_ramp(copy.input);
  copy.defs[0].u.ld = copy.input.world;
  copy.sequence_data = sim->make_handle(sim->handle_bytes(inst->sequence_data));
  ASSERT_EQ(sim->send(PF_Cmd_SEQUENCE_RESETUP, &copy), PF_Err_NONE);
  // The copy has an instance of its own: a change made to it stays its own.
  EXPECT_NE(read_sequence(sim->handle_bytes(copy.sequence_data)).id,
            read_sequence(sim->handle_bytes(inst->sequence_data)).id);
  copy.defs[size_t(luminance)].u.fs_d.value = -60;
  PF_UserChangedParamExtra changed{luminance};
  ASSERT_EQ(sim->send(PF_Cmd_USER_CHANGED_PARAM, &copy, nullptr, &changed), PF_Err_NONE);
  EXPECT_EQ(stored_value(flatten(*sim, *inst).state, "Global Luminance").value_f(), 0.0f);
  EXPECT_EQ(stored_value(flatten(*sim, copy).state, "Global Luminance").value_f(), -60.0f);
  inst->defs[size_t(luminance)].u.fs_d.value = 60;
  EXPECT_EQ(wrong_frames(*sim, {inst.get(), &copy}, 300), 0);
  ASSERT_EQ(sim->send(PF_Cmd_SEQUENCE_SETDOWN, &copy), PF_Err_NONE);
}

// Renders each instance on `threads` threads at once, one instance after the other, each
// thread with a frame of its own (the effect at the time that thread renders); the number of
// renders that failed.
int32_t burst(aexsim::host& sim, const std::vector<std::unique_ptr<aexsim::instance>>& instances, int threads) {
  std::barrier step(threads);
  std::atomic<int32_t> failed{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (const auto& inst : instances) {
        step.arrive_and_wait();
        aexsim::instance frame;
        frame.defs = inst->defs;
        frame.input = aexsim::owned_world(inst->input.world.width, inst->input.world.height, false);
        fill_ramp(frame.input);
        frame.defs[0].u.ld = frame.input.world;
        frame.sequence_data = inst->sequence_data;
        aexsim::owned_world out(frame.input.world.width, frame.input.world.height, false);
        if (sim.render_frame(frame, out) != PF_Err_NONE) ++failed;
        frame.sequence_data = nullptr;
      }
    });
  for (auto& t : pool) t.join();
  return failed;
}

constexpr int burst_instances = 40, burst_threads = 15;

// What the adapter may keep after a burst besides one idle grader per instance: graders for
// as many renders at once as the machine has threads.
int32_t spare_graders() { return int32_t(std::max(1u, std::thread::hardware_concurrency())); }

std::vector<std::unique_ptr<aexsim::instance>> burst_instances_of(aexsim::host& sim) {
  std::vector<std::unique_ptr<aexsim::instance>> all;
  for (int n = 0; n < burst_instances; ++n) {
    all.push_back(sim.new_instance(64, 64, false));
    if (!all.back()) return {};
    fill_ramp(all.back()->input);
  }
  return all;
}

// Forty layers rendered on fifteen threads: the graders of the renders that ran at once are
// given back, not kept with each instance until it is removed.
TEST_F(render_threads, a_burst_over_forty_instances_keeps_few_graders) {
  start();
  sim->iterate_threads = 1;
  auto all = burst_instances_of(*sim);
  ASSERT_EQ(all.size(), size_t(burst_instances));
  const int32_t alive = report().components_made - report().components_destroyed;
  ASSERT_EQ(burst(*sim, all, burst_threads), 0);
  const int32_t kept = report().components_made - report().components_destroyed - alive;
  EXPECT_LE(kept, burst_instances + spare_graders());
  // What is kept goes with the instances.
  for (auto& inst : all) ASSERT_EQ(sim->send(PF_Cmd_SEQUENCE_SETDOWN, inst.get()), PF_Err_NONE);
  EXPECT_EQ(report().components_made - report().components_destroyed, alive - burst_instances);
}

// The same with the product's graders and their lattices, in bytes: after the instances
// rendered once each (one idle grader each), a burst leaves at most the spares' memory.
TEST_F(render_threads, a_burst_over_forty_product_instances_gives_its_memory_back) {
  start(aexsim::after_effects, velvane_path());
  sim->iterate_threads = 1;
  auto all = burst_instances_of(*sim);
  ASSERT_EQ(all.size(), size_t(burst_instances));
  ASSERT_EQ(burst(*sim, all, 1), 0);
  const size_t before = mallinfo2().uordblks;
  ASSERT_EQ(burst(*sim, all, burst_threads), 0);
  const size_t after = mallinfo2().uordblks;
  if (before == 0) GTEST_SKIP() << "the allocator does not report its use (sanitizer build)";
  // A grader with its lattices takes about 650 KiB; kept for every render that ran at once,
  // this burst held about 180 MiB more.
  EXPECT_LT(after, before + (size_t(spare_graders()) + 4) * (1u << 20)) << before << " -> " << after;
}

// The dialog's edits stay while the host renders the same effect on a render thread: the
// edit is written back to the host every time.
TEST_F(render_threads, renders_during_the_dialog_leave_its_edits_alone) {
  start();
  auto inst = sim->new_instance(16, 8, false);
  ASSERT_TRUE(inst);
  aexsim::instance frame;  // what the render thread renders: the host's values, Amount 0
  frame.defs = inst->defs;
  frame.input = aexsim::owned_world(16, 8, false);
  frame.defs[0].u.ld = frame.input.world;
  frame.sequence_data = inst->sequence_data;
  std::atomic<bool> stop{false};
  std::atomic<int32_t> failed{0}, rendered{0};
  std::thread renderer([&] {
    while (!stop) {
      aexsim::owned_world out(16, 8, false);
      if (sim->render_frame(frame, out) != PF_Err_NONE || out.px8(0, 0).green != 0) ++failed;
      ++rendered;
    }
  });
  report().give_view = 1;
  int32_t lost = 0;
  // At least 60 dialogs, and on until the render thread has rendered a few frames among them
  // (a busy machine may not start it before 60 have gone by).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int n = 0; n < 60 || (rendered < 5 && std::chrono::steady_clock::now() < give_up); ++n) {
    inst->defs[1].u.fs_d.value = 0;
    ASSERT_EQ(user_changed(*inst, 1), PF_Err_NONE);
    ASSERT_EQ(sim->send(PF_Cmd_DO_DIALOG, inst.get()), PF_Err_NONE);  // the editor sets Amount 25
    if (inst->defs[1].u.fs_d.value != 25.0) ++lost;
  }
  report().give_view = 0;
  stop = true;
  renderer.join();
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_GT(rendered, 0);
  EXPECT_EQ(stored_value(flatten(*sim, *inst).state, "Amount").value_f(), 25.0f);
  frame.sequence_data = nullptr;
}

}  // namespace
}  // namespace aextest
