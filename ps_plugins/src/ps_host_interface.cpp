// The Photoshop host object: host answers and colour services.
#include "ps_host_interface.h"

#include <vector>

#include "lx1/utils.h"

namespace lx1 {
namespace {

// Only valid for argb32f images, whose pixels are four floats; convert_image_colors checks the
// pixel type before it comes here.
float4* pixel_row(const image& im, uint64_t y) { return reinterpret_cast<float4*>(im.row(y)); }

uint8_t to_byte(float v) { return static_cast<uint8_t>(ps_value_sample(v, 8)); }

// The ColorSpace suite for the length of one call.
class color_space_lease {
 public:
  // Both pointers are set together, and only after the host reports success with a non-null suite.
  // The destructor can therefore test suite_ alone and release exactly what was acquired.
  color_space_lease() {
    const ps::sp_basic_suite* sp = ps_sp_basic();
    const void* s = nullptr;
    if (sp && sp->acquire_suite &&
        sp->acquire_suite(ps::color_space_suite_name, ps::color_space_suite_version, &s) == 0 && s) {
      sp_ = sp;
      suite_ = static_cast<const ps::color_space_suite*>(s);
    }
  }
  ~color_space_lease() {
    if (suite_) sp_->release_suite(ps::color_space_suite_name, ps::color_space_suite_version);
  }
  // A copy would release the same acquisition a second time.
  color_space_lease(const color_space_lease&) = delete;
  color_space_lease& operator=(const color_space_lease&) = delete;
  // Null also when the suite was acquired but has no conversion function; the destructor still
  // releases it in that case.
  const ps::color_space_suite* get() const { return suite_ && suite_->convert_to_monitor_rgb ? suite_ : nullptr; }

