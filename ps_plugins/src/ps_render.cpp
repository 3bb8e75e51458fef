// The Photoshop filter's pixel transfer and rendering: the document's channels to the float
// working images or kept samples and back, and the grading between them.
#include "ps_host_interface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "effect/row_kernel.h"
#include "lx1/component.h"
#include "lx1/utils.h"
#include "lx1/view_interface.h"

namespace lx1 {
namespace {

// --- constants --------------------------------------------------------------------------

// Pixels of a row graded in one run of a full-size pass: its member rows, read and graded,
// stay in the first-level cache between the read, the grading and the store.
constexpr size_t full_run_pixels = 256;

// --- rows on all cores ------------------------------------------------------------------

// A pass over fewer pixels is not worth starting threads; rows go in bands of 8, one
// progress row each.
constexpr uint64_t min_pixels_for_workers = 64 * 1024;
constexpr uint64_t band_rows = 8;
constexpr unsigned max_workers = 64;

// Worker threads for a pass over width x height pixels: one per core, none for small passes.
unsigned workers_for(uint64_t width, uint64_t height) {
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores < 2 || width * height < min_pixels_for_workers) return 0;
  return unsigned(std::min<uint64_t>({cores, max_workers, (height + band_rows - 1) / band_rows}));
}

// Rows [0, height) in bands of 8, graded by `workers` threads of the pass's own, each band by
// grade(first row, end row, worker index); on the calling thread, report(band) for every band
// in order once the bands up to it are graded, so the host is only ever called from its own
// thread. Without workers (or when none can start) the calling thread grades each band
// itself before its report. Every row is graded by the same code whichever thread takes it.
template <typename Grade, typename Report>
void grade_bands(uint64_t height, unsigned workers, Grade&& grade, Report&& report) {
  const uint64_t bands = (height + band_rows - 1) / band_rows;
  const auto band_rows_of = [&](uint64_t b, unsigned worker) {
    grade(b * band_rows, std::min(height, (b + 1) * band_rows), worker);
  };
  std::atomic<uint64_t> next{0};
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<uint8_t> done(workers ? bands : 0, 0);
  std::vector<std::thread> threads;
  const auto work = [&](unsigned worker) {
    for (uint64_t b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) {
      band_rows_of(b, worker);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        done[b] = 1;
      }
      cv.notify_one();
    }
  };
  try {
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work, i);
  } catch (const std::system_error&) {
    // Fewer threads than asked: those that started take every band between them.
  }
  if (threads.empty()) {
    for (uint64_t b = 0; b < bands; ++b) {
      band_rows_of(b, 0);
      report(b);
    }
    return;
  }
  for (uint64_t b = 0; b < bands; ++b) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      cv.wait(lock, [&] { return done[b] != 0; });
    }
    report(b);
  }
  for (auto& t : threads) t.join();
}

// The component of the working pixel that a channel type fills; -1 for a type outside 1..7.
int component_of_channel(int16_t channel_type) {
  switch (channel_type) {
    case 1:
    case 5:
      return 1;  // red
    case 2:
    case 6:
      return 2;  // green
    case 3:
    case 7:
      return 3;  // blue
    case 4:
      return 0;  // alpha
    default:
      return -1;
  }
}

float4* pixel_row(const image& im, uint64_t y) { return reinterpret_cast<float4*>(im.row(y)); }

size_t sample_bytes(int32_t depth) { return depth >= 8 ? size_t(depth / 8) : 1; }

// A sample as the working value (ps_sample_value); false at depths other than 8 and 16.
bool sample_to_value(const uint8_t* buffer, size_t index, int32_t depth, float& value) {
  if (depth == 8) {
    value = ps_sample_value(buffer[index], 8);
    return true;
  }
  if (depth == 16) {
    uint16_t s;
    std::memcpy(&s, buffer + index * 2, 2);
    value = ps_sample_value(s, 16);
    return true;
  }
  return false;
}

// Every sample's working value once per process, so a channel is read by table rather than
// by a division per sample.
const std::vector<float>& sample_values(int32_t depth) {
  const auto make = [](size_t n, int32_t d) {
    std::vector<float> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = ps_sample_value(uint32_t(i), d);
    return t;
  };
  static const std::vector<float> eight = make(256, 8);
  static const std::vector<float> sixteen = make(65536, 16);
  return depth == 16 ? sixteen : eight;
}

