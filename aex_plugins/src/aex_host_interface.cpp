/*
 * Answers a component's questions about its host and gives the editor the host's current frame and
 * colour view. An aex_frame_context fetches the view and the frames when constructed, then
 * registers itself with the host object; the colour methods work only while it is registered.
 * lookup_color also depends on the process-wide grid that global setup makes and fetch_view runs
 * through the view transform. Separately, notify records parameter changes and enabled flags under
 * a mutex, for pop_changed_parameter and enabled_bits to hand out.
 */
#include "aex_host_interface.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "lx1/image.h"
#include "lx1/log.h"
#include "lx1/utils.h"

namespace lx1 {
namespace {

constexpr float inv255 = 1.0f / 255.0f;  // 0x3B808081
// Must equal grid_side in aex_entry.cpp, since lookup_color reads the grid written there.
constexpr int32_t grid_levels = 18;

// The running executable; empty when the system cannot say.
std::string executable_path() {
  // With an error code the call reports failure here and does not throw out of a host object's
  // constructor.
  std::error_code error;
  // Linux stand-in for the module file name of the process.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::string text = path.string();
  if (text.size() > 260) return {};
  return text;
}

}  // namespace

// Takes what follows the last slash or backslash and drops an ".exe" ending in any letter case:
// "C:\Apps\Host.EXE" gives "Host" and "/usr/bin/host" gives "host". A path without a separator
// gives an empty name, which the constructor ignores.
std::string aex_host_name_from_path(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return {};
  std::string name = path.substr(separator + 1);
  // Strictly more than four characters, so a file called just ".exe" keeps its name and does not
  // become empty.
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".exe") name.resize(name.size() - 4);
  }
  return name;
}

aex_host_interface::aex_host_interface(std::weak_ptr<icomponent_v1> component) : chost_v1(std::move(component)) {
  const std::string path = executable_path();
  if (path.empty()) return;
  // No version resource on this system: the version keeps its process-wide value.
  const std::string name = aex_host_name_from_path(path);
  // The null version leaves the stored one unchanged.
  if (!name.empty()) aex_state().set_host_identity(&name, nullptr);
}

int32_t aex_host_interface::get_language() { return locale_language() == 1 ? 1 : 0; }

// Uses the handle that aex_main_window stored; until there is one, the base class answers.
bool aex_host_interface::get_parent_window(native_window* out) {
  void* cached = aex_state().main_window.load();
  if (!out || !cached) return chost_v1::get_parent_window(out);
  *out = cached;
  return true;
}

// True only during a frame context whose view has a colour transform.
bool aex_host_interface::can_convert_colors() {
  aex_frame_context* context = frame_context_.load();
  return context && context->has_transform();
}

// Inverts the view transform by search. The grid holds view colours, so the nearest entry to the
// given colour tells which working-space colour produced it, and that one is returned. Results are
// therefore multiples of 15/255: a best match at (17, 0, 8) gives 255/255, 0 and 120/255.
bool aex_host_interface::lookup_color(float4& colour) {
  aex_frame_context* context = frame_context_.load();
  if (!context || !context->grid_base()) return false;
  const float* pixel = context->grid_base();
  float best = std::numeric_limits<float>::max();
  int32_t best_i = 0, best_j = 0, best_k = 0;
  // The loops must nest as in make_color_grid, because the position of a pixel is the only record
  // of its source colour.
  for (int32_t i = 0; i < grid_levels; ++i)
    for (int32_t j = 0; j < grid_levels; ++j)
      for (int32_t k = 0; k < grid_levels; ++k, pixel += 4) {
        const float dr = colour.r - pixel[1], dg = colour.g - pixel[2], db = colour.b - pixel[3];
        const float d = dr * dr + dg * dg + db * db;
        // Strictly less, so the first of several equally near entries wins.
        if (d < best) {
          best = d;
          best_i = i;
          best_j = j;
          best_k = k;
        }
      }
  colour.r = static_cast<float>(best_i * 15) * inv255;
  colour.g = static_cast<float>(best_j * 15) * inv255;
  colour.b = static_cast<float>(best_k * 15) * inv255;
  return true;
}

