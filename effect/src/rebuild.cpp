// The lattice rebuild: from the identity through the pads' warp, the sky and greenery looks,
// the skin step, the global chroma and luminance step, zone saturation and film contrast.
#include <cmath>
#include <numbers>

#include "effect/hlc.h"
#include "effect/looks.h"
#include "effect/parameter_names.h"
#include "effect/velvane.h"

namespace lx1 {
namespace {

float value_of(const std::shared_ptr<iparameter_v1>& p) {
  return velvane_held_value(p->get_id(), p->get_value().value_f());
}
constexpr double master_chroma_maximum = velvane_declared_maximum("Master Chroma");

control_point make_point(double sr, double sg, double sb, double tr, double tg, double tb, float radius) {
  return {65535.0f,     to_16bit(sr), to_16bit(sg), to_16bit(sb), 65535.0f,
          to_16bit(tr), to_16bit(tg), to_16bit(tb), radius,       1.0f};
}

double radians(float degrees) { return static_cast<double>(degrees) * std::numbers::pi / 180.0; }

// Adds each weighted compass look in the order w0, w90, w180, w270.
void add_compass_looks(lut_grid& target, const compass_weights& w, float strength, const lut_grid& t0,
                       const lut_grid& t90, const lut_grid& t180, const lut_grid& t270, bool clamp) {
  const float weights[4] = {w.w0, w.w90, w.w180, w.w270};
  const lut_grid* tables[4] = {&t0, &t90, &t180, &t270};
  for (int k = 0; k < 4; ++k)
    if (clamp ? weights[k] != 0.0f : weights[k] > 0.0f)
      target.add_lut_delta(*tables[k], weights[k] * strength * 0.01f, clamp);
}

}  // namespace

void velvane::build_lattice(lut_grid& master) const {
  master.set_identity();
  // Before the parameters exist (or after they left) the grading is the identity.
  if (!bypass_) return;
  if (bypass_->get_value().value_b()) return;
  const velvane_luts& looks = *shared_looks();

  // The master pad and the three zone pads as control points of the warp.
  std::vector<control_point> points;
  points.reserve(4);
  {
    double sr, sg, sb, tr, tg, tb;
    hlc_to_rgb(0.0, 0.0, 50.0, sr, sg, sb);
    hlc_to_rgb(radians(value_of(master_hue_)),
               static_cast<double>(value_of(master_chroma_)) * 50.0 / master_chroma_maximum, 50.0, tr, tg, tb);
    points.push_back(make_point(sr, sg, sb, tr, tg, tb, 140.0f));
  }
  for (int i = 0; i < 3; ++i) {
    const zone_values v = zone(i);
    double sr, sg, sb, tr, tg, tb;
    hlc_to_rgb(0.0, 0.0, zone_grey_lightness(i, v), sr, sg, sb);
    const zone_pad_target t = lx1::zone_target(i, v);
    hlc_to_rgb(radians(v.hue), t.chroma, t.lightness, tr, tg, tb);
    const double radius =
        static_cast<double>(v.smoothness) * 20.0 / static_cast<double>(v.smoothness_max) + zone_base_radius[size_t(i)];
    points.push_back(make_point(sr, sg, sb, tr, tg, tb, static_cast<float>(radius)));
  }
  warp_grid(master, std::move(points), *falloff_);

  // Sky and greenery, gathered on the identity, then added once with a clamp.
  {
    lut_grid t;
    const float sky = value_of(sky_strength_);
    if (sky != 0.0f)
      add_compass_looks(t, angle_weights(value_of(sky_angle_)), sky, looks.sky_dark_turquoise, looks.sky_100,
                        looks.sky_bright_purple, looks.sky_minus100, false);
    const float greenery = value_of(greenery_strength_);
    if (greenery != 0.0f)
      add_compass_looks(t, angle_weights(value_of(greenery_angle_)), greenery, looks.greenery_yellow,
                        looks.greenery_bright, looks.greenery_irish, looks.greenery_olive, false);
    master.add_lut_delta(t, 1.0f, true);
  }

  apply_skin_tones(master, skin_,
                   skin_arguments(value_of(skin_angle_), value_of(skin_strength_), value_of(skin_brightness_),
                                  value_of(skin_protect_)));

  apply_global_chroma_luminance(master, value_of(global_chroma_), value_of(global_luminance_));

  const lut_grid* raise[3] = {&looks.saturation100_schatten, &looks.saturation100_mitten, &looks.saturation100_lichter};
  const lut_grid* lower[3] = {&looks.saturation_minus100_schatten, &looks.saturation_minus100_mitten,
                              &looks.saturation_minus100_lichter};
  for (size_t z = 0; z < 3; ++z) {
    const float v = value_of(saturation_[z]);
    if (v > 0.0f)
      master.compose_lut(*raise[z], v * 0.01f);
    else if (v < 0.0f)
      master.compose_lut(*lower[z], std::fabs(v * 0.01f));
  }

  const float film = value_of(film_strength_);
  if (film != 0.0f)
    add_compass_looks(master, angle_weights(value_of(film_angle_)), film, looks.film_contrast_highlights_north,
                      looks.filmkontrast_minus100, looks.film_contrast_shadows_south, looks.filmkontrast_100, true);
}

}  // namespace lx1
