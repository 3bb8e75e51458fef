// Rendering: every frame is graded with its own values by a grader borrowed for the render,
// inside the host's own pixel iteration.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "aex_entry.h"
#include "aex_globals.h"
#include "aex_host_interface.h"
#include "effect/row_kernel.h"

namespace lx1 {
namespace {

// Scale factors between host channels and the working range: 16-bit worlds scale by 32767
// although their white is 32768, so white reads the lattice's top plane (just above 1).
constexpr float in_scale_8 = 1.0f / 255.0f;      // 0x3B808081
constexpr float out_scale_8 = 255.0f;
constexpr float in_scale_16 = 1.0f / 32767.0f;   // 0x38000100
constexpr float out_scale_16 = 32767.0f;
constexpr float white_16 = 32768.0f;

// Results outside the scale are held at its ends (NaN at 0): a host channel never wraps.
// 8-bit values are truncated, which keeps every 8-bit level through the identity; 16-bit
// values are rounded to the nearest level, since truncating loses a level wherever the
// product of the two factors falls just below the input.
inline uint8_t store_8(float v) {
  const float scaled = v * out_scale_8;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<uint8_t>(scaled);
}
inline uint16_t store_16(float v) {
  const float scaled = v * out_scale_16;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= white_16) return 32768;
  return static_cast<uint16_t>(scaled + 0.5f);
}

// What the iterate callbacks need, made once per render: the grader's lattice with the
// engine's kernels for the world's depth, or, for a grader without a lattice, the grader
// itself. No virtual call per pixel on the engine's path.
struct aex_pixel_job {
  icomponent_v1* grader = nullptr;
  const lut_grid* lattice = nullptr;
  pixel_grader grade = nullptr;
  row_formats formats;
  const PF_LayerDef* input = nullptr;
  uint64_t serial = 0;  // tells this render's run cache from another's
};

std::atomic<uint64_t> render_serial{0};

// The same scales and stores for the engine's kernels: alpha first, 8-bit truncated, 16-bit
// rounded half up, both held at the scale's ends.
constexpr pixel_format aex_format_8{sample_type::u8, channel_order::argb, in_scale_8, 0.0f, out_scale_8, 0.0f, 255.0f};
constexpr pixel_format aex_format_16{sample_type::u16, channel_order::argb, in_scale_16, 0.0f,
                                     out_scale_16,      0.5f,                white_16};

// The host calls back once per pixel, along the rows. On a render thread's first pixel of a
// run, the run (up to `run` pixels of the input row, from this one on) is graded by the row
// kernel in one call; the next callbacks take their pixel from it. A pixel is taken only
// when its input bytes are the ones graded, so the result never depends on the order in which
// the host calls: it is always the kernel's grade of exactly this pixel.
constexpr int run = 64;
// Zero-initialised per thread (no constructor, so no initialisation check per access).
template <typename Pixel>
struct aex_run_cache {
  uint64_t serial;
  uintptr_t first;  // address of the run's first input pixel
  uintptr_t count;
  Pixel in[run];
  Pixel out[run];
};
template <typename Pixel>
aex_run_cache<Pixel>& run_cache() {
  thread_local aex_run_cache<Pixel> cache;
  return cache;
}

// How many pixels of its row the input world holds from p on (0 when p is not in it).
template <typename Pixel>
int pixels_left_in_row(const PF_LayerDef* world, const Pixel* p) {
  if (!world || !world->data || world->rowbytes <= 0 || world->width <= 0 || world->height <= 0) return 0;
  const uintptr_t start = reinterpret_cast<uintptr_t>(world->data), at = reinterpret_cast<uintptr_t>(p);
  const auto rowbytes = uintptr_t(world->rowbytes);
  if (at < start || at - start >= rowbytes * uintptr_t(world->height) || (at - start) % sizeof(Pixel) != 0) return 0;
  const uintptr_t column = ((at - start) % rowbytes) / sizeof(Pixel);
  return column < uintptr_t(world->width) ? int(uintptr_t(world->width) - column) : 0;
}

// The run that starts at this pixel, graded and kept; this pixel's grade written.
template <typename Pixel>
__attribute__((noinline)) void grade_new_run(const aex_pixel_job& job, aex_run_cache<Pixel>& cache, const Pixel* in,
                                             Pixel* out) {
  const int count = std::min(run, pixels_left_in_row(job.input, in));
  if (count <= 1) {
    job.grade(*job.lattice, in, out, job.formats);
    return;
  }
  std::memcpy(cache.in, in, sizeof(Pixel) * size_t(count));
  grade_row(*job.lattice, cache.in, cache.out, size_t(count), job.formats);
  cache.serial = job.serial;
  cache.first = reinterpret_cast<uintptr_t>(in);
  cache.count = uintptr_t(count);
  *out = cache.out[0];
}

template <typename Pixel>
inline void grade_through_run(const aex_pixel_job& job, const Pixel* in, Pixel* out) {
  aex_run_cache<Pixel>& cache = run_cache<Pixel>();
  const uintptr_t k = (reinterpret_cast<uintptr_t>(in) - cache.first) / sizeof(Pixel);
  if (cache.serial == job.serial && k < cache.count && std::memcmp(&cache.in[k], in, sizeof(Pixel)) == 0 &&
      reinterpret_cast<uintptr_t>(in) == cache.first + k * sizeof(Pixel)) {
    *out = cache.out[k];
    return;
  }
  grade_new_run(job, cache, in, out);
}

PF_Err aex_pixel_8(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out) {
  const auto& job = *static_cast<const aex_pixel_job*>(refcon);
  if (job.lattice) {
    grade_through_run(job, in, out);
    return PF_Err_NONE;
  }
  const float4 c{float(in->alpha) * in_scale_8, float(in->red) * in_scale_8, float(in->green) * in_scale_8,
                 float(in->blue) * in_scale_8};
  float4 r;
  job.grader->transform_color(x, y, c, r);
  *out = PF_Pixel{store_8(r.a), store_8(r.r), store_8(r.g), store_8(r.b)};
  return PF_Err_NONE;
}

PF_Err aex_pixel_16(void* refcon, int32_t x, int32_t y, PF_Pixel16* in, PF_Pixel16* out) {
  const auto& job = *static_cast<const aex_pixel_job*>(refcon);
  if (job.lattice) {
    grade_through_run(job, in, out);
    return PF_Err_NONE;
  }
  const float4 c{float(in->alpha) * in_scale_16, float(in->red) * in_scale_16, float(in->green) * in_scale_16,
                 float(in->blue) * in_scale_16};
  float4 r;
  job.grader->transform_color(x, y, c, r);
  *out = PF_Pixel16{store_16(r.a), store_16(r.r), store_16(r.g), store_16(r.b)};
  return PF_Err_NONE;
}

// A bypassed frame gives its source back bit for bit, at either depth.
template <typename Pixel>
PF_Err aex_copy_pixel(void*, int32_t, int32_t, Pixel* in, Pixel* out) {
  *out = *in;
  return PF_Err_NONE;
}

PF_Err aex_render_layer(PF_InData* in_data, icomponent_v1& grader, PF_LayerDef* input, PF_LayerDef* output) {
  if (!in_data->utils || !input || !output) return PF_Err_BAD_CALLBACK_PARAM;
  const int32_t final = output->extent_hint.bottom - output->extent_hint.top;
  const bool bypassed = grader.is_bypassed();
  const bool deep = (output->world_flags & PF_WorldFlag_DEEP) != 0;
  aex_pixel_job job;
  job.grader = &grader;
  job.input = input;
  job.serial = ++render_serial;
  void* found = nullptr;
  if (grader.query_interface(lattice_interface_name, &found) && found) {
    job.lattice = static_cast<const lut_grid*>(found);
    job.formats = deep ? row_formats{aex_format_16, aex_format_16, false} : row_formats{aex_format_8, aex_format_8, false};
    job.grade = pixel_grader_for(job.formats);
  }
  if (deep) {
    if (!in_data->utils->iterate16) return PF_Err_BAD_CALLBACK_PARAM;
    return in_data->utils->iterate16(in_data, 0, final, input, nullptr, &job,
                                     bypassed ? aex_copy_pixel<PF_Pixel16> : aex_pixel_16, output);
  }
  if (!in_data->utils->iterate) return PF_Err_BAD_CALLBACK_PARAM;
  return in_data->utils->iterate(in_data, 0, final, input, nullptr, &job, bypassed ? aex_copy_pixel<PF_Pixel> : aex_pixel_8,
                                 output);
}

// The instance of these sequence data, when it is registered and has its host object.
std::shared_ptr<aex_instance> rendered_instance(aex_suite_cache& suites, PF_InData* in_data) {
  if (!in_data->sequence_data) return {};
  auto instance = aex_instance_of(suites, in_data->sequence_data);
  if (!instance || !std::dynamic_pointer_cast<aex_host_interface>(instance->component->get_host())) return {};
  return instance;
}

// Returns the borrowed grader to its instance's pool on every path.
class borrowed_grader {
 public:
  explicit borrowed_grader(aex_instance& owner) : owner_(owner), grader_(owner.borrow_grader()) {}
  ~borrowed_grader() { owner_.give_back(std::move(grader_)); }
  borrowed_grader(const borrowed_grader&) = delete;
  borrowed_grader& operator=(const borrowed_grader&) = delete;
  icomponent_v1* get() const { return grader_.get(); }

