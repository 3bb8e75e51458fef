// Rendering: frame setup, the pixel pass at both depths, frame setdown.
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "fixture.h"
#include "lx1/component.h"

namespace aextest {
namespace {

class rendering : public aex_test {
 protected:
  std::unique_ptr<aexsim::instance> instance(bool deep) {
    auto inst = sim->new_instance(4, 3, deep);
    EXPECT_TRUE(inst);
    return inst;
  }
};

TEST_F(rendering, eight_bit_channels_pass_the_identity_unchanged) {
  start();
  auto inst = instance(false);
  const PF_Pixel in[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 255, 0, 0}, {128, 1, 127, 254}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) inst->input.px8(x, y) = in[(x + y) % 4];
  aexsim::owned_world out(4, 3, false);
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const PF_Pixel e = in[(x + y) % 4], g = out.px8(x, y);
      EXPECT_EQ((std::array<int, 4>{g.alpha, g.red, g.green, g.blue}), (std::array<int, 4>{e.alpha, e.red, e.green, e.blue}));
    }
  // Pixel (1, 1) was {255, 255, 0, 0}.
  EXPECT_EQ((std::array<float, 4>{report().last_in[0], report().last_in[1], report().last_in[2], report().last_in[3]}),
            (std::array<float, 4>{1, 1, 0, 0}));
  EXPECT_EQ(report().events[lx1::event_render_setup], 1);
  EXPECT_EQ(report().events[lx1::event_render], 1);
  EXPECT_EQ(report().events[lx1::event_render_setdown], 1);
}

TEST_F(rendering, sixteen_bit_white_comes_back_at_full_scale) {
  start();
  auto inst = instance(true);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) inst->input.px16(x, y) = PF_Pixel16{32768, 32768, 32767, 0};
  aexsim::owned_world out(4, 3, true);
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  const PF_Pixel16 g = out.px16(2, 1);
  EXPECT_EQ(g.red, 32767);
  EXPECT_EQ(g.green, 32767);
  EXPECT_EQ(g.blue, 0);
  EXPECT_EQ(g.alpha, 32768);  // alpha passes unchanged, so the same factors give it back
}

TEST_F(rendering, results_off_the_scale_are_held_at_its_ends) {
  for (bool deep : {false, true}) {
    start();
    auto inst = instance(deep);
    inst->defs[4].u.sd.value = 16;  // "Steps" 16: red 256/255, blue -1/255
    aexsim::owned_world out(4, 3, deep);
    ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
    if (deep) {
      EXPECT_EQ(out.px16(0, 0).red, 32768);
      EXPECT_EQ(out.px16(0, 0).blue, 0);
    } else {
      EXPECT_EQ(out.px8(0, 0).red, 255);
      EXPECT_EQ(out.px8(0, 0).blue, 0);
    }
    TearDown();
  }
  sim.reset();
}

// Every 16-bit level 0 ... 32768 in every channel, in a world of `width` x `height`.
void fill_all_levels(aexsim::owned_world& world, int32_t width) {
  for (int32_t i = 0; i <= 32768; ++i) {
    const auto v = uint16_t(i);
    world.px16(i % width, i / width) = PF_Pixel16{v, v, uint16_t(32768 - i), v};
  }
}

TEST_F(rendering, sixteen_bit_levels_come_back_rounded_to_the_nearest) {
  start();  // the probe's grading is the identity below white
  auto inst = sim->new_instance(256, 129, true);
  ASSERT_TRUE(inst);
  fill_all_levels(inst->input, 256);
  aexsim::owned_world out(256, 129, true);
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  int32_t changed = 0;
  for (int32_t i = 0; i < 32768; ++i) {
    const PF_Pixel16 g = out.px16(i % 256, i / 256);
    if (g.red != i || g.alpha != i || g.blue != i) ++changed;
  }
  EXPECT_EQ(changed, 0);
  // White reads the lattice's top plane and a graded white is full scale minus one.
  EXPECT_EQ(out.px16(32768 % 256, 32768 / 256).red, 32767);
  EXPECT_EQ(out.px16(32768 % 256, 32768 / 256).alpha, 32768);
}

