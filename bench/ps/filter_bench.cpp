// One UHD RGB document (3840 x 2160) graded by a whole filter run as Photoshop drives it
// (prepare, start with the channel reads, the pass and the writes, finish with the stored
// settings), at 8 and 16 bits; and the same pixels through transform_color alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "lx1/component.h"
#include "lx1/host.h"
#include "ps_sim_host.h"

namespace {

using namespace lx1::sim;

// Two benchmarks time the filter on a document of this size: complete runs through the simulated
// Photoshop host, and a plain loop over transform_color. Both get their settings from probe_of,
// which builds a component from the loaded module. The full run receives them as saved state
// placed in the host's registry, while the loop calls the component directly. The host must
// therefore be loaded before probe_of is used.
constexpr int32_t width = 3840;
constexpr int32_t height = 2160;
constexpr const char* filter_identifier = "5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23";

std::shared_ptr<lx1::icomponent_v1> probe_of(ps_host& host) {
  using factory = lx1::icomponent_v1* (*)();
  auto make = reinterpret_cast<factory>(host.symbol("create_ccomponent"));
  std::shared_ptr<lx1::icomponent_v1> c(make());
  c->set_host(std::make_shared<lx1::chost_v1>(c));
  for (auto [name, v] : {std::pair{"Master Hue", 30.0f},
                         {"Master Chroma", 40.0f},
                         {"Global Luminance", 10.0f},
                         {"Film Contrast Strength", 50.0f}}) {
    auto p = c->find_parameter(name);
    // Starts from the current record and replaces only the float, so the rest of the record goes
    // back as it was read.
    lx1::value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, true);
  }
  return c;
}

void set_counters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
  state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * width * height * 1e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FilterRun(benchmark::State& state) {
  ps_host host;
  if (!host.load()) {
    state.SkipWithError("cannot load the filter");
    return;
  }
  const auto depth = int32_t(state.range(0));
  host.document = ps_document::make(width, height, depth);
  // Full scale is 32768 at 16 bits, not 65535. The modulus is one more than white, so white itself
  // occurs: at 8 bits, x = 40 in the first row and channel gives 280 % 256 = 24.
  const uint32_t white = depth == 16 ? 32768 : 255;
  for (int c = 0; c < 3; ++c)
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) host.document.at(c, x, y) = uint16_t((x * 7 + y * 3 + c * 101) % (white + 1));
  // The probe lives only for this statement; what the run finds is its saved state under the
  // filter's identifier.
  host.registry[filter_identifier] = {{{ps::make_four_cc("psc1"), probe_of(host)->save_state()}}, true};
  for (auto _ : state) {
    // Emptied before each run so that entries from earlier runs do not pile up over the
    // iterations.
    host.progress_calls.clear();
    if (host.run().result != 0) state.SkipWithError("the run failed");
  }
  set_counters(state);
}
// The argument is the bit depth read by state.range(0). Real time is used, so time the calling
// thread spends waiting also counts.
BENCHMARK(BM_FilterRun)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransformColorAlone(benchmark::State& state) {
  ps_host host;
  if (!host.load()) {
    state.SkipWithError("cannot load the filter");
    return;
  }
  auto c = probe_of(host);
  c->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
  for (auto _ : state) {
    // Summing red gives the outputs a use, so the loop cannot be removed as dead code.
    float sum = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        // The input is made inside the timed loop, so its small cost is part of the figure. Each
        // ramp repeats after 256 steps: x = 300 gives 44 / 255.
        const lx1::float4 in{1.0f, float(x % 256) / 255.0f, float(y % 256) / 255.0f, float((x + y) % 256) / 255.0f};
        lx1::float4 out;
        c->transform_color(x, y, in, out);
        sum += out.r;
      }
    benchmark::DoNotOptimize(sum);
  }
  set_counters(state);
}
BENCHMARK(BM_TransformColorAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
