// A 3840 x 2160 frame through Velvane.aex as the simulated host sends it: frame setup (the
// parameters in, the lattice rebuilt) and the render command with its pixel pass, 8 and 16 bit.
#include <benchmark/benchmark.h>

#include <memory>

#include "aex_sim_host.h"

namespace {

// Drives the plugin through a simulated host: a session sets the host up, opens one instance and
// fills its input, and the benchmarks then send it commands. One iteration of render() is frame
// setup, render and frame setdown together, while frame_setup_only() repeats the first command
// alone. The argument at registration is the host's number of iterate threads.
constexpr int32_t width = 3840, height = 2160;

struct session {
  aexsim::host sim;
  std::unique_ptr<aexsim::instance> inst;
  aexsim::owned_world output;
  explicit session(bool deep, int32_t threads) : output(width, height, deep) {
    sim.iterate_threads = threads;
    sim.global_setup();
    inst = sim.new_instance(width, height, deep);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        // A fixed pattern, so that runs compare the same picture. The 8-bit casts wrap at 256: x =
        // 100, y = 0 gives v = 700 and the colours 52, 172 and 188. The 16-bit remainders stay in
        // 0..32768, where 32768 is full scale.
        const uint32_t v = uint32_t(x * 7 + y * 13);
        if (deep)
          inst->input.px16(x, y) = PF_Pixel16{32768, uint16_t(v * 3 % 32769), uint16_t(v * 5 % 32769), uint16_t(v % 32769)};
        else
          inst->input.px8(x, y) = PF_Pixel{255, uint8_t(v * 3), uint8_t(v * 5), uint8_t(v)};
      }
    const int32_t chroma = aexsim::find_param(*inst, "Master Chroma");
    const int32_t luminance = aexsim::find_param(*inst, "Global Luminance");
    // Index 0 is the input layer in the host's parameter list, so only an index above 0 is taken
    // as a slider; otherwise the default stays.
    if (chroma > 0) inst->defs[size_t(chroma)].u.fs_d.value = 40;
    if (luminance > 0) inst->defs[size_t(luminance)].u.fs_d.value = 10;
  }
};

void render(benchmark::State& state, bool deep) {
  session s(deep, int32_t(state.range(0)));
  if (!s.inst) {
    state.SkipWithError("no instance");
    return;
  }
  for (auto _ : state) {
    // The first command that returns an error ends the chain, and the later ones are not sent.
    if (s.sim.send(PF_Cmd_FRAME_SETUP, s.inst.get()) || s.sim.send(PF_Cmd_RENDER, s.inst.get(), &s.output.world) ||
        s.sim.send(PF_Cmd_FRAME_SETDOWN, s.inst.get())) {
      state.SkipWithError("render failed");
      return;
    }
    benchmark::DoNotOptimize(s.output.pixels.data());
  }
  // Billions of pixels divided by seconds, then inverted, is nanoseconds per pixel: 100 iterations
  // in 0.82944 s are 0.82944 billion pixels, hence 1 ns.
  state.counters["ns_per_pixel"] =
      benchmark::Counter(double(width) * height * double(state.iterations()) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void frame_setup_only(benchmark::State& state) {
  session s(false, 1);
  for (auto _ : state) s.sim.send(PF_Cmd_FRAME_SETUP, s.inst.get());
}

}  // namespace

// Wall-clock time, because the CPU time of the calling thread would leave out work done on the
// other iterate threads.
BENCHMARK_CAPTURE(render, uhd_8bit, false)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(render, uhd_16bit, true)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(frame_setup_only)->Unit(benchmark::kMicrosecond);