// One channel of w x h samples into member `which` (0 alpha .. 3 blue) of the image's pixels.
void channel_to_image(const uint8_t* buffer, int32_t depth, int which, const image& im, int64_t w, int64_t h) {
  const float* value = sample_values(depth).data();
  for (int64_t y = 0; y < h; ++y) {
    float* lane = reinterpret_cast<float*>(im.row(uint64_t(y))) + which;
    if (depth == 8) {
      const uint8_t* in = buffer + size_t(y * w);
      for (int64_t x = 0; x < w; ++x) lane[4 * x] = value[in[x]];
    } else {
      const uint8_t* in = buffer + size_t(y * w) * 2;
      for (int64_t x = 0; x < w; ++x) {
        uint16_t s;
        std::memcpy(&s, in + 2 * x, 2);
        lane[4 * x] = value[s];
      }
    }
  }
}

// The working values of member `which` of the image's pixels as one channel's samples
// (ps_value_sample).
void image_to_channel(const image& im, int which, int32_t depth, uint8_t* buffer, int64_t w, int64_t h) {
  for (int64_t y = 0; y < h; ++y) {
    const float* lane = reinterpret_cast<const float*>(im.row(uint64_t(y))) + which;
    if (depth == 8) {
      uint8_t* out = buffer + size_t(y * w);
      for (int64_t x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(ps_value_sample(lane[4 * x], 8));
    } else {
      uint8_t* out = buffer + size_t(y * w) * 2;
      for (int64_t x = 0; x < w; ++x) {
        const uint16_t code = ps_value_sample(lane[4 * x], 16);
        std::memcpy(out + 2 * x, &code, 2);
      }
    }
  }
}

// Whether the host can read the channel. An unreadable channel would be written back as
// black, so a run that meets one fails instead.
bool channel_readable(const ps::channel_ports_suite& ports, const ps::read_channel_desc& ch) {
  uint8_t can = 0;
  return ports.can_read && ports.can_read(ch.port, &can) == 0 && can;
}

}  // namespace

std::shared_ptr<image> ps_make_image(uint64_t width, uint64_t height, int32_t pixel_type) {
  const uint64_t bpp = bytes_per_pixel(pixel_type);
  if (bpp == 0) return {};
  auto im = std::make_shared<image>();
  const uint64_t bytes = width * height * bpp;
  if (bytes) {
    im->data = new (std::nothrow) uint8_t[size_t(bytes)]();
    if (!im->data) return {};
    im->owns_data = true;
  }
  im->width = width;
  im->height = height;
  im->row_bytes = width * bpp;
  im->pixel_type = pixel_type;
  im->bottom_up = 0;
  return im;
}

// --- pixel transfer -----------------------------------------------------------------------

