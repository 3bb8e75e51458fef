// Two UHD frames (3840 x 2160: a smooth gradient and a noisy photographic one) and one strong
// grading through every path in one run: a plain memory copy, OpenColorIO's CPU processor
// applying the same 17^3 lattice with linear interpolation, the OpenFX render action (float),
// the compositing host's render (8 and 16 bit) and the image-editor filter's whole run (8 and
// 16 bit), each through its simulated host, on one thread and on all cores.
//
// Measured alike: every contender that the bench drives itself (copy, OpenColorIO) and the
// compositing host's iteration split their rows the way the OpenFX path does, in bands of 8
// rows that the threads take in turn; the repetitions of all paths run interleaved in random
// order (Google Benchmark's --benchmark_enable_random_interleaving, on by default here), and
// the summary gives the minimum and the median of the repetitions.
//
// Checked: after its repetitions every path's output is compared with OpenColorIO's (float,
// within 2e-7) and with the scalar lookup (every path, exactly); a mismatch is reported and
// the program exits with 1. After Google Benchmark's own table it prints one line per frame,
// path and thread count:
//   versus frame=smooth path=ofx_float threads=1 min_ns_per_pixel=4.0 median_ns_per_pixel=4.1 vs_ocio=8.2 vs_copy=1.6
// vs_ocio is OpenColorIO's median time over the path's (how many times faster), vs_copy the
// path's median over the copy's (how many copies one frame costs). Then the per-frame cost of
// the render setup with an unchanged grading (no lattice built) and with a changed one.
#include <OpenColorIO/OpenColorIO.h>
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "aex_sim_host.h"
#include "effect/factory.h"
#include "effect/lattice.h"
#include "effect/row_kernel.h"
#include "effect/velvane.h"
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
constexpr int band_rows = 8;
constexpr const char* filter_identifier = "5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23";
constexpr float ocio_tolerance = 2e-7f;

// A strong grading: every step of the rebuild does something.
const auto& strong = lx1::reference::worst_case_grading;

enum frame_kind { smooth, noisy };
constexpr const char* frame_names[] = {"smooth", "noisy"};

uint32_t hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Smooth: slow ramps, so neighbouring pixels share lattice cells. Noisy: a photograph's broad
// shapes with grain of about one lattice cell on top, so neighbours scatter over the cells.
float frame_value(frame_kind kind, int x, int y, int c) {
  if (kind == smooth) return std::fmod(0.00031f * float(x) + 0.00047f * float(y) + 0.29f * float(c), 1.0f);
  const float fx = float(x) / width, fy = float(y) / height;
  const float shape = 0.5f + 0.3f * std::sin(6.3f * fx + 2.1f * float(c)) * std::cos(4.7f * fy - 1.3f * float(c)) +
                      0.12f * std::sin(23.0f * (fx + fy) + float(c));
  const uint32_t h = hash(uint32_t(y) * 7919u * 4u + uint32_t(x) * 4u + uint32_t(c));
  const float grain = float(h & 0xffffu) / 65535.0f + float(h >> 16) / 65535.0f - 1.0f;
  return std::clamp(shape + 0.08f * grain, 0.0f, 1.0f);
}

// RGBA floats, alpha 1.
const std::vector<float>& frame(frame_kind kind) {
  static std::vector<float> frames[2];
  std::vector<float>& f = frames[kind];
  if (f.empty()) {
    f.resize(size_t(width) * height * 4);
    size_t k = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) f[k++] = c == 3 ? 1.0f : frame_value(kind, x, y, c);
  }
  return f;
}
const float* frame_pixel(frame_kind kind, int x, int y) { return &frame(kind)[(size_t(y) * width + size_t(x)) * 4]; }

unsigned all_cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Rows [0, height) in bands of 8 rows that n threads take in turn (the caller is one of them).
void in_bands(unsigned n, const std::function<void(int, int)>& work) {
  if (n <= 1) return work(0, height);
  std::atomic<int> next{0};
  const auto run = [&] {
    for (int y = next.fetch_add(band_rows); y < height; y = next.fetch_add(band_rows))
      work(y, std::min(y + band_rows, height));
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < n; ++i) threads.emplace_back(run);
  run();
  for (auto& t : threads) t.join();
}