// Copies the image into a temporary host world, transforms that in place and copies it back. The
// image is written only after the transform succeeded, so a false result leaves its pixels as they
// were.
bool aex_host_interface::convert_image_colors(image& img) {
  aex_frame_context* context = frame_context_.load();
  if (!context || img.empty()) return false;
  int32_t type = 0;
  uint64_t pixel_bytes = 0;
  switch (img.pixel_type) {
    // Four channels of 1, 2 or 4 bytes; argb15 travels in the host's 16-bit world.
    case argb8: type = AEGP_WorldType_8, pixel_bytes = 4; break;
    case argb15: type = AEGP_WorldType_16, pixel_bytes = 8; break;
    case argb32f: type = AEGP_WorldType_32, pixel_bytes = 16; break;
    default: return false;  // no other layout reaches the view's colours
  }
  // The host takes signed 32-bit sizes, so larger ones are refused before the casts below.
  if (img.width > uint64_t(std::numeric_limits<int32_t>::max()) || img.height > uint64_t(std::numeric_limits<int32_t>::max()))
    return false;
  // Both suites are fetched before the world exists: get throws when a suite is refused, and a
  // world made earlier would then not be disposed of.
  const auto& worlds = context->suites().worlds();
  const auto& colours = context->suites().get<PF_ColorSettingsSuite3>(kPFColorSettingsSuite, kPFColorSettingsSuiteVersion3);
  AEGP_WorldH world = nullptr;
  if (worlds.AEGP_New(0, type, int32_t(img.width), int32_t(img.height), &world) != 0 || !world) return false;
  uint64_t row_bytes = 0;
  uint8_t* base = nullptr;
  PF_Err err = worlds.AEGP_GetRowBytes(world, &row_bytes);
  if (!err) {
    if (type == AEGP_WorldType_8) {
      PF_Pixel* p = nullptr;
      err = worlds.AEGP_GetBaseAddr8(world, &p);
      base = reinterpret_cast<uint8_t*>(p);
    } else if (type == AEGP_WorldType_16) {
      PF_Pixel16* p = nullptr;
      err = worlds.AEGP_GetBaseAddr16(world, &p);
      base = reinterpret_cast<uint8_t*>(p);
    } else {
      float* p = nullptr;
      err = worlds.AEGP_GetBaseAddr32(world, &p);
      base = reinterpret_cast<uint8_t*>(p);
    }
  }
  const uint64_t bytes = img.width * pixel_bytes;
  // Both rows must hold the pixels to be copied; 100 pixels of argb32f need 1600 bytes. Any row
  // padding beyond that is left alone.
  bool ok = !err && base && row_bytes >= bytes && img.row_bytes >= bytes;
  // Counts rows from the top whatever the storage order: in a bottom-up image of height 4, row 0
  // is stored row 3.
  auto image_row = [&img](uint64_t r) { return img.data + (img.bottom_up ? img.height - 1 - r : r) * img.row_bytes; };
  if (ok) {
    for (uint64_t r = 0; r < img.height; ++r) std::memcpy(base + r * row_bytes, image_row(r), bytes);
    ok = colours.PF_TransformWorldFromWorkingToView(context->effect_ref(), context->view(), world, world) == 0;
    if (ok)
      for (uint64_t r = 0; r < img.height; ++r) std::memcpy(image_row(r), base + r * row_bytes, bytes);
  }
  // Reached on success and failure alike, once the world has been made.
  worlds.AEGP_Dispose(world);
  return ok;
}

void aex_host_interface::notify(host_event event) {
  const auto component = lock_component();
  if (component && (event.event_type == event_host_attached || event.event_type == event_parameter_changed ||
                    event.event_type == event_parameter_enabled_changed)) {
    const int32_t count = component->get_parameter_count();
    if (event.event_type == event_host_attached) {
      // A negative count gives an empty list instead of a huge size.
      std::vector<bool> bits(size_t(std::max(count, 0)));
      for (int32_t i = 0; i < count; ++i) {
        const auto p = component->get_parameter(i);
        bits[size_t(i)] = p && p->is_enabled();
      }
      // The flags were collected without the lock, which is held only for the swap.
      std::lock_guard<std::mutex> lock(mutex_);
      enabled_ = std::move(bits);
    } else {
      // Events carry a parameter identifier while the records use indices, so the first parameter
      // with that identifier is looked up; an unknown identifier records nothing.
      for (int32_t i = 0; i < count; ++i) {
        const auto p = component->get_parameter(i);
        if (!p || p->get_id() != event.parameter_id) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        if (event.event_type == event_parameter_changed) {
          changed_.insert(i);
        } else if (size_t(i) < enabled_.size()) {
          enabled_[size_t(i)] = p->is_enabled();
        }
        break;
      }
    }
  }
  // Comes last because the event is moved away here and the code above still reads it.
  chost_v1::notify(std::move(event));
}