bool ps_host_interface::read_input(plugin_globals& g, bool preview) {
  const ps::read_image_document_desc* doc = g.document;
  if (!doc || !doc->target_composite_channels || !g.channel_ports) return false;
  const ps::channel_ports_suite& ports = *g.channel_ports;
  const ps::rect32 bounds = doc->target_composite_channels->bounds;
  const int64_t W = int64_t(bounds.right) - bounds.left, H = int64_t(bounds.bottom) - bounds.top;
  if (W <= 0 || H <= 0) return false;

  int64_t w = W, h = H;
  bool reduced = false;
  if (preview) {
    const auto side = int64_t(preview_side);
    if (H < W && W > side) {
      w = side;
      h = int64_t(double(H) / double(W) * double(side));
      reduced = true;
    } else if (H >= W && H > side) {
      h = side;
      w = int64_t(double(W) / double(H) * double(side));
      reduced = true;
    }
    if (w < 1) w = 1;
    if (h < 1) h = 1;
  }

  if (!preview) return read_full(g, w, h);
  full_.active = false;

  const int32_t depth = doc->depth;
  const size_t bytes = sample_bytes(depth);
  // Without a selection every weight is 1: no mask image is made, and the pass blends by 1.
  const bool selected = doc->selection != nullptr;
  auto input = ps_make_image(uint64_t(w), uint64_t(h), argb32f);
  auto output = ps_make_image(uint64_t(w), uint64_t(h), argb32f);
  auto mask = selected ? ps_make_image(uint64_t(w), uint64_t(h), argb32f) : nullptr;
  if (!input || !output || (selected && !mask)) {
    ps_set_result(g, ps::err::memory_full);
    return false;
  }
  input_ = input;
  output_ = output;
  mask_ = mask;

  // Selection weights, read scaled straight to the working size.
  std::vector<float> weights(selected ? size_t(w * h) : 0, 1.0f);
  if (const ps::read_channel_desc* sel = doc->selection) {
    const int32_t sdepth = sel->depth;
    std::vector<uint8_t> buffer(size_t(w * h) * sample_bytes(sdepth));
    ps::rect32 area{0, 0, int32_t(h), int32_t(w)};
    const ps::ps_scaling scaling{bounds, area};
    const ps::pixel_memory_desc memory{buffer.data(), int32_t(sdepth * w), sdepth, 0, sdepth};
    if (!ports.read_scaled_pixels || ports.read_scaled_pixels(sel->port, &area, &scaling, &memory) != 0) {
      ps_set_result(g, ps::err::host_insufficient);
      return false;
    }
    // A 16-bit sample 0 reads as a little below 0: held at 0, so an unselected pixel is not
    // pushed the other way from its grading (which moved 8-bit samples by a level).
    for (size_t i = 0; i < weights.size(); ++i) {
      sample_to_value(buffer.data(), i, sdepth, weights[i]);
      weights[i] = std::clamp(weights[i], 0.0f, 1.0f);
    }
  }
  for (int64_t y = 0; y < h; ++y) {
    float4* in = pixel_row(*input_, uint64_t(y));
    if (!selected) {
      for (int64_t x = 0; x < w; ++x) in[x].a = 1.0f;
      continue;
    }
    float4* m = pixel_row(*mask_, uint64_t(y));
    for (int64_t x = 0; x < w; ++x) {
      const float s = weights[size_t(y * w + x)];
      m[x] = {s, s, s, s};
      in[x].a = s;
    }
  }

  std::vector<uint8_t> buffer(size_t(w * h) * bytes);
  std::vector<uint8_t> wide;
  if (reduced) wide.resize(size_t(4 * w * h) * bytes);
  for (const ps::read_channel_desc* ch = doc->target_composite_channels; ch; ch = ch->next) {
    if (ps_result(g) != 0) return false;
    if (!channel_readable(ports, *ch)) {
      ps_set_result(g, ps::err::host_insufficient);
      return false;
    }
    if (reduced) {
      ps::rect32 area{0, 0, int32_t(2 * h), int32_t(2 * w)};
      const ps::ps_scaling scaling{bounds, area};
      const ps::pixel_memory_desc memory{wide.data(), int32_t(2 * w * depth), depth, 0, depth};
      if (!ports.read_scaled_pixels || ports.read_scaled_pixels(ch->port, &area, &scaling, &memory) != 0) {
        ps_set_result(g, ps::err::host_insufficient);
        return false;
      }
      for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
          const size_t a = size_t(2 * y * 2 * w + 2 * x), b = a + size_t(2 * w);
          const size_t out = size_t(y * w + x);
          if (bytes == 1) {
            buffer[out] = uint8_t((uint32_t(wide[a]) + wide[a + 1] + wide[b] + wide[b + 1]) >> 2);
          } else if (bytes == 2) {
            uint16_t s[4];
            std::memcpy(&s[0], &wide[a * 2], 2);
            std::memcpy(&s[1], &wide[(a + 1) * 2], 2);
            std::memcpy(&s[2], &wide[b * 2], 2);
            std::memcpy(&s[3], &wide[(b + 1) * 2], 2);
            const auto mean = uint16_t((uint32_t(s[0]) + s[1] + s[2] + s[3]) >> 2);
            std::memcpy(&buffer[out * 2], &mean, 2);
          }
        }
    } else {
      ps::rect32 area = bounds;
      const ps::pixel_memory_desc memory{buffer.data(), int32_t(w * depth), depth, 0, depth};
      if (!ports.read_pixels_from_level || ports.read_pixels_from_level(ch->port, 0, &area, &memory) != 0) {
        ps_set_result(g, ps::err::host_insufficient);
        return false;
      }
    }
    const int which = component_of_channel(ch->channel_type);
    if (which < 0) {
      ps_set_result(g, ps::err::bad_channel);
      return false;
    }
    if (depth == 8 || depth == 16) channel_to_image(buffer.data(), depth, which, *input_, w, h);
  }
  return true;
}