TEST_F(rendering, bypass_gives_every_level_back_unchanged) {
  start(aexsim::after_effects, velvane_path());
  for (bool deep : {true, false}) {
    auto inst = sim->new_instance(256, 129, deep);
    ASSERT_TRUE(inst);
    if (deep) {
      fill_all_levels(inst->input, 256);
    } else {
      for (int32_t i = 0; i < 256 * 129; ++i)
        inst->input.px8(i % 256, i / 256) = PF_Pixel{uint8_t(i), uint8_t(i >> 3), uint8_t(255 - i % 256), uint8_t(i * 7)};
    }
    const int32_t bypass = find_param(*inst, "Global Bypass");
    ASSERT_GT(bypass, 0);
    inst->defs[size_t(bypass)].u.bd.value = 1;
    aexsim::owned_world out(256, 129, deep);
    ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
    size_t differing = 0;
    for (size_t i = 0; i < out.pixels.size(); ++i) differing += out.pixels[i] != inst->input.pixels[i];
    EXPECT_EQ(differing, 0u) << (deep ? "16-bit" : "8-bit");
  }
}

TEST_F(rendering, host_values_of_the_frame_reach_the_component) {
  start();
  auto inst = instance(false);
  aexsim::owned_world out(4, 3, false);
  inst->defs[1].u.fs_d.value = 50;  // "Amount": green + 0.5
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  EXPECT_EQ(out.px8(0, 0).green, 127);
  inst->defs[1].u.fs_d.value = 0;
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  EXPECT_EQ(out.px8(0, 0).green, 0);
}

TEST_F(rendering, a_render_grades_with_its_own_values) {
  start();
  auto inst = instance(false);
  aexsim::owned_world out(4, 3, false);
  inst->defs[1].u.fs_d.value = 100;
  ASSERT_EQ(sim->send(PF_Cmd_FRAME_SETUP, inst.get()), PF_Err_NONE);
  inst->defs[1].u.fs_d.value = 0;  // the frame rendered carries 0
  ASSERT_EQ(sim->send(PF_Cmd_RENDER, inst.get(), &out.world), PF_Err_NONE);
  EXPECT_EQ(out.px8(0, 0).green, 0);
  inst->defs[1].u.fs_d.value = 100;  // without a frame setup
  ASSERT_EQ(sim->send(PF_Cmd_RENDER, inst.get(), &out.world), PF_Err_NONE);
  EXPECT_EQ(out.px8(0, 0).green, 255);
}

// Frames of one instance at two times: the setups of both come before either render.
TEST_F(rendering, interleaved_frames_of_one_instance_keep_their_own_settings) {
  start(aexsim::after_effects, velvane_path());
  auto a = sim->new_instance(8, 4, false);
  ASSERT_TRUE(a);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) a->input.px8(x, y) = PF_Pixel{255, uint8_t(x * 30), uint8_t(y * 60), 128};
  const int32_t luminance = find_param(*a, "Global Luminance");
  ASSERT_GT(luminance, 0);
  aexsim::instance b;  // the same effect at another time
  b.defs = a->defs;
  b.sequence_data = a->sequence_data;
  a->defs[size_t(luminance)].u.fs_d.value = 60;
  b.defs[size_t(luminance)].u.fs_d.value = -60;
  aexsim::owned_world alone(8, 4, false), out_a(8, 4, false), out_b(8, 4, false);
  ASSERT_EQ(sim->render_frame(*a, alone), PF_Err_NONE);
  ASSERT_EQ(sim->send(PF_Cmd_FRAME_SETUP, a.get()), PF_Err_NONE);
  ASSERT_EQ(sim->send(PF_Cmd_FRAME_SETUP, &b), PF_Err_NONE);
  ASSERT_EQ(sim->send(PF_Cmd_RENDER, a.get(), &out_a.world), PF_Err_NONE);
  ASSERT_EQ(sim->send(PF_Cmd_RENDER, &b, &out_b.world), PF_Err_NONE);
  EXPECT_EQ(out_a.pixels, alone.pixels);
  EXPECT_NE(out_b.pixels, alone.pixels);
  b.sequence_data = nullptr;
}

