// Zone coupling on user edits, and the conversion of parameters of older versions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "effect/hlc.h"
#include "effect/velvane.h"

namespace lx1 {
namespace {

constexpr uint32_t id_greenery_kind = fnv1a_id("Greenery Kind");
constexpr uint32_t id_sky = fnv1a_id("Sky");
constexpr uint32_t id_film_contrast = fnv1a_id("Film Contrast");
constexpr uint32_t id_boost_skin_tones = fnv1a_id("Boost Skin Tones");
constexpr uint32_t id_skin_tone_hue = fnv1a_id("Skin Tone Hue");

bool is(const std::shared_ptr<iparameter_v1>& p, uint32_t id) { return p && p->get_id() == id; }

}  // namespace

void velvane::couple_zone_parameters(uint32_t id) {
  if (!bypass_) return;
  for (int i = 0; i < 3; ++i) {
    const auto z = size_t(i);
    const zone_pad_target t = zone_target(i);
    if ((is(lightness_[z], id) || is(range_[z], id)) && !adjusting_lightness_) {
      lightness_rule(i, t.lightness);
      return;
    }
    if (is(chroma_[z], id) && !adjusting_chroma_) {
      chroma_rule(i);
      return;
    }
  }
}

// A Chroma edit moves the Lightness so that the target fits into the gamut, starting from
// the lightness the user chose, so lowering the chroma again restores it.
void velvane::chroma_rule(int i) {
  const auto z = size_t(i);
  const zone_values v = zone(i);
  const double chroma = lx1::zone_target(i, v).chroma;
  adjusting_lightness_ = true;
  const double range_shift = static_cast<double>(v.range) * 10.0 / static_cast<double>(v.range_max);
  const double l0 = range_shift + zone_base_lightness[z];
  const double l = static_cast<double>(remembered_lightness_[z]) * 20.0 / static_cast<double>(v.lightness_max) + l0;
  double lk = std::clamp(l * 1000.0, 0.0, 100000.0);
  const double ck = std::clamp(chroma * 1000.0, 0.0, 100000.0);
  if (static_cast<int32_t>(std::fabs(lk - 50000.0)) * 2 + ck > 100000.0) lk = lk > 50000.0 ? 100000.0 - ck / 2 : ck / 2;
  double r, g, b, hue, c, lightness;
  hlc_to_rgb(0.0, ck * 0.001, lk * 0.001, r, g, b);
  rgb_to_hlc(r, g, b, hue, c, lightness);
  const double value =
      ((lightness - zone_base_lightness[z]) - range_shift) * static_cast<double>(v.lightness_max) / 20.0;
  set_coupled(lightness_[z], static_cast<float>(value), false);
  adjusting_lightness_ = false;
  remembered_chroma_[z] = chroma_[z]->get_value().value_f();
}

// A Lightness or Range edit lowers the Chroma to what fits, never above the user's last one.
void velvane::lightness_rule(int i, double target_lightness) {
  const auto z = size_t(i);
  const double m = target_lightness > 50.0 ? 2.0 * (100.0 - target_lightness) : 2.0 * target_lightness;
  adjusting_chroma_ = true;
  const float v = static_cast<float>(static_cast<double>(zone(i).chroma_max) * m / zone_chroma_scale[z]);
  set_coupled(chroma_[z], v > remembered_chroma_[z] ? remembered_chroma_[z] : v, false);
  adjusting_chroma_ = false;
  remembered_lightness_[z] = lightness_[z]->get_value().value_f();
}

void velvane::on_unknown_parameter(uint32_t id, const value_record& record, bool from_host) {
  ccomponent_v1::on_unknown_parameter(id, record, from_host);
  if (!bypass_) return;
  // Older versions stored one value in the first four bytes, whatever the type field says.
  const float f = value_record::read<float>(record.value);
  switch (id) {
    case id_greenery_kind: {
      const int32_t kind = value_record::read<int32_t>(record.value);
      float angle = greenery_angle_->get_value().value_f();
      if (kind == 1) angle = 90.0f;
      if (kind == 2) angle = 270.0f;
      if (kind == 3) angle = 0.0f;
      set_coupled(greenery_angle_, angle, from_host);
      break;
    }
    case id_sky:
      set_coupled(sky_angle_, f >= 0.0f ? 90.0f : 270.0f, from_host);
      set_coupled(sky_strength_, std::fabs(f), from_host);
      break;
    case id_film_contrast:
      set_coupled(film_angle_, f <= 0.0f ? 90.0f : 270.0f, from_host);
      set_coupled(film_strength_, std::fabs(f), from_host);
      break;
    case id_boost_skin_tones:
    case id_skin_tone_hue: {
      (id == id_boost_skin_tones ? pending_boost_skin_tones_ : pending_skin_tone_hue_) = f;
      if (std::isinf(pending_boost_skin_tones_) || std::isinf(pending_skin_tone_hue_)) break;
      const double b = pending_boost_skin_tones_;
      const double h = pending_skin_tone_hue_;
      // Combined once: a later record of either kind waits for a new partner.
      pending_boost_skin_tones_ = std::numeric_limits<double>::infinity();
      pending_skin_tone_hue_ = std::numeric_limits<double>::infinity();
      set_coupled(skin_strength_, static_cast<float>(std::min(std::sqrt(b * b + h * h), 100.0)), from_host);
      double angle = std::atan2(h, b) * 180.0 / std::numbers::pi;
      if (angle < 0.0) angle += 360.0;
      set_coupled(skin_angle_, static_cast<float>(angle), from_host);
      break;
    }
    default:
      break;
  }
}

}  // namespace lx1
