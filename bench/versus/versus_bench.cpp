// One UHD frame (3840 x 2160) and one strong grading through every path in one run: a plain
// memory copy, OpenColorIO's CPU processor applying the same 17^3 lattice with linear
// interpolation, the OpenFX render action (float), the compositing host's render (8 and 16
// bit) and the image-editor filter's whole run (8 and 16 bit), each through its simulated
// host, on one thread and on all cores. After Google Benchmark's own table it prints one
// line per path and thread count:
//   versus path=ofx_float threads=1 ns_per_pixel=4.1 vs_ocio=8.2 vs_copy=1.6
// vs_ocio is OpenColorIO's time over the path's (how many times faster), vs_copy the path's
// time over the copy's (how many copies one frame costs).
#include <OpenColorIO/OpenColorIO.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "aex_sim_host.h"
#include "effect/lattice.h"
#include "effect/row_kernel.h"
#include "lx1/component.h"
#include "lx1/host.h"
#include "ofx_editor.h"
#include "ofx_sim_host.h"
#include "ps_sim_host.h"
#include "worst_case_grading.h"

namespace {

namespace OCIO = OCIO_NAMESPACE;

constexpr int width = 3840;
constexpr int height = 2160;
constexpr double pixels = double(width) * height;
constexpr const char* filter_identifier = "5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23";

// A strong grading: every step of the rebuild does something.
const auto& strong = lx1::reference::worst_case_grading;

float pattern(int x, int y, int c) {
  return std::fmod(0.00031f * float(x) + 0.00047f * float(y) + 0.29f * float(c), 1.0f);
}

const std::vector<float>& uhd_frame() {
  static const std::vector<float> frame = [] {
    std::vector<float> f(size_t(width) * height * 4);
    size_t k = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) f[k++] = c == 3 ? 1.0f : pattern(x, y, c);
    return f;
  }();
  return frame;
}

unsigned all_cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Rows [0, height) split into n slabs, one thread each (the caller's thread runs the first).
void in_slabs(unsigned n, const std::function<void(int, int)>& work) {
  if (n <= 1) return work(0, height);
  std::vector<std::thread> threads;
  const auto bounds = [&](unsigned i) { return int(int64_t(height) * i / n); };
  for (unsigned i = 1; i < n; ++i) threads.emplace_back(work, bounds(i), bounds(i + 1));
  work(0, bounds(1));
  for (auto& t : threads) t.join();
}

void set_counter(benchmark::State& state) {
  state.counters["ns_per_pixel"] = benchmark::Counter(pixels * double(state.iterations()) * 1e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::shared_ptr<lx1::icomponent_v1> graded(lx1::icomponent_v1* made) {
  std::shared_ptr<lx1::icomponent_v1> c(made);
  c->set_host(std::make_shared<lx1::chost_v1>(c));
  for (const auto& [name, v] : strong) {
    auto p = c->find_parameter(name);
    lx1::value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, true);
  }
  c->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
  return c;
}

void memory_copy(benchmark::State& state) {
  const std::vector<float>& src = uhd_frame();
  std::vector<float> dst(src.size());
  const auto threads = unsigned(state.range(0));
  for (auto _ : state) {
    in_slabs(threads, [&](int y1, int y2) {
      const size_t row = size_t(width) * 4;
      std::memcpy(dst.data() + size_t(y1) * row, src.data() + size_t(y1) * row, size_t(y2 - y1) * row * sizeof(float));
    });
    benchmark::ClobberMemory();
  }
  set_counter(state);
}

void ocio_processor(benchmark::State& state) {
  // The lattice the plug-in grades with, taken from its own engine.
  lx1::sim::ofx_host host;
  if (!host.open(lx1::sim::built_plugin_path())) return state.SkipWithError("cannot load the OpenFX plug-in");
  using factory = lx1::icomponent_v1* (*)();
  const auto c = graded(reinterpret_cast<factory>(host.module().symbol("create_ccomponent"))());
  void* found = nullptr;
  if (!c->query_interface(lx1::lattice_interface_name, &found) || !found) return state.SkipWithError("no lattice");
  const lx1::lut_grid& lattice = *static_cast<const lx1::lut_grid*>(found);
  auto lut = OCIO::Lut3DTransform::Create(lx1::lattice_edge);
  lut->setInterpolation(OCIO::INTERP_LINEAR);
  for (int r = 0; r < lx1::lattice_edge; ++r)
    for (int g = 0; g < lx1::lattice_edge; ++g)
      for (int b = 0; b < lx1::lattice_edge; ++b) {
        const lx1::float4& cell = lattice[lx1::node_index(r, g, b)];
        lut->setValue(unsigned(r), unsigned(g), unsigned(b), cell.r, cell.g, cell.b);
      }
  const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
  const OCIO::ConstCPUProcessorRcPtr cpu = config->getProcessor(lut)->getDefaultCPUProcessor();
  std::vector<float> src = uhd_frame();
  std::vector<float> dst(src.size());
  const auto threads = unsigned(state.range(0));
  for (auto _ : state) {
    in_slabs(threads, [&](int y1, int y2) {
      const size_t at = size_t(y1) * width * 4;
      const OCIO::PackedImageDesc in(src.data() + at, width, y2 - y1, 4);
      OCIO::PackedImageDesc out(dst.data() + at, width, y2 - y1, 4);
      cpu->apply(in, out);
    });
    benchmark::ClobberMemory();
  }
  set_counter(state);
}

void ofx_float(benchmark::State& state) {
  using namespace lx1::sim;
  ofx_host host;
  host.cpus = unsigned(state.range(0));
  if (!host.open(built_plugin_path()) || !host.start()) return state.SkipWithError("cannot load the OpenFX plug-in");
  auto e = host.new_instance();
  host.create(e);
  for (const auto& [name, v] : strong)
    if (auto p = e->find_param(name)) p->value = {double(v)};
  auto src = image_buffer::make(kOfxBitDepthFloat, {0, 0, width, height});
  const std::vector<float>& frame = uhd_frame();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) src->set(x, y, c, frame[(size_t(y) * width + size_t(x)) * 4 + size_t(c)]);
  e->find_clip("Source")->image = src;
  e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, width, height});
  for (auto _ : state)
    if (host.render(e, 0.0, {0, 0, width, height}) != kOfxStatOK) return state.SkipWithError("render failed");
  set_counter(state);
  host.destroy(e);
}