// The host refuses an iteration at a depth its worlds do not have instead of reading 8-byte
// pixels from a 4-byte input.
TEST_F(rendering, a_depth_mismatch_is_refused_by_the_host) {
  start();
  auto inst = instance(false);
  aexsim::owned_world out(4, 3, true);
  EXPECT_EQ(sim->send(PF_Cmd_RENDER, inst.get(), &out.world), PF_Err_BAD_CALLBACK_PARAM);
  ASSERT_EQ(sim->violations().size(), 1u);
  EXPECT_EQ(sim->violations()[0], "iterate at a depth the worlds do not have");
  sim->clear_violations();
}

TEST_F(rendering, an_interrupted_iteration_is_returned_without_render_event) {
  start();
  auto inst = instance(false);
  aexsim::owned_world out(4, 3, false);
  sim->fail = {"iterate"};
  const int32_t renders = report().events[lx1::event_render];
  EXPECT_EQ(sim->send(PF_Cmd_RENDER, inst.get(), &out.world), PF_Interrupt_CANCEL);
  EXPECT_EQ(report().events[lx1::event_render], renders);
  sim->fail.clear();
}

TEST_F(rendering, unregistered_sequence_data_render_nothing) {
  start();
  auto inst = instance(false);
  auto bytes = sim->handle_bytes(inst->sequence_data);
  bytes[8] ^= 0xFF;  // another identifier
  aexsim::instance stranger;
  stranger.defs = inst->defs;
  stranger.input = aexsim::owned_world(4, 3, false);
  stranger.sequence_data = sim->make_handle(bytes);
  aexsim::owned_world out(4, 3, false);
  const int32_t iterations = sim->iterations;
  for (PF_Cmd cmd : {PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_FRAME_SETDOWN})
    EXPECT_EQ(sim->send(cmd, &stranger, &out.world), PF_Err_INTERNAL_STRUCT_DAMAGED) << cmd;
  EXPECT_EQ(sim->iterations, iterations);
}

// The product: "Global Bypass" from the host gives the source back; other values grade it.
TEST_F(rendering, the_product_grades_with_the_host_values) {
  start(aexsim::after_effects, velvane_path());
  auto inst = sim->new_instance(16, 8, false);
  ASSERT_TRUE(inst);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x)
      inst->input.px8(x, y) = PF_Pixel{255, uint8_t(x * 16), uint8_t(y * 32), uint8_t(200 - x * 8)};
  const int32_t bypass = find_param(*inst, "Global Bypass");
  const int32_t luminance = find_param(*inst, "Global Luminance");
  ASSERT_GT(bypass, 0);
  ASSERT_GT(luminance, 0);
  aexsim::owned_world out(16, 8, false);
  inst->defs[size_t(bypass)].u.bd.value = 1;
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  EXPECT_EQ(out.pixels, inst->input.pixels);
  inst->defs[size_t(bypass)].u.bd.value = 0;
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  const auto plain = out.pixels;
  inst->defs[size_t(luminance)].u.fs_d.value = 60;
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  int64_t brighter = 0;
  for (size_t i = 0; i < plain.size(); ++i) brighter += int64_t(out.pixels[i]) - int64_t(plain[i]);
  EXPECT_GT(brighter, 0);
}

TEST_F(rendering, the_product_keeps_sixteen_bit_white_in_range) {
  start(aexsim::after_effects, velvane_path());
  auto inst = sim->new_instance(4, 2, true);
  ASSERT_TRUE(inst);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) inst->input.px16(x, y) = PF_Pixel16{32768, 32768, 32768, 32768};
  aexsim::owned_world out(4, 2, true);
  ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
  const PF_Pixel16 g = out.px16(3, 1);
  EXPECT_GE(g.red, 32000);
  EXPECT_LE(g.red, 32767);
  EXPECT_LE(g.green, 32767);
  EXPECT_LE(g.blue, 32767);
}

