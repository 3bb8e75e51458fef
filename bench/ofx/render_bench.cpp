// One UHD float RGBA frame (3840 x 2160) through the plug-in's render action as a host sends
// it, and the same pixels through transform_color alone: the difference is the adapter's
// own per-pixel work (reading, clamping, reordering, writing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lx1/component.h"
#include "ofx_sim_host.h"

namespace {

using namespace lx1::sim;

// Three benchmarks time the plug-in: the whole render action through a simulated host, a bare loop
// over transform_color, and the render-setup event alone. The first two use the same four settings
// and the same pattern on one frame, so their ns_per_pixel figures can be set against each other.
// Each loads the module through its own ofx_host and does its preparation before the timed loop.
// The third leaves the parameters as they are created and reports no per-pixel figure.
constexpr int width = 3840;
constexpr int height = 2160;
const std::vector<std::pair<const char*, double>> settings = {
    {"Master Hue", 30}, {"Master Chroma", 40}, {"Global Luminance", 10}, {"Film Contrast Strength", 50}};

// Wraps into 0 to 1, with 1 left out; at pixel (0, 0) the channels 0 to 3 give 0, 0.29, 0.58 and
// 0.87.
float pattern(int x, int y, int c) { return std::fmod(0.00031f * x + 0.00047f * y + 0.29f * c, 1.0f); }

void set_counters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * width * height);
  // The rate divides by seconds and the inversion turns that over, which leaves nanoseconds per
  // pixel: one frame of 8294400 pixels in 82.944 ms gives 10.
  state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * width * height * 1e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderAction(benchmark::State& state) {
  ofx_host host;
  if (!host.open(built_plugin_path()) || !host.start()) {
    state.SkipWithError("cannot load the plug-in");
    return;
  }
  auto e = host.new_instance();
  host.create(e);
  // A name the instance does not know is skipped without an error, so a renamed parameter would
  // silently change what is timed.
  for (const auto& [name, v] : settings)
    if (auto p = e->find_param(name)) p->value = {v};
  auto src = image_buffer::make(kOfxBitDepthFloat, {0, 0, width, height});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) src->set(x, y, c, pattern(x, y, c));
  e->find_clip("Source")->image = src;
  e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, width, height});
  for (auto _ : state) {
    if (host.render(e, 0.0, {0, 0, width, height}) != kOfxStatOK) state.SkipWithError("render failed");
  }
  set_counters(state);
  host.destroy(e);
}

void BM_TransformColorAlone(benchmark::State& state) {
  ofx_host host;
  if (!host.open(built_plugin_path())) {
    state.SkipWithError("cannot load the plug-in");
    return;
  }
  using factory = lx1::icomponent_v1* (*)();
  auto make = reinterpret_cast<factory>(host.module().symbol("create_ccomponent"));
  // The shared pointer takes over the raw object from the factory. It is declared after host, so
  // it is released while host still exists.
  std::shared_ptr<lx1::icomponent_v1> c(make());
  c->set_host(std::make_shared<lx1::chost_v1>(c));
  for (const auto& [name, v] : settings) {
    if (auto p = c->find_parameter(name)) {
      lx1::value_record r = p->get_value();
      r.set_value_f(static_cast<float>(v));
      p->set_value(r, true);
    }
  }
  // Sent after the parameters are set and before the first pixel, so that the setup sees the final
  // settings and stays out of the timing.
  c->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
  // float4 holds alpha first, so pattern channel 3 goes in front of 0, 1 and 2 when the input is
  // filled.
  std::vector<lx1::float4> in(size_t(width) * height), out(in.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      in[size_t(y) * width + x] = {pattern(x, y, 3), pattern(x, y, 0), pattern(x, y, 1), pattern(x, y, 2)};
  for (auto _ : state) {
    size_t k = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x, ++k) c->transform_color(x, y, in[k], out[k]);
    // Together these two calls keep the compiler from dropping writes to a buffer that is not read
    // afterwards.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  set_counters(state);
}

// The once-per-frame part of the render action, event_render_setup, for a grading that did not
// change since the last frame: nothing is built.
void BM_RenderSetup(benchmark::State& state) {
  ofx_host host;
  if (!host.open(built_plugin_path())) {
    state.SkipWithError("cannot load the plug-in");
    return;
  }
  using factory = lx1::icomponent_v1* (*)();
  auto make = reinterpret_cast<factory>(host.module().symbol("create_ccomponent"));
  std::shared_ptr<lx1::icomponent_v1> c(make());
  c->set_host(std::make_shared<lx1::chost_v1>(c));
  for (auto _ : state) c->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
}

BENCHMARK(BM_RenderAction)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TransformColorAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderSetup)->Unit(benchmark::kMillisecond);

}  // namespace
