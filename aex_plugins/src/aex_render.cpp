// Rendering: every frame is graded with its own values by a grader borrowed for the render,
// inside the host's own pixel iteration.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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

// The engine's rules (row_kernel.h) with those scales, for its kernels and for the pixels of
// a grader without a lattice: alpha first; results outside the scale held at its ends (NaN
// at 0), so a host channel never wraps. 8-bit values are truncated, which keeps every 8-bit
// level through the identity; 16-bit values are rounded half up to the nearest level, since
// truncating loses a level wherever the product of the two factors falls just below the input.
constexpr pixel_format aex_format_8{sample_type::u8, channel_order::argb, in_scale_8, 0.0f, out_scale_8, 0.0f, 255.0f};
constexpr pixel_format aex_format_16{sample_type::u16, channel_order::argb, in_scale_16, 0.0f,
                                     out_scale_16,      0.5f,                white_16};

// A thread's grade of one input row, kept between renders in a module-wide
// pool so that a frame allocates nothing once the pool has grown to the threads in use.
struct aex_row_buffer {
  std::vector<uint8_t> out;
  aex_row_buffer* next = nullptr;
};

class aex_row_pool {
 public:
  aex_row_pool() = default;
  aex_row_pool(const aex_row_pool&) = delete;
  aex_row_pool& operator=(const aex_row_pool&) = delete;
  ~aex_row_pool() { free_list(free_); }
  aex_row_buffer* take() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (aex_row_buffer* b = free_) {
        free_ = b->next;
        b->next = nullptr;
        return b;
      }
    }
    return new aex_row_buffer;
  }
  // A linked list of buffers back into the pool.
  void give_back(aex_row_buffer* list) {
    if (!list) return;
    aex_row_buffer* last = list;
    while (last->next) last = last->next;
    const std::lock_guard<std::mutex> lock(mutex_);
    last->next = free_;
    free_ = list;
  }

 private:
  static void free_list(aex_row_buffer* b) {
    while (b) delete std::exchange(b, b->next);
  }
  std::mutex mutex_;
  aex_row_buffer* free_ = nullptr;
};

aex_row_pool& row_pool() {
  static aex_row_pool pool;
  return pool;
}

// This thread's key: its thread pointer, which is unique among the live threads of the
// process, read from a register. Finding a thread's row by it needs no thread-local
// variable: a module with static TLS takes room that the loader keeps for all the modules a
// process opens later (the 17th copy of such a module failed to load), and dynamic TLS would
// call into the loader per pixel.
inline uintptr_t this_thread_key() { return reinterpret_cast<uintptr_t>(__builtin_thread_pointer()); }

// The row a render thread graded last. Only the thread whose key is `owner` writes or reads
// the other members; other threads read `owner` alone, to pass the slot by.
struct alignas(64) aex_thread_row {
  std::atomic<uintptr_t> owner{0};  // 0 while no thread has claimed the slot
  uintptr_t first = 0;              // address of the row's first input pixel
  uintptr_t bytes = 0;              // the row's size in bytes; 0 before the first row
  const uint8_t* out = nullptr;
  aex_row_buffer* buffer = nullptr;
};

// Slots for the threads of one render. The first thread to grade takes slot 0, which the
// callback finds at a fixed place (a render on one thread costs no more than a thread-local
// variable did); the others find theirs from the thread's key by a short linear probe. A
// thread that finds no slot (far more threads than slots) grades its pixels one by one.
constexpr size_t thread_slots = 64;
constexpr size_t slot_probes = 8;
inline size_t home_slot(uintptr_t key) { return size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 58); }
static_assert(thread_slots == 64, "home_slot keeps the top six bits of the product");