// Hands out one pending index per call and removes it. Indices start at 0, so -1 clearly means
// that none is left.
int32_t aex_host_interface::pop_changed_parameter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (changed_.empty()) return -1;
  const int32_t i = *changed_.begin();
  changed_.erase(changed_.begin());
  return i;
}

std::vector<bool> aex_host_interface::enabled_bits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

// Asks the host on each call and remembers the answer. If the host cannot say, the last known
// handle is returned, or null when there has never been one.
native_window aex_main_window(PF_InData* in_data) {
  void* window = aex_state().main_window.load();
  if (in_data && in_data->utils && in_data->utils->get_platform_data &&
      in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_MAIN_WND, &window) == 0)
    aex_state().main_window.store(window);
  return aex_state().main_window.load();
}

aex_frame_context::aex_frame_context(PF_InData* in_data, aex_host_interface* host)
    : in_data_(in_data), suites_(in_data), host_(host) {
  // A suite refused on the way (516) gives back everything fetched before it: the effect
  // handle, frames and worlds.
  try {
    // A destructor does not run for an object whose constructor throws, so the handler below has
    // to call release itself.
    fetch_view();
    fetch_frames();
  } catch (...) {
    release();
    throw;
  }
  // Registered only after both fetches, so the host object never sees a half-filled context.
  if (host_) host_->set_frame_context(this);
}

void aex_frame_context::fetch_view() {
  // This suite is optional: without it there is no effect handle, and the view and the After
  // Effects frames are skipped.
  if (const void* s = suites_.try_get(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1)) {
    const auto& pf = *static_cast<const AEGP_PFInterfaceSuite1*>(s);
    effect_valid_ = pf.AEGP_GetNewEffectForEffect && pf.AEGP_GetNewEffectForEffect(0, in_data_->effect_ref, &effect_) == 0;
  }
  aex_process_state& state = aex_state();
  // The grid worlds exist only in After Effects, so other hosts stop here.
  if (effect_valid_ && effect_ && state.grid[0] && state.grid[1]) {
    const auto& items = suites_.get<AEGP_ItemSuite13>(kAEGPItemSuite, kAEGPItemSuiteVersion13);
    const auto& colours = suites_.get<PF_ColorSettingsSuite3>(kPFColorSettingsSuite, kPFColorSettingsSuiteVersion3);
    AEGP_ItemH item = nullptr;
    // The chain goes from the active item to its most recently used view, then converts the first
    // grid into the second for that view. A failing step leaves has_transform_ and grid_base_ at
    // their initial values.
    if (items.AEGP_GetActiveItem(&item) == 0 && items.AEGP_GetItemMRUView(item, &view_) == 0 && view_ &&
        colours.PF_TransformWorldFromWorkingToView(in_data_->effect_ref, view_, state.grid[0], state.grid[1]) == 0) {
      int32_t has = 0;
      if (colours.PF_GetDoesViewHaveColorSpaceXform(in_data_->effect_ref, view_, &has) == 0) {
        has_transform_ = has != 0;
        float* base = nullptr;
        // This pointer leads into a process-wide world that the context does not own, so release
        // has nothing to free for it.
        if (suites_.worlds().AEGP_GetBaseAddr32(state.grid[1], &base) == 0) grid_base_ = base;
      }
    }
  }
}