void ps_host_interface::render(plugin_globals& g, bool preview) {
  if (change_counter_ <= 0) return;
  change_counter_ = 0;
  const std::shared_ptr<icomponent_v1> c = lock_component();
  if (!c || (!full_.active && (!input_ || !output_))) return;
  const std::shared_ptr<iview_v1> view = c->get_view();
  const bool open = view && view->is_open();
  if (full_.active) {
    if (!open) return render_full(*c, g, preview);
    if (!make_images_from_samples(g)) return;
  }

  notify(host_event(event_render_setup, invalid_id, open ? std::shared_ptr<void>(input_) : nullptr));
  // Bypassed, every pixel is its source: the lattice's identity would still move the 16-bit
  // samples that read just below 0.
  const bool bypassed = c->is_bypassed();
  // The engine's component grades whole rows through its lattice; another component pixel
  // by pixel.
  const lut_grid* lattice = find_lattice(*c);
  static constexpr row_formats working{};  // float4 in and out, unclamped: transform_color's lookup
  const auto total = int32_t(input_->height / 8);
  int32_t progress = 0;
  // Weights of a row without a selection: all 1.
  static constexpr float4 whole{1.0f, 1.0f, 1.0f, 1.0f};
  const auto grade = [&](uint64_t y0, uint64_t y1, unsigned) {
    for (uint64_t y = y0; y < y1; ++y) {
      const float4* in = pixel_row(*input_, y);
      const float4* m = mask_ ? pixel_row(*mask_, y) : nullptr;
      float4* out = pixel_row(*output_, y);
      if (bypassed) std::memcpy(out, in, size_t(input_->width) * sizeof(float4));
      if (lattice && !bypassed) {
        grade_row(*lattice, in, out, size_t(input_->width), working);
        // out = (graded - in) * weight + in, lane by lane as below.
        float* o = &out[0].a;
        const float* i = &in[0].a;
        const size_t lanes = size_t(input_->width) * 4;
        if (m) {
          const float* k = &m[0].a;
          for (size_t j = 0; j < lanes; ++j) o[j] = (o[j] - i[j]) * k[j] + i[j];
        } else {
          for (size_t j = 0; j < lanes; ++j) o[j] = (o[j] - i[j]) * 1.0f + i[j];
        }
      }
      for (uint64_t x = 0; x < input_->width && !bypassed && !lattice; ++x) {
        const float4& k = m ? m[x] : whole;
        float4 graded;
        c->transform_color(int32_t(x), int32_t(y), in[x], graded);
        out[x] = {(graded.a - in[x].a) * k.a + in[x].a, (graded.r - in[x].r) * k.r + in[x].r,
                  (graded.g - in[x].g) * k.g + in[x].g, (graded.b - in[x].b) * k.b + in[x].b};
      }
    }
  };
  // Another component's transform_color need not be safe on several threads.
  const unsigned workers = lattice || bypassed ? workers_for(input_->width, input_->height) : 0;
  grade_bands(input_->height, workers, grade, [&](uint64_t) {
    if (!preview && g.filter && g.filter->progress) g.filter->progress(progress++, total);
  });
  notify(host_event(event_render, invalid_id, open ? std::shared_ptr<void>(input_) : nullptr,
                    open ? std::shared_ptr<void>(output_) : nullptr));
  notify(host_event(event_render_setdown, invalid_id));
}

// --- full-size runs ------------------------------------------------------------------------
//
// A full-size read keeps the channels' samples as the host handed them, and the pass grades
// them row by row straight into the samples that write_output hands back: no image of the
// document's size is made, and the memory is kept for the next run.

bool ps_host_interface::kept_buffer::fit(size_t n) {
  if (n <= size && bytes) return true;
  bytes.reset(new (std::nothrow) uint8_t[n ? n : 1]);
  size = bytes ? n : 0;
  return bytes != nullptr;
}