 private:
  aex_instance& owner_;
  std::shared_ptr<icomponent_v1> grader_;
};

}  // namespace

// Frame setup only checks the instance: the values of a frame arrive again with its render,
// which grades with exactly those (see aex_render).
PF_Err aex_frame_setup(PF_InData* in_data, PF_ParamDef*[]) {
  aex_suite_cache suites(in_data);
  return rendered_instance(suites, in_data) ? PF_Err_NONE : PF_Err_INTERNAL_STRUCT_DAMAGED;
}

// The frame is graded by a grader of its own: the host's values of this frame, its own lattice
// rebuilt from them, the pixel pass, then the render events to that grader. No process-wide
// lock is held, and the instance's own component (the dialog's) is never touched.
PF_Err aex_render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
  aex_suite_cache suites(in_data);
  const auto instance = rendered_instance(suites, in_data);
  if (!instance) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const borrowed_grader grader(*instance);
  if (!grader.get()) return PF_Err_OUT_OF_MEMORY;
  const auto host = grader.get()->get_host();
  if (!host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  if (params)
    for (int32_t i = 0; i < grader.get()->get_parameter_count() && i + 1 < in_data->num_params; ++i)
      aex_pull_into(*grader.get(), params[i + 1]);
  host->notify(host_event(event_render_setup, invalid_id));
  const PF_Err result = aex_render_layer(in_data, *grader.get(), params && params[0] ? &params[0]->u.ld : nullptr, output);
  if (result == PF_Err_NONE) host->notify(host_event(event_render, invalid_id));
  host->notify(host_event(event_render_setdown, invalid_id));
  return result;
}

// Nothing is left to end: render announced its setdown to its own grader.
PF_Err aex_frame_setdown(PF_InData* in_data) {
  aex_suite_cache suites(in_data);
  return rendered_instance(suites, in_data) ? PF_Err_NONE : PF_Err_INTERNAL_STRUCT_DAMAGED;
}

}  // namespace lx1