// The product's callbacks grade through the engine's one-pixel kernel: every 8-bit level and
// every 16-bit level up to white on each channel comes out bit for bit as transform_color of
// the product's engine gives it, scaled and stored as the callbacks store per-pixel results
// (8 bit truncated, 16 bit rounded half up, both held at the scale's ends).
TEST_F(rendering, the_product_grades_every_level_as_transform_color_does) {
  start(aexsim::after_effects, velvane_path());
  const std::pair<const char*, float> settings[] = {
      {"Master Hue", 30}, {"Master Chroma", 60}, {"Global Luminance", 20}, {"Mids Saturation", 50}, {"Sky Strength", 70}};
  using factory = lx1::icomponent_v1* (*)();
  std::shared_ptr<lx1::icomponent_v1> reference(reinterpret_cast<factory>(sim->symbol("create_ccomponent"))());
  reference->set_host(std::make_shared<lx1::chost_v1>(reference));
  for (const auto& [name, v] : settings) {
    auto p = reference->find_parameter(std::string(name));
    lx1::value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, true);
  }
  reference->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
  const auto store = [](float v, float scale, float top, float bias) -> uint32_t {
    const float scaled = v * scale;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= top) return uint32_t(top);
    return static_cast<uint32_t>(bias > 0.0f ? scaled + bias : scaled);
  };
  // Rows walked from either end or begun in their middle, by one thread or several, rows with
  // padding bytes after them (also a padding that is no whole pixel), and a world of one short
  // row (a new frame on the same pixels must not take the last frame's grades): the same pixels.
  for (const auto& [deep, backwards, start, threads, w, h, padding] :
       {std::tuple{false, false, 0, 2, 256, 64, 0}, std::tuple{true, false, 0, 2, 256, 129, 6},
        std::tuple{false, true, 0, 1, 256, 64, 2}, std::tuple{true, true, 0, 3, 256, 129, 0},
        std::tuple{false, false, 0, 1, 45, 1, 0}, std::tuple{true, false, 0, 1, 45, 1, 0},
        std::tuple{false, false, 0, 3, 300, 20, 40}, std::tuple{false, false, 100, 2, 256, 64, 0},
        std::tuple{true, false, 255, 3, 256, 129, 6}, std::tuple{false, false, 7, 1, 45, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << (deep ? "16 bit" : "8 bit") << (backwards ? ", backwards" : "")
                                    << ", rows begun at " << start << ", " << threads << " threads, " << w << " x "
                                    << h << ", row padding " << padding);
    sim->iterate_backwards = backwards;
    sim->iterate_row_start = start;
    sim->iterate_threads = threads;
    const uint32_t levels = deep ? 32769 : 256;
    auto inst = sim->new_instance(w, h, deep);
    ASSERT_TRUE(inst);
    inst->input = aexsim::owned_world(w, h, deep, padding);
    inst->defs[0].u.ld = inst->input.world;
    for (const auto& [name, v] : settings) inst->defs[size_t(find_param(*inst, name))].u.fs_d.value = v;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t i = uint32_t(y * w + x);
        const uint32_t a = (i * 7919u) % levels, r = i % levels, g = (i * 40503u + 11u) % levels,
                       b = (i * 9973u + 5u) % levels;
        if (deep)
          inst->input.px16(x, y) = PF_Pixel16{uint16_t(a), uint16_t(r), uint16_t(g), uint16_t(b)};
        else
          inst->input.px8(x, y) = PF_Pixel{uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b)};
      }
    aexsim::owned_world out(w, h, deep, padding);
    // A frame of other settings first, on the same worlds: nothing of it may be taken over.
    const int32_t luminance = find_param(*inst, "Global Luminance");
    inst->defs[size_t(luminance)].u.fs_d.value = -30;
    ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
    inst->defs[size_t(luminance)].u.fs_d.value = 20;
    ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
    int64_t differing = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint32_t in[4], got[4];
        if (deep) {
          const PF_Pixel16 p = inst->input.px16(x, y), q = out.px16(x, y);
          in[0] = p.alpha, in[1] = p.red, in[2] = p.green, in[3] = p.blue;
          got[0] = q.alpha, got[1] = q.red, got[2] = q.green, got[3] = q.blue;
        } else {
          const PF_Pixel p = inst->input.px8(x, y), q = out.px8(x, y);
          in[0] = p.alpha, in[1] = p.red, in[2] = p.green, in[3] = p.blue;
          got[0] = q.alpha, got[1] = q.red, got[2] = q.green, got[3] = q.blue;
        }
        const float k = deep ? 1.0f / 32767.0f : 1.0f / 255.0f;
        lx1::float4 graded;
        reference->transform_color(x, y, {float(in[0]) * k, float(in[1]) * k, float(in[2]) * k, float(in[3]) * k},
                                   graded);
        const float c[4] = {graded.a, graded.r, graded.g, graded.b};
        for (int ch = 0; ch < 4; ++ch) {
          const uint32_t want = deep ? store(c[ch], 32767.0f, 32768.0f, 0.5f) : store(c[ch], 255.0f, 255.0f, 0.0f);
          if (want != got[ch]) ++differing;
        }
      }
    EXPECT_EQ(differing, 0);
  }
}