// Fetches the effect's input frame and makes an output world to match, by parameter checkout in
// Premiere and by an upstream render in After Effects. A step that fails ends the fetch without an
// error; the worlds not obtained stay empty, and release returns whatever was taken.
void aex_frame_context::fetch_frames() {
  if (in_data_->appl_id == PF_APPL_ID_PREMIERE) {
    if (in_data_->inter.checkout_param &&
        in_data_->inter.checkout_param(in_data_->effect_ref, 0, in_data_->current_time, in_data_->time_step,
                                       in_data_->time_scale, &input_param_) == 0) {
      // Set as soon as the checkout succeeds, so it is checked in again even when no output world
      // can be made.
      input_checked_out_ = true;
      const PF_EffectWorld& in = input_param_.u.ld;
      if (in_data_->utils && in_data_->utils->new_world && in.width > 0 && in.height > 0 &&
          in_data_->utils->new_world(in_data_->effect_ref, in.width, in.height, in.world_flags, &output_world_) == 0)
        output_from_utils_ = true;
      else
        output_world_ = PF_EffectWorld{};
    } else {
      input_param_ = PF_ParamDef{};
    }
    return;
  }
  if (!effect_valid_ || !effect_) return;
  const auto& options = suites_.get<AEGP_LayerRenderOptionsSuite2>(kAEGPLayerRenderOptionsSuite,
                                                                     kAEGPLayerRenderOptionsSuiteVersion2);
  // Two versions of the render suite are in use: 8 renders the frame, while 5 reads its receipt
  // and later checks it in.
  const auto& render8 = suites_.get<AEGP_RenderSuite>(kAEGPRenderSuite, 8);
  const auto& render5 = suites_.get<AEGP_RenderSuite>(kAEGPRenderSuite, 5);
  auto& worlds = suites_.worlds();
  if (options.AEGP_NewFromUpstreamOfEffect(0, effect_, &render_options_) != 0 || !render_options_) return;
  if (render8.AEGP_RenderAndCheckoutLayerFrame(render_options_, nullptr, nullptr, &render_receipt_) != 0) {
    render_receipt_ = nullptr;
    return;
  }
  AEGP_WorldH in_world = nullptr;
  if (render5.AEGP_GetReceiptWorld(render_receipt_, &in_world) != 0 || !in_world) return;
  // The filled structure points at the receipt's own pixels, so the receipt must stay checked out
  // as long as the input is used.
  if (worlds.AEGP_FillOutPFEffectWorld(in_world, &input_param_.u.ld) != 0) {
    input_param_.u.ld = PF_EffectWorld{};
    return;
  }
  int32_t type = 0, width = 0, height = 0;
  if (worlds.AEGP_GetType(in_world, &type) != 0 || worlds.AEGP_GetSize(in_world, &width, &height) != 0) return;
  if (worlds.AEGP_New(0, type, width, height, &output_world_handle_) != 0 || !output_world_handle_) {
    output_world_handle_ = nullptr;
    return;
  }
  // On failure only the description is cleared; the handle stays, so that release still disposes
  // of the world.
  if (worlds.AEGP_FillOutPFEffectWorld(output_world_handle_, &output_world_) != 0) output_world_ = PF_EffectWorld{};
}

// Runs from the destructor and from a failed constructor, so it copes with any part not fetched.
// Each handle or flag is cleared once dealt with, which makes a second call harmless.
void aex_frame_context::release() noexcept {
  // Detached first, so that the host object no longer leads to a context being taken apart.
  if (host_) host_->set_frame_context(nullptr);
  host_ = nullptr;
  try {
    if (effect_) {
      // try_get is used throughout, because get would throw for a refused suite and leave the
      // remaining handles unreturned.
      if (const void* s = suites_.try_get(kAEGPEffectSuite, 1))
        static_cast<const AEGP_EffectSuite*>(s)->AEGP_DisposeEffect(effect_);
      effect_ = nullptr;
    }
    // The flag tells a world made by the host's utility callbacks from one made by the world
    // suite; each goes back the way it came.
    if (output_from_utils_ && in_data_->utils && in_data_->utils->dispose_world)
      in_data_->utils->dispose_world(in_data_->effect_ref, &output_world_);
    output_from_utils_ = false;
    if (input_checked_out_ && in_data_->inter.checkin_param) in_data_->inter.checkin_param(in_data_->effect_ref, &input_param_);
    input_checked_out_ = false;
    if (output_world_handle_) {
      if (const void* s = suites_.try_get(kAEGPWorldSuite, kAEGPWorldSuiteVersion3))
        static_cast<const AEGP_WorldSuite3*>(s)->AEGP_Dispose(output_world_handle_);
      output_world_handle_ = nullptr;
    }
    // The receipt is returned before the options it was rendered from, the reverse of the order in
    // which they were obtained.
    if (render_receipt_) {
      if (const void* s = suites_.try_get(kAEGPRenderSuite, 5))
        static_cast<const AEGP_RenderSuite*>(s)->AEGP_CheckinFrame(render_receipt_);
      render_receipt_ = nullptr;
    }
    if (render_options_) {
      if (const void* s = suites_.try_get(kAEGPLayerRenderOptionsSuite, kAEGPLayerRenderOptionsSuiteVersion2))
        static_cast<const AEGP_LayerRenderOptionsSuite2*>(s)->AEGP_Dispose(render_options_);
      render_options_ = nullptr;
    }
  } catch (...) {
  }
  // Cleared last, because dispose_world and checkin_param above are given the addresses of these
  // structures.
  output_world_ = PF_EffectWorld{};
  input_param_ = PF_ParamDef{};
}

aex_frame_context::~aex_frame_context() { release(); }

}  // namespace lx1