void aex(benchmark::State& state, bool deep) {
  aexsim::host sim;
  sim.iterate_threads = int32_t(state.range(0));
  if (!sim.loaded() || sim.global_setup()) return state.SkipWithError("cannot load the compositing-host effect");
  auto inst = sim.new_instance(width, height, deep);
  if (!inst) return state.SkipWithError("no instance");
  aexsim::owned_world output(width, height, deep);
  const std::vector<float>& frame = uhd_frame();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const float* p = &frame[(size_t(y) * width + size_t(x)) * 4];
      if (deep)
        inst->input.px16(x, y) =
            PF_Pixel16{32768, uint16_t(p[0] * 32768.0f), uint16_t(p[1] * 32768.0f), uint16_t(p[2] * 32768.0f)};
      else
        inst->input.px8(x, y) = PF_Pixel{255, uint8_t(p[0] * 255.0f), uint8_t(p[1] * 255.0f), uint8_t(p[2] * 255.0f)};
    }
  for (const auto& [name, v] : strong) {
    const int32_t i = aexsim::find_param(*inst, name);
    if (i > 0 && inst->defs[size_t(i)].param_type == PF_Param_FLOAT_SLIDER) inst->defs[size_t(i)].u.fs_d.value = v;
  }
  for (auto _ : state) {
    if (sim.send(PF_Cmd_FRAME_SETUP, inst.get()) || sim.send(PF_Cmd_RENDER, inst.get(), &output.world) ||
        sim.send(PF_Cmd_FRAME_SETDOWN, inst.get()))
      return state.SkipWithError("render failed");
    benchmark::DoNotOptimize(output.pixels.data());
  }
  set_counter(state);
}

void ps_filter(benchmark::State& state, int32_t depth) {
  using namespace lx1::sim;
  ps_host host;
  if (!host.load()) return state.SkipWithError("cannot load the filter");
  host.document = ps_document::make(width, height, depth);
  const float white = depth == 16 ? 32768.0f : 255.0f;
  const std::vector<float>& frame = uhd_frame();
  for (int c = 0; c < 3; ++c)
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        host.document.at(c, x, y) = uint16_t(frame[(size_t(y) * width + size_t(x)) * 4 + size_t(c)] * white);
  using factory = lx1::icomponent_v1* (*)();
  const auto settings = graded(reinterpret_cast<factory>(host.symbol("create_ccomponent"))());
  host.registry[filter_identifier] = {{{ps::make_four_cc("psc1"), settings->save_state()}}, true};
  for (auto _ : state) {
    host.progress_calls.clear();
    if (host.run().result != 0) return state.SkipWithError("the run failed");
  }
  set_counter(state);
}

