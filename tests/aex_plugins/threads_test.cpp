// Render threads: two instances rendering at once while the command thread adds instances.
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

}  // namespace
}  // namespace aextest