// Every parameter reaches the grading of the frame whose parameter list carries it, with no
// other command reporting it first (an animated parameter between its keyframes). Each
// parameter in turn takes another value on top of settings under which it shows; the frame
// must come out as the engine grades those values.
TEST_F(rendering, each_parameter_of_the_frame_reaches_its_grading) {
  start(aexsim::after_effects, velvane_path());
  using factory = lx1::icomponent_v1* (*)();
  std::shared_ptr<lx1::icomponent_v1> reference(reinterpret_cast<factory>(sim->symbol("create_ccomponent"))());
  reference->set_host(std::make_shared<lx1::chost_v1>(reference));
  const int32_t count = reference->get_parameter_count();
  ASSERT_EQ(count, 33);
  // Where a parameter acts only together with another (a hue with its chroma, an angle with
  // its strength, the skin's protection with changes to protect it from), the other is set.
  const std::map<std::string, float> base = {
      {"Master Chroma", 30},       {"Global Chroma", 10},         {"Global Luminance", 10},
      {"Shadows Chroma", 40},      {"Mids Chroma", 40},           {"Highlights Chroma", 40},
      {"Shadows Hue", 200},        {"Mids Hue", 30},              {"Highlights Hue", 90},
      {"Sky Strength", 50},        {"Greenery Strength", 50},     {"Film Contrast Strength", 50},
      {"Skin Tone Strength", 50},  {"Skin Tone Brightness", 20}};
  // A value of each parameter's range other than its base one.
  const auto other = [&](const lx1::value_record& r, float now) {
    const float span = r.max_f() - r.min_f();
    float v = now + span * 0.3f;
    if (v > r.max_f()) v = now - span * 0.3f;
    return v;
  };
  const int32_t w = 64, h = 64;
  auto inst = sim->new_instance(w, h, false);
  ASSERT_TRUE(inst);
  for (int32_t i = 0; i < w * h; ++i)  // 16 levels of each channel, every combination
    inst->input.px8(i % w, i / w) = PF_Pixel{255, uint8_t((i >> 8) * 17), uint8_t((i >> 4 & 15) * 17), uint8_t((i & 15) * 17)};
  const auto grade = [&](const std::map<std::string, float>& values) {
    for (int32_t i = 0; i < count; ++i) {
      const auto p = reference->get_parameter(i);
      lx1::value_record r = p->get_value();
      const auto it = values.find(p->get_name());
      if (p->get_type() == lx1::vtype::boolean)
        r.set_value_b(it != values.end() && it->second != 0);
      else
        r.set_value_f(it != values.end() ? it->second : r.default_f());
      p->set_value(r, true);
    }
    reference->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
    if (reference->is_bypassed()) return inst->input.pixels;
    aexsim::owned_world want(w, h, false);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const PF_Pixel p = inst->input.px8(x, y);
        const float k = 1.0f / 255.0f;
        lx1::float4 g;
        reference->transform_color(x, y, {p.alpha * k, p.red * k, p.green * k, p.blue * k}, g);
        const auto store = [](float v) { return uint8_t(!(v * 255.0f > 0.0f) ? 0.0f : std::min(v * 255.0f, 255.0f)); };
        want.px8(x, y) = PF_Pixel{store(g.a), store(g.r), store(g.g), store(g.b)};
      }
    return want.pixels;
  };
  const std::vector<uint8_t> graded_base = grade(base);
  for (int32_t i = 0; i < count; ++i) {
    const auto p = reference->get_parameter(i);
    const std::string name = p->get_name();
    SCOPED_TRACE(name);
    std::map<std::string, float> values = base;
    const float now = values.count(name) ? values[name] : p->get_value().default_f();
    values[name] = p->get_type() == lx1::vtype::boolean ? 1.0f : other(p->get_value(), now);
    const std::vector<uint8_t> want = grade(values);
    ASSERT_NE(want, graded_base) << "the parameter does not show under these settings";
    for (int32_t k = 0; k < count; ++k) {
      PF_ParamDef& d = inst->defs[size_t(k + 1)];
      const std::string n = reference->get_parameter(k)->get_name();
      const auto it = values.find(n);
      const float v = it != values.end() ? it->second : reference->get_parameter(k)->get_value().default_f();
      if (d.param_type == PF_Param_CHECKBOX)
        d.u.bd.value = v != 0 ? 1 : 0;
      else
        d.u.fs_d.value = v;
    }
    aexsim::owned_world out(w, h, false);
    ASSERT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
    EXPECT_EQ(out.pixels, want);
  }
}

