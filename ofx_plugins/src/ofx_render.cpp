#include "ofx_render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "effect/row_kernel.h"
#include "lx1/log.h"
#include "lx1/utils.h"
#include "ofx_editor.h"
#include "ofx_params.h"
#include "ofx_state.h"

namespace lx1 {
namespace {

const ofx_suites& suites() { return ofx_host_suites(); }

// --- the pixel processor ----------------------------------------------------------------

// Samples as the pass reads and writes them, by the engine's rules (row_kernel.h) for
// sample<B>::format: 8 and 16 bits scaled by 255 and 65535, written rounded half up after
// the clamp; floats as they are. The row kernels use the same formats.
template <int Bits>
struct sample;
template <>
struct sample<8> {
  using type = uint8_t;
  static constexpr pixel_format format{sample_type::u8, channel_order::rgba, 1.0f / 255.0f, 0.0f, 255.0f, 0.5f, 255.0f};
};
template <>
struct sample<16> {
  using type = uint16_t;
  static constexpr pixel_format format{sample_type::u16, channel_order::rgba, 1.0f / 65535.0f, 0.0f, 65535.0f, 0.5f,
                                       65535.0f};
};
template <>
struct sample<32> {
  using type = float;
  static constexpr pixel_format format{sample_type::f32, channel_order::rgba};
};

template <typename S>
inline float read(typename S::type v) {
  return sample_value(v, S::format);
}
template <typename S>
inline typename S::type write(float v) {
  return value_sample<typename S::type>(v, S::format);
}

// Address of (x, y): signed 64-bit arithmetic, so negative row bytes and large images work.
inline unsigned char* pixel_at(const ofx_image_view& img, int x, int y, ptrdiff_t bytes_per_pixel) {
  return img.data + (static_cast<ptrdiff_t>(y) - img.bounds.y1) * img.row_bytes +
         (static_cast<ptrdiff_t>(x) - img.bounds.x1) * bytes_per_pixel;
}

// What every row of one pass needs. With a lattice (the engine's own component) rows go
// through the row kernels; without one (any other component) through transform_color.
struct ofx_pass {
  const ofx_image_view* source;
  const ofx_image_view* output;
  icomponent_v1* component;
  const lut_grid* lattice;
  int x1, x2;  // the columns of the window that exist in the output
};

// A premultiplied source pixel: its colour is divided by alpha before grading and multiplied
// by it again after. Where alpha is 0 there is no colour to grade, and the clamped source
// pixel is kept (transparent stays transparent, nothing glows).
template <typename S, typename D>
void grade_premultiplied(const typename S::type* in, typename D::type* out, int x1, int x2, int y,
                         icomponent_v1& component) {
  for (int x = x1; x < x2; ++x, in += 4, out += 4) {
    const float a = clamp01(read<S>(in[3]));
    const float r = clamp01(read<S>(in[0])), g = clamp01(read<S>(in[1])), b = clamp01(read<S>(in[2]));
    if (!(a > 0.0f)) {
      out[0] = write<D>(r);
      out[1] = write<D>(g);
      out[2] = write<D>(b);
      out[3] = write<D>(a);
      continue;
    }
    const float4 c{a, clamp01(r / a), clamp01(g / a), clamp01(b / a)};
    float4 graded;
    component.transform_color(x, y, c, graded);
    out[0] = write<D>(graded.r * a);
    out[1] = write<D>(graded.g * a);
    out[2] = write<D>(graded.b * a);
    out[3] = write<D>(graded.a);
  }
}

// The same through the lattice: the unpremultiplied colours of a run of pixels gathered as
// float4, graded by the row kernel in one call, multiplied back.
template <typename S, typename D>
void grade_premultiplied_rows(const typename S::type* in, typename D::type* out, int count, const lut_grid& lattice) {
  constexpr int run = 256;
  alignas(32) float4 colours[run];
  static constexpr row_formats as_colours{};
  for (int base = 0; base < count; base += run, in += 4 * run, out += 4 * run) {
    const int n = std::min(run, count - base);
    for (int i = 0; i < n; ++i) {
      const typename S::type* p = in + 4 * i;
      const float a = clamp01(read<S>(p[3]));
      // Alpha 0 keeps its source pixel below; what is graded for it does not matter.
      colours[i] = a > 0.0f ? float4{a, clamp01(clamp01(read<S>(p[0])) / a), clamp01(clamp01(read<S>(p[1])) / a),
                                     clamp01(clamp01(read<S>(p[2])) / a)}
                            : float4{};
    }
    grade_row(lattice, colours, colours, size_t(n), as_colours);
    for (int i = 0; i < n; ++i) {
      const typename S::type* p = in + 4 * i;
      typename D::type* q = out + 4 * i;
      const float a = clamp01(read<S>(p[3]));
      if (!(a > 0.0f)) {
        q[0] = write<D>(clamp01(read<S>(p[0])));
        q[1] = write<D>(clamp01(read<S>(p[1])));
        q[2] = write<D>(clamp01(read<S>(p[2])));
        q[3] = write<D>(a);
        continue;
      }
      q[0] = write<D>(colours[i].r * a);
      q[1] = write<D>(colours[i].g * a);
      q[2] = write<D>(colours[i].b * a);
      q[3] = write<D>(colours[i].a);
    }
  }
}

// Rows [y1, y2) of the pass.
template <int SrcBits, int DstBits>
void grade_rows(const ofx_pass& pass, int y1, int y2) {
  using S = sample<SrcBits>;
  using D = sample<DstBits>;
  constexpr ptrdiff_t src_pp = 4 * static_cast<ptrdiff_t>(sizeof(typename S::type));
  constexpr ptrdiff_t dst_pp = 4 * static_cast<ptrdiff_t>(sizeof(typename D::type));
  // Each channel clamped to 0..1 after reading (NaN to 0), as the per-pixel loop does.
  static constexpr row_formats formats{S::format, D::format, true};
  const ofx_image_view* source = pass.source;
  const ofx_image_view& output = *pass.output;
  icomponent_v1& component = *pass.component;
  const int x1 = pass.x1, x2 = pass.x2;
  for (int y = y1; y < y2; ++y) {
    auto* out_row = reinterpret_cast<typename D::type*>(pixel_at(output, x1, y, dst_pp));
    // The columns of this row that also have a source pixel.
    int sx1 = x1, sx2 = x1;
    if (source && y >= source->bounds.y1 && y < source->bounds.y2) {
      sx1 = std::clamp(source->bounds.x1, x1, x2);
      sx2 = std::clamp(source->bounds.x2, sx1, x2);
    }
    // No source pixel: transparent black, never whatever the output memory held.
    // Column offsets in 64 bits: a row may span more than INT_MAX columns.
    const auto column = [x1](int x) { return 4 * (static_cast<ptrdiff_t>(x) - x1); };
    if (sx1 > x1) std::memset(out_row, 0, static_cast<size_t>((static_cast<ptrdiff_t>(sx1) - x1) * dst_pp));
    if (x2 > sx2)
      std::memset(out_row + column(sx2), 0, static_cast<size_t>((static_cast<ptrdiff_t>(x2) - sx2) * dst_pp));
    if (sx1 >= sx2) continue;
    const auto* in = reinterpret_cast<const typename S::type*>(pixel_at(*source, sx1, y, src_pp));
    auto* out = out_row + column(sx1);
    if (pass.lattice) {
      if (source->premultiplied)
        grade_premultiplied_rows<S, D>(in, out, sx2 - sx1, *pass.lattice);
      else
        grade_row(*pass.lattice, in, out, static_cast<size_t>(sx2 - sx1), formats);
      continue;
    }
    if (source->premultiplied) {
      grade_premultiplied<S, D>(in, out, sx1, sx2, y, component);
      continue;
    }
    for (int x = sx1; x < sx2; ++x, in += 4, out += 4) {
      const float4 c{clamp01(read<S>(in[3])), clamp01(read<S>(in[0])), clamp01(read<S>(in[1])),
                     clamp01(read<S>(in[2]))};
      float4 r;
      component.transform_color(x, y, c, r);
      out[0] = write<D>(r.r);
      out[1] = write<D>(r.g);
      out[2] = write<D>(r.b);
      out[3] = write<D>(r.a);
    }
  }
}

using rows_function = void (*)(const ofx_pass&, int, int);

template <int SrcBits>
rows_function rows_to(int output_bits) {
  switch (output_bits) {
    case 8:
      return grade_rows<SrcBits, 8>;
    case 16:
      return grade_rows<SrcBits, 16>;
    default:
      return grade_rows<SrcBits, 32>;
  }
}

rows_function rows_for(int source_bits, int output_bits) {
  switch (source_bits) {
    case 8:
      return rows_to<8>(output_bits);
    case 16:
      return rows_to<16>(output_bits);
    default:
      return rows_to<32>(output_bits);
  }
}

// A window shared among the host's threads in bands of rows: each thread takes the next
// band until none is left, so a thread that the machine runs slowly holds up no other. Bands
// the host's threads did not take (a refused or partial call) are graded on the render thread.
constexpr unsigned max_threads = 64;
constexpr int band_rows = 8;
// Windows smaller than this are not worth the threads' start.
constexpr int64_t min_pixels_to_split = 64 * 1024;

struct ofx_bands {
  const ofx_pass* pass;
  rows_function rows;
  int y2;
  unsigned count;
  std::atomic<int64_t> next;  // first row of the next band
  void run() {
    for (;;) {
      const int64_t y = next.fetch_add(band_rows);
      if (y >= y2) return;
      rows(*pass, static_cast<int>(y), static_cast<int>(std::min<int64_t>(y + band_rows, y2)));
    }
  }
};

void run_bands(unsigned int index, unsigned int count, void* arg) {
  auto* bands = static_cast<ofx_bands*>(arg);
  // A host that starts more threads than asked leaves the extra ones idle.
  if (index < bands->count && count == bands->count) bands->run();
}

// How many of the host's threads should grade the window: 1 without the suite, on a
// thread the suite spawned (it cannot nest), for small windows, or per-pixel components
// (transform_color of another component need not be safe on several threads).
unsigned thread_count(const ofx_pass& pass, int y1, int y2) {
  const OfxMultiThreadSuiteV1* mt = suites().thread;
  if (!pass.lattice || !mt || !mt->multiThread || !mt->multiThreadNumCPUs) return 1;
  if ((int64_t{y2} - y1) * (int64_t{pass.x2} - pass.x1) < min_pixels_to_split) return 1;
  if (mt->multiThreadIsSpawnedThread && mt->multiThreadIsSpawnedThread()) return 1;
  unsigned int cpus = 1;
  if (mt->multiThreadNumCPUs(&cpus) != kOfxStatOK || cpus < 2) return 1;
  return std::min(cpus, max_threads);
}

void grade_window(const ofx_image_view* source, const ofx_image_view& output, icomponent_v1& component,
                  const OfxRectI& window) {
  // Only pixels that exist in the output can be written.
  const int y1 = std::max(window.y1, output.bounds.y1), y2 = std::min(window.y2, output.bounds.y2);
  const int x1 = std::max(window.x1, output.bounds.x1), x2 = std::min(window.x2, output.bounds.x2);
  if (y1 >= y2 || x1 >= x2) return;
  const lut_grid* lattice = find_lattice(component);
  const ofx_pass pass{source, &output, &component, lattice, x1, x2};
  const rows_function rows = rows_for(source ? source->bits : 32, output.bits);
  const unsigned count = thread_count(pass, y1, y2);
  if (count <= 1) return rows(pass, y1, y2);
  ofx_bands bands{&pass, rows, y2, count, {y1}};
  if (suites().thread->multiThread(run_bands, count, &bands) != kOfxStatOK)
    log("The host's multi-thread suite refused {0} threads; the render thread grades the rest", count);
  bands.run();
}

int depth_bits(const char* depth) {
  if (!depth) return 0;
  if (std::strcmp(depth, kOfxBitDepthByte) == 0) return 8;
  if (std::strcmp(depth, kOfxBitDepthShort) == 0) return 16;
  if (std::strcmp(depth, kOfxBitDepthFloat) == 0) return 32;
  return 0;
}

// A fetched image, released on every path out of the render action.
class held_image {
 public:
  held_image() = default;
  held_image(const held_image&) = delete;
  held_image& operator=(const held_image&) = delete;
  ~held_image() { release(); }
  OfxPropertySetHandle* out() { return &image_; }
  OfxPropertySetHandle get() const { return image_; }
  void release() {
    if (image_) suites().effect->clipReleaseImage(image_);
    image_ = nullptr;
  }

