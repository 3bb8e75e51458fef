// The random look: its fixed values and ranges, the mids hue following the shadows hue, the
// draws it takes from its generator, and the dice making one look as one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "editor/random_look.h"
#include "view_fixture.h"

namespace lx1::testing {
namespace {

// Checks draw_random_look() first on its own with seeded generators, then through the editor's
// dice. The plain tests compare a look with fixed values, ranges and the number of words taken
// from the generator. Two editor tests replace the view's seed source with a counting lambda,
// which shows how many looks were made. With the seed known, the look behind a dice click can be
// drawn again and compared with the component's parameters, while saved states check undo and
// redo.
std::map<std::string, float> as_map(const std::vector<look_value>& look) {
  std::map<std::string, float> m;
  for (const auto& v : look) m[std::string(v.parameter)] = v.value;
  return m;
}

TEST(view_random_look, sets_every_grading_parameter_in_table_order) {
  std::mt19937 g(7);
  const auto look = draw_random_look(g);
  // These are the component's 33 parameters without Global Bypass. The order counts as well as the
  // names, because the values come one after another from one generator, and a moved entry could
  // take another's draw.
  const char* order[] = {"Master Hue",
                         "Master Chroma",
                         "Global Chroma",
                         "Global Luminance",
                         "Shadows Hue",
                         "Shadows Chroma",
                         "Shadows Range",
                         "Shadows Lightness",
                         "Shadows Smoothness",
                         "Shadows Saturation",
                         "Mids Hue",
                         "Mids Chroma",
                         "Mids Range",
                         "Mids Lightness",
                         "Mids Smoothness",
                         "Mids Saturation",
                         "Highlights Hue",
                         "Highlights Chroma",
                         "Highlights Range",
                         "Highlights Lightness",
                         "Highlights Smoothness",
                         "Highlights Saturation",
                         "Protect Skin Tones",
                         "Skin Angle",
                         "Skin Tone Strength",
                         "Skin Tone Brightness",
                         "Sky Angle",
                         "Sky Strength",
                         "Greenery Angle",
                         "Greenery Strength",
                         "Film Contrast Angle",
                         "Film Contrast Strength"};
  ASSERT_EQ(look.size(), std::size(order));
  for (size_t i = 0; i < look.size(); ++i) EXPECT_EQ(look[i].parameter, order[i]);
}

TEST(view_random_look, fixed_values_ranges_and_the_mids_hue) {
  // These 14 values, the 11 ranges below, the four angles, Shadows Hue, Mids Hue and Mids Chroma
  // make up the 32 entries of a look, so each entry is checked.
  const std::map<std::string, float> fixed = {
      {"Master Hue", 0},          {"Master Chroma", 0},    {"Global Luminance", 0},     {"Highlights Hue", 0},
      {"Highlights Chroma", 0},   {"Highlights Range", 0}, {"Highlights Lightness", 0}, {"Highlights Smoothness", 0},
      {"Shadows Lightness", 0},   {"Mids Lightness", 0},   {"Shadows Range", 7},        {"Mids Range", 10},
      {"Shadows Smoothness", 70}, {"Mids Smoothness", 100}};
  struct range {
    const char* name;
    float low, high;
  };
  const range ranges[] = {
      {"Global Chroma", -100, 35},     {"Shadows Chroma", 0, 55},           {"Shadows Saturation", -25, 25},
      {"Mids Saturation", -25, 25},    {"Highlights Saturation", -25, 25},  {"Skin Tone Brightness", -25, 25},
      {"Skin Tone Strength", -20, 20}, {"Film Contrast Strength", -70, 70}, {"Protect Skin Tones", 0, 100},
      {"Sky Strength", 0, 100},        {"Greenery Strength", 0, 100}};
  // The coin is even and both strength ranges are symmetric around 0, so each counter should come
  // to about 1000 of the 2000 seeds, and the bound of 800 leaves ample room. The seeds are fixed,
  // so the counts do not vary between runs.
  int equal = 0, opposite = 0, negative_skin = 0, negative_film = 0;
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 g(seed);
    auto look = as_map(draw_random_look(g));
    for (const auto& [name, v] : fixed) EXPECT_EQ(look[name], v) << name;
    for (const auto& r : ranges) {
      EXPECT_GE(look[r.name], r.low) << r.name;
      EXPECT_LT(look[r.name], r.high) << r.name;
    }
    // The upper end is allowed here: a draw just under 360 can round to 360 when it becomes a
    // float.
    for (const char* angle : {"Skin Angle", "Sky Angle", "Greenery Angle", "Film Contrast Angle"}) {
      EXPECT_GE(look[angle], 0.f);
      EXPECT_LE(look[angle], 360.f);
    }
    const float h = look["Shadows Hue"];
    EXPECT_EQ(h, std::trunc(h));
    EXPECT_GE(h, 0.f);
    EXPECT_LE(h, 359.f);
    // Both hues are whole degrees, so exact comparison works. Shadows Hue 200 allows mids at 200
    // or at (200 + 180) mod 360 = 20.
    const float mids = look["Mids Hue"];
    if (mids == h)
      ++equal;
    else if (mids == std::fmod(h + 180.f, 360.f))
      ++opposite;
    else
      ADD_FAILURE() << "mids hue " << mids << " against shadows hue " << h;
    EXPECT_GE(look["Mids Chroma"], 0.f);
    EXPECT_LE(look["Mids Chroma"], look["Shadows Chroma"]);
    negative_skin += look["Skin Tone Strength"] < 0;
    negative_film += look["Film Contrast Strength"] < 0;
  }
  // Both sides of the coin and of the two strength draws come up.
  EXPECT_GT(equal, 800);
  EXPECT_GT(opposite, 800);
  EXPECT_GT(negative_skin, 800);
  EXPECT_GT(negative_film, 800);
}

TEST(view_random_look, draws_two_words_per_value_and_one_coin) {
  for (uint32_t seed : {1u, 42u, 2027u}) {
    std::mt19937 g(seed), reference(seed);
    const auto look = as_map(draw_random_look(g));
    // 17 uniform draws of two 32-bit words each, and the coin.
    reference.discard(35);
    // Equal generator states prove the number of words drawn, whatever the values are.
    EXPECT_TRUE(g == reference) << seed;
    // The first draw is "Global Chroma".
    std::mt19937 first(seed);
    // Global Chroma runs from -100 to 35, a span of 135. The sum is made in double and narrowed
    // last, so that it can equal the look's value exactly.
    EXPECT_EQ(look.at("Global Chroma"), static_cast<float>(-100 + std::generate_canonical<double, 53>(first) * 135));
    std::mt19937 again(seed);
    EXPECT_EQ(as_map(draw_random_look(again)), look) << "the same seed gives the same look";
  }
}

TEST_F(view_test, dice_click_makes_one_look_as_one_undo_step) {
  open();
  // A look sets Highlights Chroma to 0, so starting at 30 gives undo something certain to restore.
  param("Highlights Chroma")->set_typed_value(30, false);
  auto bypass =
      std::dynamic_pointer_cast<cparameter_boolean_v1>(component->find_parameter(std::string("Global Bypass")));
  bypass->set_typed_value(true, false);
  // Keeps the setup edits out of the history, so that the second undo below has nothing left to go
  // back to.
  component->clear_undo_history();
  const std::vector<uint8_t> before = component->save_state();

  int seeds = 0;
  view->set_look_seed_source([&] { return ++seeds, 99u; });
  click(view->get_dice_button());
  EXPECT_EQ(seeds, 1) << "the dice's fall back to 0 makes no second look";

  std::mt19937 g(99);
  for (const look_value& v : draw_random_look(g)) {
    const std::string name(v.parameter);
    SCOPED_TRACE(name);
    auto p = param(name.c_str());
    // A drawn strength may lie outside its parameter: Film Contrast Strength is drawn from -70 up
    // but declared 0 to 100, so a draw of -30 arrives as 0.
    const float expected = std::clamp(v.value, p->get_value().min_f(), p->get_value().max_f());
    if (name == "Shadows Chroma" || name == "Mids Chroma" || name == "Highlights Chroma") {
      // The zone coupling may lower a chroma to what fits at the zone's lightness.
      EXPECT_LE(value_of(name.c_str()), expected);
      EXPECT_GE(value_of(name.c_str()), 0.f);
    } else {
      EXPECT_EQ(value_of(name.c_str()), expected);
    }
  }
  EXPECT_TRUE(bypass->get_typed_value()) << "the look leaves the bypass alone";
  const std::vector<uint8_t> look = component->save_state();

  component->undo();
  EXPECT_EQ(component->save_state(), before) << "one undo restores every value";
  // A state that moved here would mean that the look was recorded as more than one step.
  component->undo();
  EXPECT_EQ(component->save_state(), before);
  component->redo();
  EXPECT_EQ(component->save_state(), look);
}

// A click leaves the keyboard where it was: Space or Return afterwards does not press the
// button a second time.
TEST_F(view_test, a_clicked_button_does_not_take_the_keys) {
  open();
  int seeds = 0;
  view->set_look_seed_source([&] { return ++seeds, 7u; });
  param("Master Hue")->set_typed_value(40, false);
  for (kit::CView* button : std::initializer_list<kit::CView*>{
           view->get_dice_button(), view->get_toolbar()->getUndoButton(), view->get_toolbar()->getResetButton(),
           view->get_toolbar()->getBypassButton(), view->get_toolbar()->getRedoButton()}) {
    click(button);
    EXPECT_NE(frame->getFocusView(), button);
    // Taken after the click, so that a difference further down can come only from the keys.
    const std::vector<uint8_t> state = component->save_state();
    const int looks = seeds;
    host->events.clear();
    // Space is sent both as a character and as a virtual key, since a button might react to either
    // form.
    const std::pair<int32_t, uint8_t> keys[] = {{' ', 0}, {0, kit::VKEY_RETURN}, {0, kit::VKEY_SPACE}};
    for (const auto& [character, virt] : keys) {
      kit::VstKeyCode k;
      k.character = character;
      k.virt = virt;
      frame->onKeyDown(k);
    }
    EXPECT_EQ(seeds, looks);
    EXPECT_EQ(component->save_state(), state);
    EXPECT_TRUE(host->events.empty());
  }
  EXPECT_EQ(seeds, 1);
}

TEST_F(view_test, every_look_takes_a_new_seed) {
  open();
  // No seed source is set here, so the view uses its own. Equal seeds give equal looks, so a
  // different state means a new seed.
  view->generate_random_look();
  const auto first = component->save_state();
  view->generate_random_look();
  EXPECT_NE(component->save_state(), first);
}

}  // namespace
}  // namespace lx1::testing