// What the iterate callbacks need, made once per render: the grader's lattice with the
// engine's kernels for the world's depth, or, for a grader without a lattice, the grader
// itself. No virtual call per pixel on the engine's path. The row buffers its threads took
// go back to the pool when the render's iteration has returned.
struct aex_pixel_job {
  icomponent_v1* grader = nullptr;
  const lut_grid* lattice = nullptr;
  pixel_grader grade = nullptr;
  row_formats formats;
  const PF_LayerDef* input = nullptr;
  std::array<aex_thread_row, thread_slots> rows;
  std::mutex taken_mutex;
  aex_row_buffer* taken = nullptr;

  aex_pixel_job() = default;
  aex_pixel_job(const aex_pixel_job&) = delete;
  aex_pixel_job& operator=(const aex_pixel_job&) = delete;
  ~aex_pixel_job() { row_pool().give_back(taken); }
  aex_row_buffer* take_buffer() {
    const std::lock_guard<std::mutex> lock(taken_mutex);
    aex_row_buffer* b = row_pool().take();
    b->next = taken;
    taken = b;
    return b;
  }
  // The slot this thread claimed, or claims now; null when none is free near its home.
  aex_thread_row* slot_of(uintptr_t key) {
    // The first thread takes slot 0, which grade_pixel looks at before any other.
    uintptr_t first = rows[0].owner.load(std::memory_order_relaxed);
    if (first == key || (first == 0 && rows[0].owner.compare_exchange_strong(first, key, std::memory_order_relaxed)))
      return &rows[0];
    for (size_t i = home_slot(key), n = 0; n < slot_probes; ++n, i = (i + 1) & (thread_slots - 1)) {
      aex_thread_row& slot = rows[i];
      uintptr_t owner = slot.owner.load(std::memory_order_relaxed);
      if (owner == key) return &slot;
      if (owner == 0 && slot.owner.compare_exchange_strong(owner, key, std::memory_order_relaxed)) return &slot;
    }
    return nullptr;
  }
};

// The host calls back once per pixel, along the rows. On a render thread's first pixel of a
// row, the whole input row is graded by the row kernel in one call and kept; the next
// callbacks of that row take their pixel from it, found by its address alone. That relies on
// what a host's iteration gives: each pixel is called once and the source does not change
// while it runs; the row is graded before any of its pixels is written, so an iteration in
// place (source and destination the same world) grades every pixel from its own input, in
// whichever order the host walks the row.

// The row that holds this pixel, graded and kept; this pixel's grade written. Out of line,
// so that a pixel taken from the row needs no stack frame.
template <typename Pixel>
__attribute__((noinline)) PF_Err grade_new_row(aex_pixel_job& job, uintptr_t key, const Pixel* in, Pixel* out) {
  const PF_LayerDef* world = job.input;
  const uintptr_t start = reinterpret_cast<uintptr_t>(world->data), at = reinterpret_cast<uintptr_t>(in);
  const auto rowbytes = uintptr_t(world->rowbytes);
  const auto width = uintptr_t(world->width);
  // A pixel outside the input world's rows is graded on its own.
  if (!world->data || world->rowbytes <= 0 || world->width <= 0 || world->height <= 0 || at < start ||
      at - start >= rowbytes * uintptr_t(world->height) || (at - start) % rowbytes % sizeof(Pixel) != 0 ||
      (at - start) % rowbytes / sizeof(Pixel) >= width || width * sizeof(Pixel) > rowbytes) {
    job.grade(*job.lattice, in, out, job.formats);
    return PF_Err_NONE;
  }
  aex_thread_row* slot = job.slot_of(key);
  const size_t bytes = width * sizeof(Pixel);
  try {
    if (slot && !slot->buffer) slot->buffer = job.take_buffer();
    if (slot && slot->buffer->out.size() < bytes) slot->buffer->out.resize(bytes);
  } catch (...) {
    slot = nullptr;  // nothing may leave a callback of the host
  }
  if (!slot) {
    // Without a slot or memory for the row the pixel is still graded, on its own.
    job.grade(*job.lattice, in, out, job.formats);
    return PF_Err_NONE;
  }
  aex_thread_row& row = *slot;
  aex_row_buffer& buffer = *row.buffer;
  const uintptr_t first = at - (at - start) % rowbytes;
  grade_row(*job.lattice, reinterpret_cast<const void*>(first), buffer.out.data(), width, job.formats);
  row.first = first;
  row.bytes = bytes;
  row.out = buffer.out.data();
  std::memcpy(out, row.out + (at - first), sizeof(Pixel));
  return PF_Err_NONE;
}