 private:
  OfxPropertySetHandle image_ = nullptr;
};

}  // namespace

ofx_image_check ofx_describe_image(OfxPropertySetHandle image, ofx_image_view& out, ofx_refusal* why) {
  const auto* pr = suites().prop;
  out = {};
  ofx_refusal ignored = ofx_refusal::none;
  ofx_refusal& reason = why ? *why : ignored;
  reason = ofx_refusal::none;
  int b[4] = {0, 0, 0, 0};
  void* data = nullptr;
  if (pr->propGetPointer(image, kOfxImagePropData, 0, &data) != kOfxStatOK || !data) return ofx_image_check::missing;
  if (pr->propGetIntN(image, kOfxImagePropBounds, 4, b) != kOfxStatOK) return ofx_image_check::unusable;
  char* depth = nullptr;
  if (pr->propGetString(image, kOfxImageEffectPropPixelDepth, 0, &depth) != kOfxStatOK) depth = nullptr;
  out.bits = depth_bits(depth);
  if (out.bits == 0) {
    log("Unsupported pixel depth {0}", depth ? depth : "(none)");
    reason = ofx_refusal::depth;
    return ofx_image_check::unusable;
  }
  char* components = nullptr;
  if (pr->propGetString(image, kOfxImageEffectPropComponents, 0, &components) == kOfxStatOK && components &&
      std::strcmp(components, kOfxImageComponentRGBA) != 0) {
    log("Unsupported image components {0}", components);
    reason = ofx_refusal::components;
    return ofx_image_check::unusable;
  }
  out.data = static_cast<unsigned char*>(data);
  out.bounds = {b[0], b[1], b[2], b[3]};
  const ptrdiff_t packed = static_cast<ptrdiff_t>(out.bits / 2) * std::max<ptrdiff_t>(0, ptrdiff_t{b[2]} - b[0]);
  int row_bytes = 0;
  if (pr->propGetInt(image, kOfxImagePropRowBytes, 0, &row_bytes) != kOfxStatOK) {
    out.row_bytes = packed;
  } else {
    out.row_bytes = row_bytes;
    // Rows that overlap cannot be walked without reading past a row's end.
    if (std::abs(out.row_bytes) < packed) {
      log("Image row bytes {0} are less than a row of {1} bytes", row_bytes, packed);
      reason = ofx_refusal::row_bytes;
      return ofx_image_check::unusable;
    }
  }
  // Samples are read and written as their own type: a data pointer or row stride that is not
  // a whole number of samples would misalign every access after it.
  const ptrdiff_t sample_bytes = out.bits / 8;
  if (reinterpret_cast<uintptr_t>(out.data) % static_cast<uintptr_t>(sample_bytes) != 0 ||
      out.row_bytes % sample_bytes != 0) {
    log("Image samples of {0} bytes are not aligned (row bytes {1})", sample_bytes, out.row_bytes);
    reason = ofx_refusal::alignment;
    return ofx_image_check::unusable;
  }
  char* premultiplication = nullptr;
  out.premultiplied =
      pr->propGetString(image, kOfxImageEffectPropPreMultiplication, 0, &premultiplication) == kOfxStatOK &&
      premultiplication && std::strcmp(premultiplication, kOfxImagePreMultiplied) == 0;
  return ofx_image_check::usable;
}

const char* ofx_refusal_text(ofx_refusal why) {
  switch (why) {
    case ofx_refusal::depth:
      return "{en:Velvane cannot grade this image: it grades 8-bit, 16-bit and 32-bit float pixels only, "
             "not half float.}"
             "{de:Velvane kann dieses Bild nicht bearbeiten: Es bearbeitet nur Pixel mit 8 Bit, 16 Bit und "
             "32 Bit Gleitkomma, nicht Half Float.}";
    case ofx_refusal::components:
      return "{en:Velvane cannot grade this image: it needs RGBA pixels, not RGB or Alpha alone.}"
             "{de:Velvane kann dieses Bild nicht bearbeiten: Es braucht RGBA-Pixel, nicht nur RGB oder Alpha.}";
    case ofx_refusal::row_bytes:
      return "{en:Velvane cannot grade this image: the host gave rows that overlap one another.}"
             "{de:Velvane kann dieses Bild nicht bearbeiten: Der Host hat Zeilen übergeben, die sich überlappen.}";
    case ofx_refusal::alignment:
      return "{en:Velvane cannot grade this image: the host gave pixel rows that are not aligned to their samples.}"
             "{de:Velvane kann dieses Bild nicht bearbeiten: Der Host hat Pixelzeilen übergeben, die nicht an "
             "ihren Werten ausgerichtet sind.}";
    case ofx_refusal::none:
      break;
  }
  return "";
}

namespace {

// A refused render would otherwise be a bare failure: the host's message suite tells the user
// why, once per instance and reason (the host renders again and again).
void tell_refusal(OfxImageEffectHandle handle, const ofx_instance& instance, ofx_refusal why) {
  const auto bit = static_cast<uint32_t>(why);
  if (bit == 0 || (instance.data->refusals_told.fetch_or(bit) & bit) != 0) return;
  const OfxMessageSuiteV1* messages = suites().message;
  if (!messages || !messages->message) return;
  const auto host = instance.component->get_host();
  const std::string text = get_utils().localize(host ? host->get_language() : 0, ofx_refusal_text(why));
  messages->message(handle, kOfxMessageError, "", "%s", text.c_str());
}

}  // namespace

void ofx_render_image(const ofx_image_view* source, const ofx_image_view& output,
                      const std::shared_ptr<icomponent_v1>& component, const OfxRectI& window) {
  // In 64 bits: a window from INT_MIN to INT_MAX is wider than an int can say.
  const int64_t w = int64_t{window.x2} - window.x1;
  const int64_t h = int64_t{window.y2} - window.y1;
  if (w <= 0 || h <= 0) throw NoImageEx{};
  // Straight to the component, not through the host object: its change flag belongs to the
  // editor session, whose preview passes read and lower it; a host render leaves it alone.
  log("Notify event_render_setup");
  component->handle_event(host_event(event_render_setup, invalid_id));
  log("OFX Render {0} {1} {2} ", w, h,
      static_cast<uint32_t>(static_cast<uint64_t>(h) * 65536u + static_cast<uint64_t>(w % 32768) * 2u + 1u));
  grade_window(source, output, *component, window);
  log("Notify event_render");
  component->handle_event(host_event(event_render, invalid_id));
  log("Notify event_render_setdown");
  component->handle_event(host_event(event_render_setdown, invalid_id));
}

OfxStatus ofx_render(OfxImageEffectHandle handle, OfxPropertySetHandle in_args) {
  const auto* pr = suites().prop;
  const auto* fx = suites().effect;
  OfxPropertySetHandle props = nullptr;
  void* data = nullptr;
  if (fx->getPropertySet(handle, &props) != kOfxStatOK ||
      pr->propGetPointer(props, kOfxPropInstanceData, 0, &data) != kOfxStatOK)
    data = nullptr;
  const ofx_instance instance = ofx_registry().find(data);
  if (!instance) {
    if (data) log("Component not found! Instance data was {0}", data);
    return kOfxStatFailed;
  }
  const std::shared_ptr<icomponent_v1>& component = instance.component;

  OfxStatus status = kOfxStatOK;
  double time = 0.0;
  if (pr->propGetDouble(in_args, kOfxPropTime, 0, &time) != kOfxStatOK) time = 0.0;
  int rw[4] = {0, 0, 0, 0};
  if (pr->propGetIntN(in_args, kOfxImageEffectPropRenderWindow, 4, rw) != kOfxStatOK) rw[0] = rw[2] = 0;
  const OfxRectI window{rw[0], rw[1], rw[2], rw[3]};

  SetAllParamsToComponent(handle, component, time);

  OfxImageClipHandle output_clip = nullptr, source_clip = nullptr;
  if (fx->clipGetHandle(handle, kOfxImageEffectOutputClipName, &output_clip, nullptr) != kOfxStatOK)
    output_clip = nullptr;
  if (fx->clipGetHandle(handle, kOfxImageEffectSimpleSourceClipName, &source_clip, nullptr) != kOfxStatOK)
    source_clip = nullptr;

  held_image output_image, source_image;
  try {
    if (!output_clip) throw NoImageEx{};
    const OfxStatus got = fx->clipGetImage(output_clip, time, nullptr, output_image.out());
    if (got == kOfxStatErrMemory) return kOfxStatErrMemory;
    if (got != kOfxStatOK || !output_image.get()) throw NoImageEx{};
    ofx_image_view output;
    ofx_refusal refusal = ofx_refusal::none;
    if (ofx_describe_image(output_image.get(), output, &refusal) != ofx_image_check::usable) {
      tell_refusal(handle, instance, refusal);
      throw NoImageEx{};
    }
    // Without a source image at this time the input is transparent black.
    ofx_image_view source;
    bool have_source = false;
    if (source_clip) {
      const OfxStatus s = fx->clipGetImage(source_clip, time, nullptr, source_image.out());
      if (s == kOfxStatErrMemory) return kOfxStatErrMemory;
      if (s == kOfxStatOK && source_image.get()) {
        switch (ofx_describe_image(source_image.get(), source, &refusal)) {
          case ofx_image_check::usable:
            have_source = true;
            break;
          case ofx_image_check::missing:
            break;
          case ofx_image_check::unusable:  // an error, not black
            tell_refusal(handle, instance, refusal);
            throw NoImageEx{};
        }
      } else if (s != kOfxStatFailed) {
        throw NoImageEx{};
      }
    }
    if (instance.data->open_gui_requested.exchange(false)) {
      const std::vector<uint8_t> state_before = component->save_state();
      const ofx_session_values values_before = read_session_values(handle, component, time);
      ofx_run_editor(have_source ? source_image.get() : nullptr, output_image.get(), component);
      // The host may have destroyed the instance while the editor was open: its parameters
      // are then no longer there to write to.
      if (ofx_registry().find(data)) {
        // A session that changed nothing (no display, no view, or nothing edited) writes
        // nothing: the host would mark the project changed for it.
        const bool edited = component->save_state() != state_before;
        // The user may have changed values in the host meanwhile; the frame shows them.
        take_up_host_edits(handle, component, time, values_before);
        write_changed_params(handle, component, time);
        if (edited) write_state_param(handle, component);
      } else {
        log("The instance was destroyed while its editor was open; its values are not written back");
      }
    }
    ofx_render_image(have_source ? &source : nullptr, output, component, window);
  } catch (const NoImageEx&) {
    status = fx->abort(handle) ? kOfxStatOK : kOfxStatFailed;
  } catch (const std::bad_alloc&) {
    log("Exception: out of memory");
    status = kOfxStatErrMemory;
  } catch (const std::exception& e) {
    const char* what = e.what();
    log("Exception: {0}", what && *what ? what : "Unknown exception");
    status = kOfxStatFailed;
  }
  source_image.release();
  output_image.release();
  return status;
}

}  // namespace lx1