bool ps_host_interface::read_full(plugin_globals& g, int64_t w, int64_t h) {
  const ps::read_image_document_desc* doc = g.document;
  const ps::channel_ports_suite& ports = *g.channel_ports;
  const ps::rect32 bounds = doc->target_composite_channels->bounds;
  const int32_t depth = doc->depth;
  const size_t bytes = sample_bytes(depth), n = size_t(w * h);
  const ps::read_channel_desc* sel = doc->selection;

  size_t count = 0;
  std::array<bool, 4> written{};
  for (const ps::read_channel_desc* ch = doc->target_composite_channels; ch; ch = ch->next, ++count)
    if (const int which = component_of_channel(ch->channel_type); which >= 0) written[size_t(which)] = true;
  if (channels_.size() < count) channels_.resize(count);
  bool fits = true;
  for (size_t i = 0; i < count; ++i) fits = channels_[i].fit(n * bytes) && fits;
  if (depth == 8 || depth == 16)
    for (size_t k = 0; k < written.size(); ++k)
      if (written[k]) fits = graded_[k].fit(n * bytes) && fits;
  if (sel) fits = selection_.fit(n * sample_bytes(sel->depth)) && fits;
  if (!fits) {
    full_ = {};  // a buffer that did not fit is gone
    ps_set_result(g, ps::err::memory_full);
    return false;
  }
  run_members_.resize(8 * full_run_pixels);
  row_weights_.resize(size_t(w));
  input_.reset();
  output_.reset();
  mask_.reset();
  full_ = {};
  full_.active = true;
  full_.width = w;
  full_.height = h;
  full_.depth = depth;
  full_.selected = sel != nullptr;
  full_.lane_written = written;

  // Selection weights, read scaled straight to the working size.
  if (sel) {
    const int32_t sdepth = sel->depth;
    ps::rect32 area{0, 0, int32_t(h), int32_t(w)};
    const ps::ps_scaling scaling{bounds, area};
    const ps::pixel_memory_desc memory{selection_.data(), int32_t(sdepth * w), sdepth, 0, sdepth};
    if (!ports.read_scaled_pixels || ports.read_scaled_pixels(sel->port, &area, &scaling, &memory) != 0) {
      ps_set_result(g, ps::err::host_insufficient);
      return false;
    }
    full_.weights_read = true;
    full_.selection_depth = sdepth;
  }
  full_.lanes[0] = sel ? lane_kind::weights : lane_kind::one;

  size_t index = 0;
  for (const ps::read_channel_desc* ch = doc->target_composite_channels; ch; ch = ch->next, ++index) {
    if (ps_result(g) != 0) return false;
    if (!channel_readable(ports, *ch)) {
      ps_set_result(g, ps::err::host_insufficient);
      return false;
    }
    ps::rect32 area = bounds;
    const ps::pixel_memory_desc memory{channels_[index].data(), int32_t(w * depth), depth, 0, depth};
    if (!ports.read_pixels_from_level || ports.read_pixels_from_level(ch->port, 0, &area, &memory) != 0) {
      ps_set_result(g, ps::err::host_insufficient);
      return false;
    }
    const int which = component_of_channel(ch->channel_type);
    if (which < 0) {
      ps_set_result(g, ps::err::bad_channel);
      return false;
    }
    // A later channel of the same member replaces an earlier one; other depths stay 0.
    if (depth == 8 || depth == 16) {
      full_.lanes[size_t(which)] = lane_kind::channel;
      full_.lane_channel[size_t(which)] = index;
    }
  }
  return true;
}

const float* ps_host_interface::full_weights_row(uint64_t y, float* weights) const {
  if (!full_.selected) return nullptr;
  const size_t w = size_t(full_.width);
  if (!full_.weights_read) {
    // The selection could not be read: every weight stays 0.
    std::fill(weights, weights + w, 0.0f);
  } else {
    const int32_t sdepth = full_.selection_depth;
    ps_weights_row(selection_.data() + size_t(y) * w * sample_bytes(sdepth), sdepth, w, weights);
  }
  return weights;
}

