// The colour engine's hot paths: transform_color per pixel over a UHD frame, and the
// lattice rebuild at defaults and with every look active (the shipped tables, embedded).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "effect/factory.h"
#include "effect/row_kernel.h"
#include "effect/velvane.h"
#include "lx1/host.h"
#include "rebuild_reference.h"
#include "worst_case_grading.h"

namespace {

using namespace lx1;

// Times the colour engine on a component set to given parameter values: grading through
// transform_color, through the row and one-pixel kernels that read its master lattice, and the
// building of that lattice. The grading benchmarks call rebuild() once before their timed loop, so
// the lattice matches the values and its cost stays out of the result. The rebuild benchmarks call
// changed_rebuild() in the loop instead, and the reference ones run a separate implementation on
// the same parameters. Frames come from a fixed seed or a formula, so each run grades the same
// pixels.
struct graded_component {
  explicit graded_component(const std::vector<std::pair<const char*, float>>& values) {
    // The cast is unchecked and holds only as long as create_ccomponent() makes a velvane. The
    // shared pointer owns the object from here on.
    component.reset(static_cast<velvane*>(create_ccomponent()));
    // The host gets a weak pointer: the component is given the host in the next line, and two
    // strong pointers would keep each other alive.
    host = std::make_shared<chost_v1>(std::weak_ptr<icomponent_v1>(component));
    component->set_host(host);
    for (const auto& [name, v] : values) {
      // The result is used without a test, so each name in the list must be a parameter of the
      // component.
      auto p = component->find_parameter(name);
      // Starts from the parameter's own record and replaces just the float in it.
      value_record r = p->get_value();
      r.set_value_f(v);
      p->set_value(r, true);
    }
  }
  // Must follow a change of parameters before master_lattice() is read, as the lattice is made
  // from them on this event.
  void rebuild() { component->handle_event(host_event(event_render_setup, invalid_id)); }
  // A render setup that builds: "Master Hue" moves to the neighbouring float (from 0 to -0)
  // and back by turns, which makes a new lattice of the same cost every time.
  void changed_rebuild() {
    const auto p = component->find_parameter("Master Hue");
    value_record r = p->get_value();
    const float v = r.value_f();
    // The comparison is true for 0 and -0 alike, so a zero just changes its sign each time.
    // Another value goes one float up and then one down: 30 becomes about 30.0000019 and then
    // exactly 30 again. Without the alternating flag it would drift further from the setting with
    // each iteration.
    r.set_value_f(v == 0.0f ? -v : std::nextafter(v, nudged_up_ ? -1e9f : 1e9f));
    nudged_up_ = !nudged_up_;
    p->set_value(r, true);
    rebuild();
  }
  bool nudged_up_ = false;
  std::shared_ptr<velvane> component;
  std::shared_ptr<chost_v1> host;
};

const auto& worst_case = reference::worst_case_grading;

// The flag picks the cap on the processor level: AVX2 or plain scalar code. The calls go through
// the component interface, one for each pixel.
void transform_frame(benchmark::State& state, bool vector) {
  constexpr size_t width = 3840, height = 2160;
  graded_component c(worst_case);
  c.rebuild();
  std::vector<float4> frame(width * height);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (float4& p : frame) p = {1.0f, u(rng), u(rng), u(rng)};
  // One row is enough for the output, as each row overwrites the one before.
  std::vector<float4> out(width);
  // Lasts until the function returns, so other benchmarks run without this cap. The rebuild above
  // is done before it applies.
  const scoped_cpu_level_cap cap(vector ? cpu_level::avx2 : cpu_level::scalar);
  icomponent_v1& component = *c.component;
  for (auto _ : state) {
    for (size_t y = 0; y < height; ++y) {
      const float4* row = frame.data() + y * width;
      for (size_t x = 0; x < width; ++x) component.transform_color(int32_t(x), int32_t(y), row[x], out[x]);
      // Needed for each row: the buffer is about to be overwritten, and the compiler could
      // otherwise drop results that nobody reads.
      benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
  }
  // Seconds per billion pixels: nanoseconds per pixel.
  state.counters["ns_per_pixel"] = benchmark::Counter(
      double(width * height) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_transform_color_uhd(benchmark::State& state) { transform_frame(state, true); }
void BM_transform_color_uhd_scalar(benchmark::State& state) { transform_frame(state, false); }

// One UHD float RGBA frame, row by row through the row kernel at each level, written to a
// second frame.
void grade_frame(benchmark::State& state, cpu_level level) {
  // The height comes from the registration. 2160 rows take 132,710,400 bytes each for input and
  // output, while 8 rows take 491,520, so that the speed of main memory weighs far less in the
  // short run.
  const size_t width = 3840, height = size_t(state.range(0));
  graded_component c(worst_case);
  c.rebuild();
  std::vector<float> frame(width * height * 4), out(frame.size());
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Independent random samples make neighbouring pixels land in unrelated lattice cells, unlike in
  // the smooth frame further down.
  for (float& v : frame) v = u(rng);
  row_formats f;
  f.in.order = f.out.order = channel_order::rgba;
  f.clamp_input = true;
  // A reference to the component's own lattice, so the component must outlive the loop and must
  // not be rebuilt in it.
  const lut_grid& lattice = c.component->master_lattice();
  for (auto _ : state) {
    for (size_t y = 0; y < height; ++y)
      grade_row_at(level, lattice, frame.data() + y * width * 4, out.data() + y * width * 4, width, f);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_pixel"] = benchmark::Counter(
      double(width * height) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The one-pixel kernel called per pixel, as the compositing host's callbacks call it: 8-bit
// alpha-first pixels of one UHD frame.
void BM_grade_pixel_uhd_8bit(benchmark::State& state) {
  constexpr size_t width = 3840, height = 2160;
  graded_component c(worst_case);
  c.rebuild();
  std::vector<uint8_t> frame(width * height * 4), out(frame.size());
  std::mt19937 rng(1);
  for (uint8_t& v : frame) v = uint8_t(rng());
  const pixel_format f8{sample_type::u8, channel_order::argb, 1.0f / 255.0f, 0.0f, 255.0f, 0.0f, 255.0f};
  const row_formats f{f8, f8, false};
  // Chosen once for the format pair, outside the loop, so that the loop times the calls and not
  // the choice.
  const pixel_grader grade = pixel_grader_for(f);
  const lut_grid& lattice = c.component->master_lattice();
  for (auto _ : state) {
    // Pixel i starts at byte 4 * i; the last, 8294399, ends exactly at the buffer's 33,177,600
    // bytes.
    for (size_t i = 0; i < width * height; ++i) grade(lattice, &frame[4 * i], &out[4 * i], f);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_pixel"] = benchmark::Counter(
      double(width * height) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A smooth UHD frame (neighbouring pixels take neighbouring cells, as in a picture) through
// the AVX2 row kernel in three formats: OpenFX float RGBA clamped, and the compositing host's
// alpha-first 8-bit (truncated) and 16-bit (0..32768, rounded half up) codes. Side by side
// they tell what the integer reads and writes cost over the float rows.
void grade_frame_smooth(benchmark::State& state, sample_type type) {
  const size_t width = 3840, height = size_t(state.range(0));
  graded_component c(worst_case);
  c.rebuild();
  // Bytes per pixel: four samples of 1, 2 or 4 bytes. The frame is a plain byte buffer, so that
  // one function serves the three types.
  const size_t px = type == sample_type::u8 ? 4 : type == sample_type::u16 ? 8 : 16;
  std::vector<uint8_t> frame(width * height * px), out(frame.size());
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x)
      for (size_t k = 0; k < 4; ++k) {
        // A slow ramp along x and y with a fixed offset between channels, wrapping from 1 to 0. At
        // x = 1000, y = 1000, k = 1 the sum 1.07 wraps to 0.07, which is stored as 17 in 8 bits
        // and 2293 in 16 bits. As v stays below 1, the highest codes written are 254 and 32767.
        const float v = std::fmod(0.00031f * float(x) + 0.00047f * float(y) + 0.29f * float(k), 1.0f);
        uint8_t* p = &frame[(y * width + x) * px];
        if (type == sample_type::u8) {
          p[k] = uint8_t(v * 255.0f);
        } else if (type == sample_type::u16) {
          const auto code = uint16_t(v * 32768.0f);
          // Copied bytewise because the storage is an array of bytes, not of 16-bit numbers; the
          // float case below does the same.
          std::memcpy(p + 2 * k, &code, 2);
        } else {
          std::memcpy(p + 4 * k, &v, 4);
        }
      }
  const pixel_format f8{sample_type::u8, channel_order::argb, 1.0f / 255.0f, 0.0f, 255.0f, 0.0f, 255.0f};
  const pixel_format f16{sample_type::u16, channel_order::argb, 1.0f / 32767.0f, 0.0f, 32767.0f, 0.5f, 32768.0f};
  pixel_format f32;
  f32.order = channel_order::rgba;
  const row_formats f = type == sample_type::u8    ? row_formats{f8, f8, false}
                        : type == sample_type::u16 ? row_formats{f16, f16, false}
                                                   : row_formats{f32, f32, true};
  // Row length in bytes, as both buffers are addressed in bytes here: 15360, 30720 or 61440 for
  // the three types.
  const size_t row = width * px;
  const lut_grid& lattice = c.component->master_lattice();
  for (auto _ : state) {
    for (size_t y = 0; y < height; ++y)
      grade_row_at(cpu_level::avx2, lattice, frame.data() + y * row, out.data() + y * row, width, f);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_pixel"] = benchmark::Counter(
      double(width * height) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_grade_row_uhd_scalar(benchmark::State& state) { grade_frame(state, cpu_level::scalar); }
void BM_grade_row_uhd_sse41(benchmark::State& state) { grade_frame(state, cpu_level::sse41); }
void BM_grade_row_uhd_avx2(benchmark::State& state) { grade_frame(state, cpu_level::avx2); }
void BM_grade_row_smooth_avx2_f32(benchmark::State& state) { grade_frame_smooth(state, sample_type::f32); }
void BM_grade_row_smooth_avx2_argb8(benchmark::State& state) { grade_frame_smooth(state, sample_type::u8); }
void BM_grade_row_smooth_avx2_argb16(benchmark::State& state) { grade_frame_smooth(state, sample_type::u16); }

void BM_rebuild_defaults(benchmark::State& state) {
  // An empty list leaves the parameters as the component was created.
  graded_component c({});
  // The measured time includes finding and setting "Master Hue" as well as the build.
  for (auto _ : state) c.changed_rebuild();
}

void BM_rebuild_worst_case(benchmark::State& state) {
  graded_component c(worst_case);
  for (auto _ : state) c.changed_rebuild();
}

// The same rebuilds through the plain per-cell copy kept in bench/reference.
void rebuild_reference(benchmark::State& state, const std::vector<std::pair<const char*, float>>& values) {
  graded_component c(values);
  falloff_table falloff;
  fill_falloff_table(falloff);
  skin_tables skin;
  skin.magenta = load_builtin_lut(builtin_skin_magenta());
  skin.green = load_builtin_lut(builtin_skin_green());
  skin.darker = load_builtin_lut(builtin_skin_darker());
  skin.brighter = load_builtin_lut(builtin_skin_brighter());
  lut_grid out;
  for (auto _ : state) {
    reference::rebuild(out, *c.component, falloff, skin);
    // Keeps the build from being optimised away, as nothing else reads the lattice.
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_rebuild_defaults_reference(benchmark::State& state) { rebuild_reference(state, {}); }
void BM_rebuild_worst_case_reference(benchmark::State& state) { rebuild_reference(state, worst_case); }

}  // namespace

BENCHMARK(BM_transform_color_uhd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_transform_color_uhd_scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grade_pixel_uhd_8bit)->Unit(benchmark::kMillisecond);
// The argument is the number of rows. The scalar level runs just the full frame; the vector levels
// below also run 8 rows, and the per-pixel figures of the two heights can be compared directly.
BENCHMARK(BM_grade_row_uhd_scalar)->Arg(2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grade_row_uhd_sse41)->Arg(2160)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grade_row_uhd_avx2)->Arg(2160)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grade_row_smooth_avx2_f32)->Arg(2160)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grade_row_smooth_avx2_argb8)->Arg(2160)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grade_row_smooth_avx2_argb16)->Arg(2160)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rebuild_defaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rebuild_worst_case)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rebuild_defaults_reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rebuild_worst_case_reference)->Unit(benchmark::kMicrosecond);