// The calling thread (and the threads it starts) on one core for the scope: a path that sizes
// its threads by the cores it may use runs on one.
class one_core {
 public:
  explicit one_core(bool on) : on_(on) {
    if (!on_) return;
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int i = 0; i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &saved_)) {
        CPU_SET(i, &one);
        break;
      }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~one_core() {
    if (on_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  one_core(const one_core&) = delete;
  one_core& operator=(const one_core&) = delete;

 private:
  bool on_;
  cpu_set_t saved_{};
};

// One of each setup for the whole run, made when first used: the repetitions of every path
// share it.
template <typename Setup>
Setup& once() {
  static Setup s;
  return s;
}

// The grading's lattice, made by the engine itself.
struct graded_component {
  graded_component() {
    component.reset(static_cast<lx1::velvane*>(create_ccomponent()));
    component->set_host(std::make_shared<lx1::chost_v1>(std::weak_ptr<lx1::icomponent_v1>(component)));
    for (const auto& [name, v] : strong) {
      auto p = component->find_parameter(name);
      lx1::value_record r = p->get_value();
      r.set_value_f(v);
      p->set_value(r, true);
    }
    component->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
  }
  std::shared_ptr<lx1::velvane> component;
};
const lx1::lut_grid& lattice() { return once<graded_component>().component->master_lattice(); }

lx1::float4 scalar_lookup(float a, float r, float g, float b) {
  lx1::float4 out;
  lx1::lookup_trilinear_scalar(lattice(), {a, r, g, b}, out);
  return out;
}

// Mismatches found by the checks; any makes the run fail.
std::vector<std::string>& mismatches() {
  static std::vector<std::string> m;
  return m;
}
std::set<std::string>& checked() {
  static std::set<std::string> c;
  return c;
}

// Counts and reports the first few differences of one check.
class check {
 public:
  explicit check(std::string what) : what_(std::move(what)) {}
  void expect(bool same, int x, int y, int c, double got, double want) {
    if (same) return;
    if (++bad_ <= 3)
      mismatches().push_back(what_ + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                             std::to_string(c) + " is " + std::to_string(got) + ", expected " + std::to_string(want));
  }
  ~check() {
    if (bad_ > 3) mismatches().push_back(what_ + ": " + std::to_string(bad_) + " samples differ in all");
  }
  check(const check&) = delete;
  check& operator=(const check&) = delete;

 private:
  std::string what_;
  long bad_ = 0;
};

// A check runs once per benchmark (frame, path, threads), after its first repetition.
bool first_time(const std::string& key) { return checked().insert(key).second; }

// Exactly the bits, for floats.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// OpenColorIO's output of each frame, one thread, for the float checks.
struct ocio_setup {
  OCIO::ConstCPUProcessorRcPtr cpu;
  std::vector<float> reference[2];
  ocio_setup() {
    auto lut = OCIO::Lut3DTransform::Create(lx1::lattice_edge);
    lut->setInterpolation(OCIO::INTERP_LINEAR);
    for (int r = 0; r < lx1::lattice_edge; ++r)
      for (int g = 0; g < lx1::lattice_edge; ++g)
        for (int b = 0; b < lx1::lattice_edge; ++b) {
          const lx1::float4& cell = lattice()[lx1::node_index(r, g, b)];
          lut->setValue(unsigned(r), unsigned(g), unsigned(b), cell.r, cell.g, cell.b);
        }
    const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
    cpu = config->getProcessor(lut)->getDefaultCPUProcessor();
  }
  void apply(const float* in, float* out, int y1, int y2) const {
    const size_t at = size_t(y1) * width * 4;
    const OCIO::PackedImageDesc src(const_cast<float*>(in) + at, width, y2 - y1, 4);
    OCIO::PackedImageDesc dst(out + at, width, y2 - y1, 4);
    cpu->apply(src, dst);
  }
  const std::vector<float>& output(frame_kind kind) {
    std::vector<float>& out = reference[kind];
    if (out.empty()) {
      out.resize(frame(kind).size());
      apply(frame(kind).data(), out.data(), 0, height);
    }
    return out;
  }
};

// Float RGBA output against the scalar lookup (exactly) and OpenColorIO (within 2e-7).
template <typename Get>
void check_float(const std::string& what, frame_kind kind, bool exact, Get&& get) {
  check vs_scalar(what + " vs the scalar lookup");
  check vs_ocio(what + " vs OpenColorIO");
  const std::vector<float>& o = once<ocio_setup>().output(kind);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float* in = frame_pixel(kind, x, y);
      const lx1::float4 want = scalar_lookup(in[3], in[0], in[1], in[2]);
      const float expected[4] = {want.r, want.g, want.b, want.a};
      for (int c = 0; c < 4; ++c) {
        const float got = get(x, y, c);
        if (exact) vs_scalar.expect(same_bits(got, expected[c]), x, y, c, got, expected[c]);
        const float theirs = o[(size_t(y) * width + size_t(x)) * 4 + size_t(c)];
        vs_ocio.expect(std::fabs(got - theirs) <= ocio_tolerance, x, y, c, got, theirs);
      }
    }
}