// A grader without a lattice, pixel by pixel through its transform_color.
template <typename Pixel>
PF_Err transform_pixel(void* refcon, int32_t x, int32_t y, Pixel* in, Pixel* out) {
  const auto& job = *static_cast<const aex_pixel_job*>(refcon);
  constexpr bool deep = sizeof(Pixel) == 8;
  constexpr const pixel_format& f = deep ? aex_format_16 : aex_format_8;
  using channel = decltype(in->alpha);
  const float4 c{sample_value(in->alpha, f), sample_value(in->red, f), sample_value(in->green, f),
                 sample_value(in->blue, f)};
  float4 r;
  job.grader->transform_color(x, y, c, r);
  *out = Pixel{value_sample<channel>(r.a, f), value_sample<channel>(r.r, f), value_sample<channel>(r.g, f),
               value_sample<channel>(r.b, f)};
  return PF_Err_NONE;
}

// This pixel's grade from the row its thread graded last, when that row holds it: one
// unsigned compare.
template <typename Pixel>
inline bool take_from_row(const aex_thread_row& row, const Pixel* in, Pixel* out) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(in) - row.first;
  if (offset >= row.bytes || offset % sizeof(Pixel) != 0) return false;
  std::memcpy(out, row.out + offset, sizeof(Pixel));
  return true;
}

// The engine's grader: the thread's slot, then the pixel inside its row.
template <typename Pixel>
PF_Err grade_pixel(void* refcon, int32_t, int32_t, Pixel* in, Pixel* out) {
  auto& job = *static_cast<aex_pixel_job*>(refcon);
  const uintptr_t key = this_thread_key();
  if (const aex_thread_row& row = job.rows[0]; row.owner.load(std::memory_order_relaxed) == key)
    return take_from_row(row, in, out) ? PF_Err_NONE : grade_new_row(job, key, in, out);
  for (size_t i = home_slot(key), n = 0; n < slot_probes; ++n, i = (i + 1) & (thread_slots - 1)) {
    const aex_thread_row& row = job.rows[i];
    const uintptr_t owner = row.owner.load(std::memory_order_relaxed);
    if (owner == key && take_from_row(row, in, out)) return PF_Err_NONE;
    if (owner == key || owner == 0) break;
  }
  return grade_new_row(job, key, in, out);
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
  job.lattice = find_lattice(grader);
  if (job.lattice) {
    job.formats = deep ? row_formats{aex_format_16, aex_format_16, false} : row_formats{aex_format_8, aex_format_8, false};
    job.grade = pixel_grader_for(job.formats);
  }
  // The callback is chosen once: no per-pixel test of what kind of grader this is.
  const auto pick = [&](auto copy, auto rows, auto single) { return bypassed ? copy : job.lattice ? rows : single; };
  if (deep) {
    if (!in_data->utils->iterate16) return PF_Err_BAD_CALLBACK_PARAM;
    return in_data->utils->iterate16(
        in_data, 0, final, input, nullptr, &job,
        pick(aex_copy_pixel<PF_Pixel16>, grade_pixel<PF_Pixel16>, transform_pixel<PF_Pixel16>), output);
  }
  if (!in_data->utils->iterate) return PF_Err_BAD_CALLBACK_PARAM;
  return in_data->utils->iterate(in_data, 0, final, input, nullptr, &job,
                                 pick(aex_copy_pixel<PF_Pixel>, grade_pixel<PF_Pixel>, transform_pixel<PF_Pixel>), output);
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