// A host may iterate in place, the output world being the input: every pixel is still the
// grade of its own input, whichever way the rows are walked.
TEST_F(rendering, the_product_grades_in_place_as_into_another_world) {
  start(aexsim::after_effects, velvane_path());
  for (const auto& [deep, backwards, start, threads] :
       {std::tuple{false, false, 0, 1}, std::tuple{false, true, 0, 2}, std::tuple{true, false, 0, 3},
        std::tuple{true, true, 0, 1}, std::tuple{false, false, 33, 2}, std::tuple{true, false, 69, 1}}) {
    SCOPED_TRACE(testing::Message() << (deep ? "16 bit" : "8 bit") << (backwards ? ", backwards" : "")
                                    << ", rows begun at " << start << ", " << threads << " threads");
    sim->iterate_backwards = backwards;
    sim->iterate_row_start = start;
    sim->iterate_threads = threads;
    const int32_t w = 70, h = 9;
    auto inst = sim->new_instance(w, h, deep);
    ASSERT_TRUE(inst);
    inst->defs[size_t(find_param(*inst, "Master Chroma"))].u.fs_d.value = 60;
    inst->defs[size_t(find_param(*inst, "Global Luminance"))].u.fs_d.value = 20;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const auto v = uint16_t(y * 977 + x * 331);
        if (deep)
          inst->input.px16(x, y) = PF_Pixel16{32768, uint16_t(v % 32769), uint16_t(v * 3 % 32769), uint16_t(v * 7 % 32769)};
        else
          inst->input.px8(x, y) = PF_Pixel{255, uint8_t(v), uint8_t(v * 3), uint8_t(v * 7)};
      }
    aexsim::owned_world apart(w, h, deep);
    ASSERT_EQ(sim->render_frame(*inst, apart), PF_Err_NONE);
    ASSERT_EQ(sim->send(PF_Cmd_FRAME_SETUP, inst.get()), PF_Err_NONE);
    ASSERT_EQ(sim->send(PF_Cmd_RENDER, inst.get(), &inst->input.world), PF_Err_NONE);
    ASSERT_EQ(sim->send(PF_Cmd_FRAME_SETDOWN, inst.get()), PF_Err_NONE);
    EXPECT_EQ(inst->input.pixels, apart.pixels);
  }
}

}  // namespace
}  // namespace aextest