void set_counter(benchmark::State& state) {
  state.counters["ns_per_pixel"] = benchmark::Counter(pixels * double(state.iterations()) * 1e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::string key(const char* path, frame_kind kind, unsigned threads) {
  return std::string(frame_names[kind]) + "/" + path + "/" + std::to_string(threads);
}

void memory_copy(benchmark::State& state, frame_kind kind) {
  const std::vector<float>& src = frame(kind);
  static std::vector<float> dst(src.size());
  const auto threads = unsigned(state.range(0));
  for (auto _ : state) {
    in_bands(threads, [&](int y1, int y2) {
      const size_t row = size_t(width) * 4;
      std::memcpy(dst.data() + size_t(y1) * row, src.data() + size_t(y1) * row, size_t(y2 - y1) * row * sizeof(float));
    });
    benchmark::ClobberMemory();
  }
  set_counter(state);
  if (first_time(key("copy", kind, threads)) && std::memcmp(dst.data(), src.data(), src.size() * 4) != 0)
    mismatches().push_back(key("copy", kind, threads) + ": the copy differs from its source");
}

void ocio_processor(benchmark::State& state, frame_kind kind) {
  const std::vector<float>& src = frame(kind);
  static std::vector<float> dst(src.size());
  const auto threads = unsigned(state.range(0));
  const ocio_setup& o = once<ocio_setup>();
  for (auto _ : state) {
    in_bands(threads, [&](int y1, int y2) { o.apply(src.data(), dst.data(), y1, y2); });
    benchmark::ClobberMemory();
  }
  set_counter(state);
  if (first_time(key("ocio", kind, threads)))
    check_float(key("ocio", kind, threads), kind, false,
                [&](int x, int y, int c) { return dst[(size_t(y) * width + size_t(x)) * 4 + size_t(c)]; });
}

// The OpenFX plug-in in its simulated host: one instance, the source image of each frame.
struct ofx_setup {
  lx1::sim::ofx_host host;
  std::shared_ptr<lx1::sim::effect> instance;
  std::shared_ptr<lx1::sim::image_buffer> sources[2], output;
  bool ok = false;
  ofx_setup() {
    using namespace lx1::sim;
    if (!host.open(built_plugin_path()) || !host.start()) return;
    instance = host.new_instance();
    host.create(instance);
    for (const auto& [name, v] : strong)
      if (auto p = instance->find_param(name)) p->value = {double(v)};
    for (frame_kind kind : {smooth, noisy}) {
      sources[kind] = image_buffer::make(kOfxBitDepthFloat, {0, 0, width, height});
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::memcpy(sources[kind]->at(x, y), frame_pixel(kind, x, y), 16);
    }
    output = image_buffer::make(kOfxBitDepthFloat, {0, 0, width, height});
    instance->find_clip("Output")->image = output;
    ok = true;
  }
  ~ofx_setup() {
    if (ok) host.destroy(instance);
  }
};

void ofx_float(benchmark::State& state, frame_kind kind) {
  ofx_setup& s = once<ofx_setup>();
  if (!s.ok) return state.SkipWithError("cannot load the OpenFX plug-in");
  s.host.cpus = unsigned(state.range(0));
  s.instance->find_clip("Source")->image = s.sources[kind];
  for (auto _ : state)
    if (s.host.render(s.instance, 0.0, {0, 0, width, height}) != kOfxStatOK)
      return state.SkipWithError("render failed");
  set_counter(state);
  const std::string k = key("ofx_float", kind, unsigned(state.range(0)));
  if (first_time(k)) check_float(k, kind, true, [&](int x, int y, int c) { return s.output->get(x, y, c); });
}

// The compositing host's scales and stores: alpha first; 8-bit truncated, 16-bit rounded half
// up, both held at the scale's ends.
constexpr float aex_in_8 = 1.0f / 255.0f, aex_in_16 = 1.0f / 32767.0f;
uint16_t aex_store(float v, bool deep) {
  const float scaled = v * (deep ? 32767.0f : 255.0f);
  if (!(scaled > 0.0f)) return 0;
  if (deep) return scaled >= 32768.0f ? 32768 : uint16_t(scaled + 0.5f);
  return scaled >= 255.0f ? 255 : uint16_t(uint8_t(scaled));
}

// The compositing-host effect in its simulated host: an instance per frame and depth.
struct aex_setup {
  aexsim::host sim;
  std::unique_ptr<aexsim::instance> instances[2][2];  // [frame][deep]
  std::unique_ptr<aexsim::owned_world> outputs[2];    // [deep]
  bool ok = false;
  aex_setup() {
    if (!sim.loaded() || sim.global_setup()) return;
    sim.iterate_band_rows = band_rows;
    for (bool deep : {false, true}) {
      outputs[deep] = std::make_unique<aexsim::owned_world>(width, height, deep);
      for (frame_kind kind : {smooth, noisy}) {
        auto inst = sim.new_instance(width, height, deep);
        if (!inst) return;
        for (int32_t y = 0; y < height; ++y)
          for (int32_t x = 0; x < width; ++x) {
            const float* p = frame_pixel(kind, x, y);
            if (deep)
              inst->input.px16(x, y) =
                  PF_Pixel16{32768, uint16_t(p[0] * 32768.0f), uint16_t(p[1] * 32768.0f), uint16_t(p[2] * 32768.0f)};
            else
              inst->input.px8(x, y) =
                  PF_Pixel{255, uint8_t(p[0] * 255.0f), uint8_t(p[1] * 255.0f), uint8_t(p[2] * 255.0f)};
          }
        for (const auto& [name, v] : strong) {
          const int32_t i = aexsim::find_param(*inst, name);
          if (i > 0 && inst->defs[size_t(i)].param_type == PF_Param_FLOAT_SLIDER)
            inst->defs[size_t(i)].u.fs_d.value = v;
        }
        instances[kind][deep] = std::move(inst);
      }
    }
    ok = true;
  }
};

void aex(benchmark::State& state, frame_kind kind, bool deep) {
  aex_setup& s = once<aex_setup>();
  if (!s.ok) return state.SkipWithError("cannot load the compositing-host effect");
  s.sim.iterate_threads = int32_t(state.range(0));
  aexsim::instance& inst = *s.instances[kind][deep];
  aexsim::owned_world& output = *s.outputs[deep];
  for (auto _ : state) {
    if (s.sim.send(PF_Cmd_FRAME_SETUP, &inst) || s.sim.send(PF_Cmd_RENDER, &inst, &output.world) ||
        s.sim.send(PF_Cmd_FRAME_SETDOWN, &inst))
      return state.SkipWithError("render failed");
    benchmark::DoNotOptimize(output.pixels.data());
  }
  set_counter(state);
  const std::string k = key(deep ? "aex_16" : "aex_8", kind, unsigned(state.range(0)));
  if (!first_time(k)) return;
  check c(k + " vs the scalar lookup");
  const float in = deep ? aex_in_16 : aex_in_8;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint16_t src[4], got[4];
      if (deep) {
        const PF_Pixel16 p = inst.input.px16(x, y), q = output.px16(x, y);
        src[0] = p.alpha, src[1] = p.red, src[2] = p.green, src[3] = p.blue;
        got[0] = q.alpha, got[1] = q.red, got[2] = q.green, got[3] = q.blue;
      } else {
        const PF_Pixel p = inst.input.px8(x, y), q = output.px8(x, y);
        src[0] = p.alpha, src[1] = p.red, src[2] = p.green, src[3] = p.blue;
        got[0] = q.alpha, got[1] = q.red, got[2] = q.green, got[3] = q.blue;
      }
      const lx1::float4 o =
          scalar_lookup(float(src[0]) * in, float(src[1]) * in, float(src[2]) * in, float(src[3]) * in);
      const float values[4] = {o.a, o.r, o.g, o.b};
      for (int ch = 0; ch < 4; ++ch) {
        const uint16_t want = aex_store(values[ch], deep);
        c.expect(got[ch] == want, x, y, ch, got[ch], want);
      }
    }
}

std::string benchmark_name(frame_kind kind, const std::string& path, unsigned threads) {
  return "versus/" + std::string(frame_names[kind]) + "/" + path + "/threads:" + std::to_string(threads);
}

// Seconds per run that the image editor's host spends in its own channel reads and writes
// (on the calling thread, as Photoshop calls back), by benchmark, one entry per repetition.
std::map<std::string, std::vector<double>> host_transfer;

double median_of(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The image editor's sample scale: white 255 at depth 8, 32768 at depth 16; samples back
// truncated at depth 8 and rounded to the nearest (a tie down) at depth 16.
float ps_value(uint16_t sample, int32_t depth) {
  if (depth == 16) return float(int32_t(sample) * 10 - 5) / 327675.0f;
  return float(sample) / 255.0f;
}
uint16_t ps_sample(float v, int32_t depth) {
  if (depth == 8) {
    float s = v * 255.0f;
    if (!(s > 0.0f)) s = 0.0f;
    return uint16_t(uint8_t(std::min(s, 255.0f)));
  }
  float s = (v * 327675.0f + 5.0f) * 0.1f;
  if (!(s > 0.0f)) s = 0.0f;
  s = std::min(s, 32768.0f);
  const float t = s - 0.5f;
  const auto whole = int32_t(t);
  return uint16_t(float(whole) < t ? whole + 1 : whole);
}

// The image-editor filter in its simulated host: the document of each frame and depth, put
// back before every run (a run writes its grading into the document).
struct ps_setup {
  lx1::sim::ps_host host;
  lx1::sim::ps_document documents[2][2];  // [frame][depth 16]
  bool ok = false;
  ps_setup() {
    if (!host.load()) return;
    for (int32_t depth : {8, 16})
      for (frame_kind kind : {smooth, noisy}) {
        lx1::sim::ps_document d = lx1::sim::ps_document::make(width, height, depth);
        const float white = depth == 16 ? 32768.0f : 255.0f;
        for (int c = 0; c < 3; ++c)
          for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) d.at(c, x, y) = uint16_t(frame_pixel(kind, x, y)[c] * white);
        documents[kind][depth == 16] = std::move(d);
      }
    host.registry[filter_identifier] = {{{ps::make_four_cc("psc1"), once<graded_component>().component->save_state()}},
                                        true};
    ok = true;
  }
};

void ps_filter(benchmark::State& state, frame_kind kind, int32_t depth) {
  ps_setup& s = once<ps_setup>();
  if (!s.ok) return state.SkipWithError("cannot load the filter");
  const auto threads = unsigned(state.range(0));
  const lx1::sim::ps_document& original = s.documents[kind][depth == 16];
  const one_core pinned(threads == 1);
  s.host.channel_transfer_ns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.host.document = original;
    s.host.progress_calls.clear();
    state.ResumeTiming();
    if (s.host.run().result != 0) return state.SkipWithError("the run failed");
  }
  set_counter(state);
  host_transfer[benchmark_name(kind, depth == 16 ? "ps_16" : "ps_8", threads)].push_back(
      double(s.host.channel_transfer_ns) * 1e-9 / double(std::max<benchmark::IterationCount>(state.iterations(), 1)));
  const std::string k = key(depth == 16 ? "ps_16" : "ps_8", kind, threads);
  if (!first_time(k)) return;
  check c(k + " vs the scalar lookup");
  lx1::sim::ps_document& graded = s.host.document;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // No selection: the blend is (graded - in) + in.
      float in[3];
      const size_t at = size_t(y) * width + size_t(x);
      for (int ch = 0; ch < 3; ++ch) in[ch] = ps_value(original.channels[size_t(ch)][at], depth);
      const lx1::float4 o = scalar_lookup(1.0f, in[0], in[1], in[2]);
      const float values[3] = {o.r, o.g, o.b};
      for (int ch = 0; ch < 3; ++ch) {
        const uint16_t want = ps_sample((values[ch] - in[ch]) + in[ch], depth);
        c.expect(graded.at(ch, x, y) == want, x, y, ch, graded.at(ch, x, y), want);
      }
    }
}

