/*
 * Draws a complete random look and writes it into the component's parameters. The draw is a pure
 * function of the generator's state, so one seed gives one look; the view method picks the seed,
 * runs the draw and sets each value through the hash of its parameter name.
 */
#include "editor/random_look.h"

#include <cmath>
#include <memory>

#include "editor/velvane_ui.h"
#include "lx1/component.h"
#include "lx1/ids.h"
#include "lx1/parameter.h"

namespace lx1 {

std::vector<look_value> draw_random_look(std::mt19937& generator) {
  // a + r (b - a) with r a canonical double of 53 bits (two 32-bit words per draw).
  const auto uniform = [&](double a, double b) { return a + std::generate_canonical<double, 53>(generator) * (b - a); };
  // The order of the draws below is part of the result: adding, removing or moving one changes
  // every later value for the same seed.
  std::vector<look_value> look;
  look.reserve(32);
  const auto set = [&](std::string_view name, double v) { look.push_back({name, static_cast<float>(v)}); };

  set("Master Hue", 0);
  set("Master Chroma", 0);
  set("Global Chroma", uniform(-100, 35));
  set("Global Luminance", 0);
  const double h = std::trunc(uniform(0, 360));
  set("Shadows Hue", h);
  const double c = uniform(0, 55);
  set("Shadows Chroma", c);
  set("Shadows Range", 7);
  set("Shadows Lightness", 0);
  set("Shadows Smoothness", 70);
  set("Shadows Saturation", uniform(-25, 25));
  // An even chance of giving the mids the shadows' hue or the opposite one: h = 250 gives 430 mod
  // 360 = 70. The chroma after it is scaled by c, so it never exceeds the shadows': c = 40 and a
  // draw of 50 give 20.
  const int coin = std::uniform_int_distribution<int>(0, 1)(generator);
  set("Mids Hue", coin == 1 ? h : std::fmod(h + 180, 360));
  set("Mids Chroma", uniform(0, 100) * c / 100);
  set("Mids Range", 10);
  set("Mids Lightness", 0);
  set("Mids Smoothness", 100);
  set("Mids Saturation", uniform(-25, 25));
  set("Highlights Hue", 0);
  set("Highlights Chroma", 0);
  set("Highlights Range", 0);
  set("Highlights Lightness", 0);
  set("Highlights Smoothness", 0);
  set("Highlights Saturation", uniform(-25, 25));
  set("Protect Skin Tones", uniform(0, 100));
  set("Skin Angle", uniform(0, 360));
  set("Skin Tone Strength", uniform(-20, 20));
  set("Skin Tone Brightness", uniform(-25, 25));
  set("Sky Angle", uniform(0, 360));
  set("Sky Strength", uniform(0, 100));
  set("Greenery Angle", uniform(0, 360));
  set("Greenery Strength", uniform(0, 100));
  set("Film Contrast Angle", uniform(0, 360));
  set("Film Contrast Strength", uniform(-70, 70));
  return look;
}

// An empty function brings back seeding from the random device.
void velvane_ui::set_look_seed_source(std::function<uint32_t()> source) { look_seed = std::move(source); }

void velvane_ui::generate_random_look() {
  auto owner = owner_.lock();
  if (!owner) return;
  // A new generator and seed for every look.
  const uint32_t seed = look_seed ? look_seed() : static_cast<uint32_t>(std::random_device{}());
  std::mt19937 generator(seed);
  // A name that finds no parameter, or one that is not continuous, gives a null cast and is passed
  // over.
  for (const look_value& v : draw_random_look(generator))
    if (auto p = std::dynamic_pointer_cast<cparameter_continuous_v1>(owner->find_parameter(fnv1a_id(v.parameter))))
      p->set_typed_value(v.value, false);
}

}  // namespace lx1