 private:
  const ps::sp_basic_suite* sp_ = nullptr;
  const ps::color_space_suite* suite_ = nullptr;
};

// Colour space of a document's image mode (-1: none).
int16_t space_of_mode(int32_t mode) {
  // Indexed by image mode: mode 3 gives space 0, mode 9 gives space 3. Modes below 0 or above 17
  // give -1, as do the gaps in the table.
  static constexpr int16_t table[] = {-1, 4, -1, 0, 2, 5, 1, -1, 4, 3, 4, 0, 3, 2, -1, 4, 0, 4};
  return mode >= 0 && mode < int32_t(std::size(table)) ? table[mode] : -1;
}

}  // namespace

// --- host answers -----------------------------------------------------------------------

ps_host_interface::~ps_host_interface() {
  input_.reset();
  output_.reset();
  mask_.reset();
}

bool ps_host_interface::query_interface(const std::string& name, void** out) {
  if (!out) return false;
  // Names are compared by their hash against the process-wide interface id; a mismatch leaves null
  // in *out.
  if (fnv1a_id(name) == ps_host_interface_id()) {
    *out = this;
    return true;
  }
  *out = nullptr;
  return false;
}

// Linux stand-in for the thread locale: the user's locale decides German or English.
int32_t ps_host_interface::get_language() { return locale_language() == 1 ? 1 : chost_v1::get_language(); }

bool ps_host_interface::get_parent_window(native_window* out) {
  if (!out) return false;
  *out = nullptr;
  plugin_globals* g = ps_current_globals();
  if (!g || !g->filter || !g->filter->platform) return false;
  *out = reinterpret_cast<native_window>(g->filter->platform->window);
  return true;
}

bool ps_host_interface::request_redraw() {
  ++change_counter_;
  return chost_v1::request_redraw();
}

// The event type is read before the event is moved into the base class, so the forwarding has to
// stay last.
void ps_host_interface::notify(host_event event) {
  switch (event.event_type) {
    case event_parameter_changed_by_host:
    case event_parameter_changed:
      ++change_counter_;
      break;
    case event_revert:
      cancel_flag_ = true;
      break;
    default:
      break;
  }
  chost_v1::notify(std::move(event));
}

// Reading consumes the flag: after one event_revert the first call returns true and later ones
// false until the next revert.
bool ps_host_interface::take_cancel_flag() {
  const bool was = cancel_flag_;
  cancel_flag_ = false;
  return was;
}

// --- colour services ----------------------------------------------------------------------

bool ps_host_interface::lookup_color(float4& c) {
  // An inverse lookup: converts a coarse grid of colours to monitor RGB, finds the entry nearest
  // to c, and returns the grid colour that produced it. The grid is rebuilt on each call. Alpha in
  // c is left alone.
  color_space_lease lease;
  const ps::color_space_suite* suite = lease.get();
  if (!suite) return false;
  size_t i = 0;
  // Steps of 15 from 0 to 255 give 18 values per channel. Blue runs fastest, so i is r/15 * 324 +
  // g/15 * 18 + b/15; the decoding at the end depends on this order.
  for (int r = 0; r <= 255; r += 15)
    for (int g = 0; g <= 255; g += 15)
      for (int b = 0; b <= 255; b += 15, ++i) {
        const uint8_t in[4] = {0, uint8_t(r), uint8_t(g), uint8_t(b)};
        uint8_t out[4] = {};
        // Cleared first, so a failed conversion leaves zeros instead of a colour from an earlier
        // call.
        colour_grid_[i] = {};
        if (suite->convert_to_monitor_rgb(int16_t(colour_space_), in, out, 1) == 0)
          colour_grid_[i] = {0.0f, out[1] / 255.0f, out[2] / 255.0f, out[3] / 255.0f};
      }
  size_t best = 0;
  float best_distance = 0.0f;
  for (i = 0; i < colour_grid_.size(); ++i) {
    const float dr = colour_grid_[i].r - c.r, dg = colour_grid_[i].g - c.g, db = colour_grid_[i].b - c.b;
    // The squared distance ranks the entries just as the distance would; the strict comparison
    // below keeps the first of equal matches.
    const float d = dr * dr + dg * dg + db * db;
    if (i == 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  // Integer division undoes the grid order. For best = 1000: 1000 / 324 = 3 gives red 45, 55 % 18
  // = 1 gives green 15, and 1000 % 18 = 10 gives blue 150, each then divided by 255.
  c.r = float((best / (18 * 18)) * 15) / 255.0f;
  c.g = float((best / 18 % 18) * 15) / 255.0f;
  c.b = float((best % 18) * 15) / 255.0f;
  return true;
}

bool ps_host_interface::convert_image_colors(image& img) {
  color_space_lease lease;
  const ps::color_space_suite* suite = lease.get();
  if (!suite) return false;
  // Nothing to convert counts as success: an empty image or another pixel type is returned
  // unchanged.
  if (img.empty() || img.pixel_type != argb32f) return true;
  plugin_globals* g = ps_current_globals();
  // Without a document the mode defaults to 3, which the table maps to space 0.
  const int32_t mode = g && g->document ? g->document->image_mode : 3;
  const int16_t space = space_of_mode(mode);
  std::vector<uint8_t> in(size_t(img.width) * 4), out(size_t(img.width) * 4);
  for (uint64_t y = 0; y < img.height; ++y) {
    float4* row = pixel_row(img, y);
    for (uint64_t x = 0; x < img.width; ++x) {
      // The suite works on bytes with alpha first, so a converted row comes back with at most 256
      // levels per member.
      in[x * 4 + 0] = to_byte(row[x].a);
      in[x * 4 + 1] = to_byte(row[x].r);
      in[x * 4 + 2] = to_byte(row[x].g);
      in[x * 4 + 3] = to_byte(row[x].b);
    }
    // A row the host refuses keeps its original pixels, and the remaining rows are still
    // converted.
    if (suite->convert_to_monitor_rgb(space, in.data(), out.data(), uint32_t(img.width)) != 0) continue;
    for (uint64_t x = 0; x < img.width; ++x)
      row[x] = {out[x * 4] / 255.0f, out[x * 4 + 1] / 255.0f, out[x * 4 + 2] / 255.0f, out[x * 4 + 3] / 255.0f};
  }
  return true;
}

}  // namespace lx1