// The editor's preview worker on one core: its interactive pass (the lattice rebuilt from the
// values through the host, then every pixel of the interactive preview graded) for the smooth
// UHD frame, the interactive size chosen by the worker's own rule from one timed full pass.
struct preview_result {
  uint64_t width = 0, height = 0;
};
preview_result preview_seen;

void preview_pass(benchmark::State& state) {
  const auto& component = once<graded_component>().component;
  const auto chost = component->get_host();
  std::vector<float> pixels = frame(smooth);
  lx1::ofx_source_description source;
  source.data = reinterpret_cast<uint8_t*>(pixels.data());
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
  preview_seen = {set.source->width, set.source->height};
  state.counters["passes_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The once-per-frame part of every path, the lattice's render setup: with the grading of the
// last frame unchanged (nothing to build), and with one value changed before every frame.
std::map<std::string, double> builds_per_frame;

void render_setup(benchmark::State& state, bool changed) {
  graded_component c;
  const auto hue = c.component->find_parameter("Master Hue");
  lx1::value_record values[2] = {hue->get_value(), hue->get_value()};
  values[1].set_value_f(values[0].value_f() + 1.0f);
  const uint64_t before = c.component->lattice_builds();
  uint64_t frame = 0;
  for (auto _ : state) {
    if (changed) hue->set_value(values[++frame % 2], true);
    c.component->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
  }
  builds_per_frame[changed ? "changed" : "unchanged"] =
      double(c.component->lattice_builds() - before) /
      double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

double min_time(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Seconds per iteration of every repetition, by benchmark name; Google Benchmark's own table
// shows the aggregates only.
class summary_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> aggregates;
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate) {
        aggregates.push_back(r);
        continue;
      }
      if (!r.error_occurred && r.iterations > 0)
        seconds[r.run_name.function_name].push_back(r.real_accumulated_time / double(r.iterations));
    }
    if (!aggregates.empty()) ConsoleReporter::ReportRuns(aggregates);
  }
  // Minimum and median over the repetitions; 0 when the benchmark did not run.
  std::pair<double, double> min_median(const std::string& name) const {
    const auto it = seconds.find(name);
    if (it == seconds.end() || it->second.empty()) return {0.0, 0.0};
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0};
  }
  std::map<std::string, std::vector<double>> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<unsigned> thread_counts{1u, all_cores()};
  using path_fn = std::function<void(benchmark::State&, frame_kind)>;
  const std::vector<std::pair<std::string, path_fn>> paths = {
      {"copy", memory_copy},
      {"ocio", ocio_processor},
      {"ofx_float", ofx_float},
      {"aex_8", [](benchmark::State& s, frame_kind k) { aex(s, k, false); }},
      {"aex_16", [](benchmark::State& s, frame_kind k) { aex(s, k, true); }},
      {"ps_8", [](benchmark::State& s, frame_kind k) { ps_filter(s, k, 8); }},
      {"ps_16", [](benchmark::State& s, frame_kind k) { ps_filter(s, k, 16); }},
  };
  for (frame_kind kind : {smooth, noisy})
    for (unsigned threads : thread_counts)
      for (const auto& [path, fn] : paths)
        benchmark::RegisterBenchmark(benchmark_name(kind, path, threads).c_str(),
                                     [fn = fn, kind](benchmark::State& s) { fn(s, kind); })
            ->Arg(threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.2)
            ->ComputeStatistics("min", min_time);
  benchmark::RegisterBenchmark("preview/interactive_pass/threads:1", preview_pass)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(0.2)
      ->ComputeStatistics("min", min_time);

  for (bool changed : {false, true})
    benchmark::RegisterBenchmark(changed ? "rebuild/changed" : "rebuild/unchanged",
                                 [changed](benchmark::State& s) { render_setup(s, changed); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(0.05)
        ->ComputeStatistics("min", min_time);

  // Repetitions interleaved unless the command line says otherwise (later flags win).
  std::vector<char*> args{argv[0]};
  std::string repetitions = "--benchmark_repetitions=9", interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(repetitions.data());
  args.push_back(interleave.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  summary_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("OpenColorIO %s, Lut3DTransform 17^3, interpolation linear, default CPU processor; kernel level: %s\n",
              OCIO::GetVersion(), lx1::cpu_level_name(lx1::cpu_level_in_use()));
  for (frame_kind kind : {smooth, noisy})
    for (unsigned threads : thread_counts) {
      const auto median = [&](const std::string& path) {
        return reporter.min_median(benchmark_name(kind, path, threads)).second;
      };
      const double ocio_s = median("ocio"), copy_s = median("copy");
      for (const auto& entry : paths) {
        const auto [lo, mid] = reporter.min_median(benchmark_name(kind, entry.first, threads));
        if (mid <= 0.0) continue;
        std::printf(
            "versus frame=%s path=%s threads=%u min_ns_per_pixel=%.2f median_ns_per_pixel=%.2f vs_ocio=%.1f "
            "vs_copy=%.2f",
            frame_names[kind], entry.first.c_str(), threads, lo * 1e9 / pixels, mid * 1e9 / pixels,
            ocio_s > 0.0 ? ocio_s / mid : 0.0, copy_s > 0.0 ? mid / copy_s : 0.0);
        // The image editor's time without its host's channel transfers, which the host does on
        // its own thread.
        if (const auto it = host_transfer.find(benchmark_name(kind, entry.first, threads)); it != host_transfer.end()) {
          const double host_s = median_of(it->second);
          std::printf(" host_transfer_ns_per_pixel=%.2f filter_vs_copy=%.2f", host_s * 1e9 / pixels,
                      copy_s > 0.0 ? (mid - host_s) / copy_s : 0.0);
        }
        std::printf("\n");
      }
    }
  const auto [preview_min, preview_median] = reporter.min_median("preview/interactive_pass/threads:1");
  if (preview_median > 0.0)
    std::printf(
        "preview pass=interactive threads=1 size=%llux%llu min_ms_per_pass=%.1f median_ms_per_pass=%.1f "
        "passes_per_second=%.1f\n",
        static_cast<unsigned long long>(preview_seen.width), static_cast<unsigned long long>(preview_seen.height),
        preview_min * 1e3, preview_median * 1e3, 1.0 / preview_median);
  const double frame_s = reporter.min_median(benchmark_name(smooth, "ofx_float", 1)).second;
  for (const char* grading : {"unchanged", "changed"}) {
    const auto [lo, mid] = reporter.min_median(std::string("rebuild/") + grading);
    if (mid > 0.0)
      std::printf(
          "rebuild grading=%s min_us_per_frame=%.3f median_us_per_frame=%.3f builds_per_frame=%.2f "
          "share_of_ofx_float_frame=%.5f\n",
          grading, lo * 1e6, mid * 1e6, builds_per_frame[grading], frame_s > 0.0 ? mid / frame_s : 0.0);
  }
  benchmark::Shutdown();
  for (const std::string& m : mismatches()) std::fprintf(stderr, "MISMATCH %s\n", m.c_str());
  if (!mismatches().empty()) {
    std::fprintf(stderr, "versus_bench: %zu output mismatches\n", mismatches().size());
    return 1;
  }
  return 0;
}