void ps_host_interface::full_lane_sources(uint64_t y, size_t x, const float* weights, ps_lane_sources& lanes) const {
  const size_t offset = (size_t(y) * size_t(full_.width) + x) * sample_bytes(full_.depth);
  for (size_t k = 0; k < 4; ++k) {
    ps_lane_source& l = lanes[k];
    switch (full_.lanes[k]) {
      case lane_kind::zero:
        l = {ps_lane_source::constant, 0.0f};
        break;
      case lane_kind::one:
        l = {ps_lane_source::constant, 1.0f};
        break;
      case lane_kind::weights:
        l.kind = ps_lane_source::weight_row;
        l.weights = weights + x;
        break;
      case lane_kind::channel:
        l.kind = ps_lane_source::sample_row;
        l.depth = full_.depth;
        l.samples = channels_[full_.lane_channel[k]].data() + offset;
        break;
    }
  }
}

bool ps_host_interface::make_images_from_samples(plugin_globals& g) {
  const auto w = uint64_t(full_.width), h = uint64_t(full_.height);
  auto input = ps_make_image(w, h, argb32f);
  auto output = ps_make_image(w, h, argb32f);
  auto mask = full_.selected ? ps_make_image(w, h, argb32f) : nullptr;
  if (!input || !output || (full_.selected && !mask)) {
    ps_set_result(g, ps::err::memory_full);
    return false;
  }
  for (uint64_t y = 0; y < h; ++y) {
    const float* weights = full_weights_row(y, row_weights_.data());
    ps_lane_sources lanes;
    full_lane_sources(y, 0, weights, lanes);
    ps_gather_row(lanes, size_t(w), pixel_row(*input, y));
    if (!mask) continue;
    float4* m = pixel_row(*mask, y);
    for (uint64_t x = 0; x < w; ++x) m[x] = {weights[x], weights[x], weights[x], weights[x]};
  }
  input_ = input;
  output_ = output;
  mask_ = mask;
  full_.active = false;
  return true;
}

void ps_host_interface::render_full(icomponent_v1& c, plugin_globals& g, bool preview) {
  notify(host_event(event_render_setup, invalid_id));
  // Bypassed, every pixel is its source: the lattice's identity would still move the 16-bit
  // samples that read just below 0.
  const bool bypassed = c.is_bypassed();
  const lut_grid* lattice = find_lattice(c);
  const size_t w = size_t(full_.width), bytes = sample_bytes(full_.depth), row_bytes = w * bytes;
  const bool storable = full_.depth == 8 || full_.depth == 16;
  const auto height = uint64_t(full_.height);
  const auto total = int32_t(height / 8);
  int32_t progress = 0;
  // Each thread's room: a run's member rows (alpha, red, green, blue as read, then as graded)
  // and a row of weights. The first is the pass's own, kept from the read; the others are
  // made for the pass, and without memory for them the calling thread grades alone.
  unsigned workers = lattice || bypassed ? workers_for(w, height) : 0;
  std::vector<std::vector<float>> more_members, more_weights;
  try {
    for (unsigned i = 1; i < workers; ++i) {
      more_members.emplace_back(run_members_.size());
      more_weights.emplace_back(row_weights_.size());
    }
  } catch (const std::bad_alloc&) {
    workers = 0;
  }
  const auto grade = [&](uint64_t y0, uint64_t y1, unsigned worker) {
    float* const m = worker ? more_members[worker - 1].data() : run_members_.data();
    float* const weights_row = worker ? more_weights[worker - 1].data() : row_weights_.data();
    const auto row = [&](int k) { return m + size_t(k) * full_run_pixels; };
    float* const in[4] = {row(0), row(1), row(2), row(3)};
    const float* const values[4] = {in[0], in[1], in[2], in[3]};
    float* const graded[4] = {row(4), row(5), row(6), row(7)};
    // The lattice keeps each pixel's alpha, so its graded alpha is the read one.
    const float* const graded_values[4] = {lattice ? in[0] : graded[0], graded[1], graded[2], graded[3]};
    for (uint64_t y = y0; y < y1; ++y) {
      const float* weights = full_weights_row(y, weights_row);
      for (size_t x0 = 0; x0 < w; x0 += full_run_pixels) {
        const size_t n = std::min(full_run_pixels, w - x0);
        ps_lane_sources lanes;
        full_lane_sources(y, x0, weights, lanes);
        uint8_t* planes[4] = {};
        for (size_t k = 0; k < 4; ++k)
          if (storable && full_.lane_written[k]) planes[k] = graded_[k].data() + size_t(y) * row_bytes + x0 * bytes;
        const float* run_weights = weights ? weights + x0 : nullptr;
        ps_gather_members(lanes, n, in);
        if (bypassed) {
          ps_blend_store_row(values, nullptr, nullptr, n, full_.depth, planes);
          continue;
        }
        if (lattice) {
          const float* const rgb[3] = {in[1], in[2], in[3]};
          float* const out[3] = {graded[1], graded[2], graded[3]};
          grade_planes(*lattice, rgb, out, n);
        } else {
          for (size_t x = 0; x < n; ++x) {
            float4 r;
            c.transform_color(int32_t(x0 + x), int32_t(y), {in[0][x], in[1][x], in[2][x], in[3][x]}, r);
            graded[0][x] = r.a, graded[1][x] = r.r, graded[2][x] = r.g, graded[3][x] = r.b;
          }
        }
        ps_blend_store_row(values, graded_values, run_weights, n, full_.depth, planes);
      }
    }
  };
  grade_bands(height, workers, grade, [&](uint64_t) {
    if (!preview && g.filter && g.filter->progress) g.filter->progress(progress++, total);
  });
  full_.rendered = true;
  notify(host_event(event_render, invalid_id, nullptr, nullptr));
  notify(host_event(event_render_setdown, invalid_id));
}