// The editor's preview worker on one core: its interactive pass (the lattice rebuilt from the
// values through the host, then every pixel of the interactive preview graded) for the UHD
// frame, the interactive size chosen by the worker's own rule from one timed full pass.
struct preview_result {
  uint64_t width = 0, height = 0;
  double pass_ms = 0.0;
};
preview_result preview_seen;

void preview_pass(benchmark::State& state) {
  lx1::sim::ofx_host host;
  if (!host.open(lx1::sim::built_plugin_path())) return state.SkipWithError("cannot load the OpenFX plug-in");
  using factory = lx1::icomponent_v1* (*)();
  const auto component = graded(reinterpret_cast<factory>(host.module().symbol("create_ccomponent"))());
  const auto chost = component->get_host();
  std::vector<float> frame = uhd_frame();
  lx1::ofx_source_description source;
  source.data = reinterpret_cast<uint8_t*>(frame.data());
  source.width = width;
  source.height = height;
  source.row_bytes = uint64_t(width) * 16;
  source.pixel_type = lx1::rgba32f;
  source.bottom_up = 1;
  const auto pass = [&](lx1::ofx_preview_set& set) {
    chost->notify(lx1::host_event(lx1::event_render_setup, lx1::invalid_id, set.source));
    lx1::ofx_grade_preview(*set.source, *set.result, *component);
  };
  lx1::ofx_preview_set full, interactive;
  lx1::prepare_preview_images(source, full, lx1::ofx_full_preview_limit);
  const auto t0 = std::chrono::steady_clock::now();
  pass(full);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  const uint64_t limit = lx1::interactive_preview_limit(full.source->width, full.source->height, ms);
  lx1::ofx_preview_set& set = limit > 0 ? interactive : full;
  if (limit > 0) lx1::prepare_preview_images(source, interactive, limit);
  for (auto _ : state) pass(set);
  preview_seen = {set.source->width, set.source->height, 0.0};
  state.counters["passes_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Real time per iteration of every run, by name, for the summary lines.
class summary_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0) {
        ns_per_pixel[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations) * 1e9 / pixels;
        if (r.benchmark_name().rfind("preview/", 0) == 0)
          preview_seen.pass_ms = r.real_accumulated_time / double(r.iterations) * 1e3;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ns_per_pixel;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<unsigned> thread_counts{1u, all_cores()};
  const std::vector<std::pair<std::string, std::function<void(benchmark::State&)>>> paths = {
      {"copy", memory_copy},
      {"ocio", ocio_processor},
      {"ofx_float", ofx_float},
      {"aex_8", [](benchmark::State& s) { aex(s, false); }},
      {"aex_16", [](benchmark::State& s) { aex(s, true); }},
      {"ps_8", [](benchmark::State& s) { ps_filter(s, 8); }},
      {"ps_16", [](benchmark::State& s) { ps_filter(s, 16); }},
  };
  for (unsigned threads : thread_counts)
    for (const auto& [path, fn] : paths)
      benchmark::RegisterBenchmark(("versus/" + path + "/threads:" + std::to_string(threads)).c_str(), fn)
          ->Arg(threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(0.5);
  benchmark::RegisterBenchmark("preview/interactive_pass/threads:1", preview_pass)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(0.5);
  benchmark::Initialize(&argc, argv);
  summary_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "kernel level: %s; the image-editor filter runs on the calling thread only (its host offers no threads)\n",
      lx1::kernel_level_name(lx1::best_kernel_level()));
  for (unsigned threads : thread_counts) {
    const auto find = [&](const std::string& path) {
      for (const auto& [name, ns] : reporter.ns_per_pixel)
        if (name.rfind("versus/" + path + "/threads:" + std::to_string(threads) + "/", 0) == 0) return ns;
      return 0.0;
    };
    const double ocio_ns = find("ocio"), copy_ns = find("copy");
    for (const auto& entry : paths) {
      const double ns = find(entry.first);
      if (ns <= 0.0) continue;
      std::printf("versus path=%s threads=%u ns_per_pixel=%.1f vs_ocio=%.1f vs_copy=%.1f\n", entry.first.c_str(),
                  threads, ns, ocio_ns > 0.0 ? ocio_ns / ns : 0.0, copy_ns > 0.0 ? ns / copy_ns : 0.0);
    }
  }
  if (preview_seen.pass_ms > 0.0)
    std::printf("preview pass=interactive threads=1 size=%llux%llu ms_per_pass=%.1f passes_per_second=%.1f\n",
                static_cast<unsigned long long>(preview_seen.width),
                static_cast<unsigned long long>(preview_seen.height), preview_seen.pass_ms,
                1000.0 / preview_seen.pass_ms);
  benchmark::Shutdown();
  return 0;
}
