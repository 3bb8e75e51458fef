/*
 * Runs the grading component: it owns the parameters, turns their values into the master lattice
 * and grades colours by looking them up there. Before a frame, the render setup event compares a
 * snapshot of the inputs with the one the master was built from and rebuilds only on a difference.
 * Exporting uses a second lattice with its own snapshot, so it leaves the master alone. Loading a
 * state and coupling share the loading flag and id set, which keep coupled writes off the values
 * the state carries.
 */
#include "effect/velvane.h"

#include <bit>
#include <limits>

#include "effect/looks.h"
#include "effect/parameter_names.h"
#include "effect/row_kernel.h"
#include "lx1/image.h"
#include "lx1/product_view.h"
#include "lx1/state.h"

namespace lx1 {
namespace {

// Hashed at compile time, so query_interface compares numbers instead of strings.
constexpr uint32_t id_lut_exporter = fnv1a_id("lut_exporter");
constexpr uint32_t id_lattice = fnv1a_id(lattice_interface_name);

}  // namespace

velvane::velvane()
    : falloff_(std::make_unique<falloff_table>()),
      pending_boost_skin_tones_(std::numeric_limits<double>::infinity()),
      pending_skin_tone_hue_(std::numeric_limits<double>::infinity()) {
  master_.set_identity();
  // The table has to be filled before warp_grid is given it on the next line.
  fill_falloff_table(*falloff_);
  warp_grid(master_, {}, *falloff_);
  skin_.magenta = load_builtin_lut(builtin_skin_magenta());
  skin_.green = load_builtin_lut(builtin_skin_green());
  skin_.darker = load_builtin_lut(builtin_skin_darker());
  skin_.brighter = load_builtin_lut(builtin_skin_brighter());
}

velvane::~velvane() = default;

bool velvane::query_interface(const std::string& name, void** out) {
  // The pointer leaves as void*, so the caller must cast it back to exactly lut_exporter*. A null
  // out skips both tests and goes to the base class.
  if (out && fnv1a_id(name) == id_lut_exporter) {
    *out = static_cast<lut_exporter*>(this);
    return true;
  }
  // Adapters that grade whole rows read the master lattice straight through the row kernels.
  if (out && fnv1a_id(name) == id_lattice) {
    *out = static_cast<void*>(&master_);
    return true;
  }
  return ccomponent_v1::query_interface(name, out);
}

std::shared_ptr<iview_v1> velvane::create_view() {
  // The view refers to the component weakly, so the component must be owned already.
  const std::weak_ptr<icomponent_v1> self = shared_from_this();
  // The editor library installs the product view; without it the engine has no view.
  const view_maker maker = installed_view_maker();
  view_ = maker ? maker(self) : nullptr;
  return view_;
}

void velvane::create_parameters() {
  const std::weak_ptr<icomponent_v1> self = shared_from_this();
  // One set per component: attaching again keeps the parameters the grading reads.
  if (get_parameter_count() > 0) return;
  // One index picks both the range and the name, so the two tables must list the parameters in the
  // same order.
  const auto continuous = [&](int index) {
    const velvane_range& range = velvane_parameter_ranges[size_t(index)];
    return add_parameter(std::make_shared<cparameter_continuous_v1>(
        self, std::string(velvane_parameter_names[size_t(index)]), range.minimum, range.maximum, 0.0f));
  };
  // The order of the calls below is the order of the tables. Bypass is 0, the global controls are
  // 1 to 4, the zones take six each from 5 to 22, and the sky angle starts the rest at 23.
  // Inserting a parameter in one place only would give every later member the wrong name and
  // range.
  int n = 0;
  bypass_ =
      add_parameter(std::make_shared<velvane_bypass_parameter>(self, std::string(velvane_parameter_names[0]), false));
  ++n;
  master_hue_ = continuous(n++);
  master_chroma_ = continuous(n++);
  global_chroma_ = continuous(n++);
  global_luminance_ = continuous(n++);
  for (size_t z = 0; z < 3; ++z) {
    hue_[z] = continuous(n++);
    chroma_[z] = continuous(n++);
    range_[z] = continuous(n++);
    lightness_[z] = continuous(n++);
    smoothness_[z] = continuous(n++);
    saturation_[z] = continuous(n++);
  }
  sky_angle_ = continuous(n++);
  sky_strength_ = continuous(n++);
  greenery_angle_ = continuous(n++);
  greenery_strength_ = continuous(n++);
  film_angle_ = continuous(n++);
  film_strength_ = continuous(n++);
  skin_angle_ = continuous(n++);
  skin_strength_ = continuous(n++);
  skin_brightness_ = continuous(n++);
  skin_protect_ = continuous(n++);
  shared_looks();
}

void velvane::handle_event(host_event event) {
  switch (event.event_type) {
    case event_host_attached:
      warp_grid(master_, {}, *falloff_);
      // With no snapshot left to match, the next render setup builds the lattice even if the
      // values are unchanged.
      master_inputs_.reset();
      sync_remembered();
      break;
    case event_parameter_changed:
      couple_zone_parameters(event.parameter_id);
      break;
    case event_parameter_changed_by_host:
      // Host values are never coupled, but the next user nudge starts from them.
      for (size_t z = 0; z < 3; ++z) {
        if (chroma_[z] && event.parameter_id == chroma_[z]->get_id())
          remembered_chroma_[z] = chroma_[z]->get_value().value_f();
        if (lightness_[z] && event.parameter_id == lightness_[z]->get_id())
          remembered_lightness_[z] = lightness_[z]->get_value().value_f();
      }
      break;
    case event_render_setup:
      // transform_color only reads the master, so parameter changes reach the picture through this
      // call.
      rebuild_lut();
      break;
    case event_host_released:
      // The parameters are about to leave the list; the engine lets go of them too.
      bypass_.reset();
      master_hue_.reset(), master_chroma_.reset(), global_chroma_.reset(), global_luminance_.reset();
      for (auto* group : {&hue_, &chroma_, &range_, &lightness_, &smoothness_, &saturation_})
        for (auto& p : *group) p.reset();
      for (auto* p : {&sky_angle_, &sky_strength_, &greenery_angle_, &greenery_strength_, &film_angle_, &film_strength_,
                      &skin_angle_, &skin_strength_, &skin_brightness_, &skin_protect_})
        p->reset();
      break;
    case event_render:
      hand_preview_to_view(event);
      break;
    default:
      break;
  }
}

void velvane::hand_preview_to_view(const host_event& event) {
  // Only a preview pass carries the result image (b); a host render carries none.
  const std::shared_ptr<iview_v1> view = get_view();
  // The cast gives null both for a missing view and for one that takes no previews, so the test
  // below also covers view.
  auto* sink = dynamic_cast<ipreview_sink_v1*>(view.get());
  if (!sink || !view->is_open()) return;
  // The lock keeps the image alive during the call. The cast is unchecked: whoever sends the event
  // must put an image in payload_b.
  if (const std::shared_ptr<void> result = event.payload_b.lock())
    sink->set_preview_image(*static_cast<const image*>(result.get()));
}

void velvane::transform_color(int32_t, int32_t, const float4& in, float4& out) { master_.lookup_trilinear(in, out); }

// Snapshot of what the lattice depends on, used to decide whether a build is needed. Without
// parameters it is an empty record.
velvane::lattice_inputs velvane::current_inputs() const {
  lattice_inputs in;
  if (!bypass_) return in;
  in.looks = shared_looks().get();
  size_t n = 0;
  in.values[n++] = bypass_->get_value().value_b() ? 1u : 0u;
  // Under bypass the other values stay out of the snapshot, so moving a slider then causes no
  // rebuild.
  if (in.values[0]) return in;
  const auto put = [&](const std::shared_ptr<iparameter_v1>& p) {
    // Floats are kept as their bits: a NaN matches itself and cannot force a build each frame,
    // while 0 and -0 count as different.
    in.values[n++] = std::bit_cast<uint32_t>(p->get_value().value_f());
  };
  for (const auto* p : {&master_hue_, &master_chroma_, &global_chroma_, &global_luminance_}) put(*p);
  for (size_t z = 0; z < 3; ++z)
    for (const auto* group : {&hue_, &chroma_, &range_, &lightness_, &smoothness_, &saturation_}) put((*group)[z]);
  for (const auto* p : {&sky_angle_, &sky_strength_, &greenery_angle_, &greenery_strength_, &film_angle_,
                        &film_strength_, &skin_angle_, &skin_strength_, &skin_brightness_, &skin_protect_})
    put(*p);
  return in;
}

void velvane::rebuild_lut() {
  lattice_inputs now = current_inputs();
  if (master_inputs_ == now) return;
  build_lattice(master_);
  master_inputs_ = now;
  ++lattice_builds_;
}

bool velvane::get_lut(lut3d* out) {
  if (!out) return false;
  // The current values, also when no frame was rendered since they changed; the master
  // lattice stays the one of the last frame (a frame may still be graded with it).
  const lut_grid* lattice = &master_;
  const lattice_inputs now = current_inputs();
  if (master_inputs_ != now) {
    if (!export_) export_ = std::make_unique<lut_grid>();
    // Repeated exports with unchanged values reuse the lattice built for the first one.
    if (export_inputs_ != now) {
      build_lattice(*export_);
      export_inputs_ = now;
      ++lattice_builds_;
    }
    lattice = export_.get();
  }
  lut3d record(lattice_edge);
  for (size_t i = 0; i < lattice_cells; ++i) record.points[i] = (*lattice)[i];
  *out = std::move(record);
  // The caller's record is assigned only once the copy is complete.
  return true;
}

bool velvane::load_state(const std::vector<uint8_t>& state, bool from_host) {
  const bool was_loading = loading_user_state_;
  std::set<uint32_t> carried;
  if (!from_host) {
    const int64_t count = state_record_count(state);
    // A count of zero or less leaves the set empty.
    for (int64_t i = 0; i < count; ++i) carried.insert(read_state_record(state, size_t(i)).id);
  }
  // The swap installs the new ids and parks the previous ones in carried; the second swap puts
  // them back, so a load started inside another one restores the outer load's ids. A load from the
  // host installs an empty set.
  std::swap(carried, loading_ids_);
  loading_user_state_ = !from_host;
  const bool loaded = ccomponent_v1::load_state(state, from_host);
  loading_user_state_ = was_loading;
  std::swap(carried, loading_ids_);
  // The remembered values must follow the loaded ones, or the next coupling would start from the
  // values before the load.
  if (loaded) sync_remembered();
  return loaded;
}

void velvane::sync_remembered() {
  // The null tests matter because this also runs on attach, when the parameters may not exist.
  for (size_t z = 0; z < 3; ++z) {
    if (chroma_[z]) remembered_chroma_[z] = chroma_[z]->get_value().value_f();
    if (lightness_[z]) remembered_lightness_[z] = lightness_[z]->get_value().value_f();
  }
}

void velvane::set_coupled(const std::shared_ptr<iparameter_v1>& p, float v, bool from_host) {
  if (!p) return;
  // A value that the user's state brings itself wins over a coupled one; parameters the state does
  // not mention are still coupled.
  if (loading_user_state_ && loading_ids_.count(p->get_id())) return;
  // Starting from the current record changes the float and leaves its other fields as they were.
  value_record r = p->get_value();
  r.set_value_f(v);
  p->set_value(r, from_host);
}

// Needs i from 0 to 2 and existing parameters, since the pointers are not tested here.
zone_values velvane::zone(int i) const {
  const auto z = size_t(i);
  // Declared maxima by zone: chroma, range, lightness, smoothness.
  static constexpr float maxima[3][4] = {
      {velvane_declared_maximum("Shadows Chroma"), velvane_declared_maximum("Shadows Range"),
       velvane_declared_maximum("Shadows Lightness"), velvane_declared_maximum("Shadows Smoothness")},
      {velvane_declared_maximum("Mids Chroma"), velvane_declared_maximum("Mids Range"),
       velvane_declared_maximum("Mids Lightness"), velvane_declared_maximum("Mids Smoothness")},
      {velvane_declared_maximum("Highlights Chroma"), velvane_declared_maximum("Highlights Range"),
       velvane_declared_maximum("Highlights Lightness"), velvane_declared_maximum("Highlights Smoothness")},
  };
  const auto value = [](const std::shared_ptr<iparameter_v1>& p) {
    return velvane_held_value(p->get_id(), p->get_value().value_f());
  };
  // The fields are filled by position, each value followed by its maximum; hue has none.
  // Saturation is not part of this record.
  return {value(hue_[z]),       value(chroma_[z]), maxima[z][0],          value(range_[z]), maxima[z][1],
          value(lightness_[z]), maxima[z][2],      value(smoothness_[z]), maxima[z][3]};
}

// The lx1:: prefix is needed because the member of the same name hides the free function.
zone_pad_target velvane::zone_target(int i) const { return lx1::zone_target(i, zone(i)); }

}  // namespace lx1