bool ps_host_interface::write_output(plugin_globals& g) {
  const ps::read_image_document_desc* doc = g.document;
  if (!doc || !doc->target_composite_channels || !g.channel_ports) return false;
  const ps::channel_ports_suite& ports = *g.channel_ports;
  const ps::rect32 bounds = doc->target_composite_channels->bounds;
  const int64_t W = int64_t(bounds.right) - bounds.left, H = int64_t(bounds.bottom) - bounds.top;
  const int32_t depth = doc->depth;
  // Only a full-size grading of an 8- or 16-bit document may reach the document.
  const bool samples = full_.active;
  const bool full_size = samples ? full_.width == W && full_.height == H && full_.depth == depth
                                 : output_ && int64_t(output_->width) == W && int64_t(output_->height) == H;
  if (!full_size || (depth != 8 && depth != 16)) {
    ps_set_result(g, ps::err::host_insufficient);
    return false;
  }
  const size_t plane_bytes = size_t(W * H) * sample_bytes(depth);
  if (samples && !full_.rendered) {
    // Nothing graded since the read: the pass's fresh output would have been all black.
    for (size_t k = 0; k < graded_.size(); ++k)
      if (full_.lane_written[k]) std::memset(graded_[k].data(), 0, plane_bytes);
    full_.rendered = true;
  }
  // Every target channel is checked before any is written: a channel refused after others
  // were written would leave the document partly graded.
  for (const ps::read_channel_desc* ch = doc->target_composite_channels; ch; ch = ch->next) {
    uint8_t can = 0;
    if (!ports.can_write || ports.can_write(ch->port, &can) != 0 || !can || !ports.write_pixels_to_base_level) {
      ps_set_result(g, ps::err::host_insufficient);
      return false;
    }
    const int which = component_of_channel(ch->channel_type);
    if (which < 0) {
      ps_set_result(g, ps::err::bad_channel);
      return false;
    }
    if (samples && !full_.lane_written[size_t(which)]) {
      ps_set_result(g, ps::err::host_insufficient);
      return false;
    }
  }
  std::vector<uint8_t> buffer(samples ? 0 : plane_bytes);
  for (const ps::read_channel_desc* ch = doc->target_composite_channels; ch && ps_result(g) == 0; ch = ch->next) {
    const int which = component_of_channel(ch->channel_type);
    uint8_t* data = buffer.data();
    if (samples)
      data = graded_[size_t(which)].data();
    else
      image_to_channel(*output_, which, depth, data, W, H);
    ps::rect32 area = bounds;
    const ps::pixel_memory_desc memory{data, int32_t(W * depth), depth, 0, depth};
    if (ports.write_pixels_to_base_level(ch->port, &area, &memory) != 0) {
      ps_set_result(g, ps::err::host_insufficient);
      return false;
    }
  }
  return ps_result(g) == 0;
}

}  // namespace lx1
