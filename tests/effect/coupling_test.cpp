/*
 * Checks the coupling between a zone's chroma, lightness and range, and the conversion of
 * parameters that older states stored. Each test builds a fresh attached_component, drives it by
 * parameter edits, saved blobs or direct on_unknown_parameter calls, and reads the resulting
 * values back. The from_host flag decides much of the outcome: a user edit may move the
 * neighbouring parameter, while a host edit changes just its own. Blobs consist of a header with a
 * magic and a count, followed by fixed-size records that end in the hashed parameter name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effect_fixtures.h"
#include "lx1/state.h"

namespace lx1 {
namespace {

using testing::attached_component;

// One parameter edit; from_host is handed to attached_component::set, where false stands for a
// user edit that may trigger the coupling.
struct step {
  const char* name;
  float value;
  bool from_host;
};

// The steps run in order on one component, then the single parameter `watched` is compared with
// `expect`. Order matters, since the last step is usually the user edit whose side effect is
// tested.
struct coupling_case {
  const char* what;
  std::vector<step> steps;
  const char* watched;
  float expect;
};

// Two rows differ only in the flag of their last step: after host chroma 100 and range 10, a user
// edit of highlights lightness to 10 drives chroma to 0, while the same edit from the host leaves
// it at 100.
TEST(zone_coupling, examples) {
  const coupling_case cases[] = {
      {"mids chroma fits", {{"Mids Chroma", 50, false}}, "Mids Lightness", 0.098039f},
      {"shadows chroma 0 still nudges", {{"Shadows Chroma", 0, false}}, "Shadows Lightness", 0.045098f},
      {"highlights chroma beyond the gamut",
       {{"Highlights Range", 10, true}, {"Highlights Lightness", 10, true}, {"Highlights Chroma", 100, false}},
       "Highlights Lightness",
       -4.945098f},
      {"highlights lightness leaves no chroma",
       {{"Highlights Chroma", 100, true}, {"Highlights Range", 10, true}, {"Highlights Lightness", 10, false}},
       "Highlights Chroma",
       0},
      {"mids lightness keeps the remembered chroma",
       {{"Mids Chroma", 100, true}, {"Mids Lightness", 0, false}},
       "Mids Chroma",
       100},
      // The remembered chroma follows the host: a nudge never turns 60 into 0.
      {"host chroma survives a user nudge",
       {{"Mids Chroma", 60, true}, {"Mids Lightness", 1, false}},
       "Mids Chroma",
       60},
      {"range edit limits the chroma",
       {{"Mids Chroma", 100, true}, {"Mids Lightness", 10, true}, {"Mids Range", 10, false}},
       "Mids Chroma",
       80},
      {"host changes are never coupled", {{"Mids Chroma", 50, true}}, "Mids Lightness", 0},
      {"host lightness is never coupled",
       {{"Highlights Chroma", 100, true}, {"Highlights Range", 10, true}, {"Highlights Lightness", 10, true}},
       "Highlights Chroma",
       100},
  };
  for (const coupling_case& c : cases) {
    attached_component a;
    for (const step& s : c.steps) a.set(s.name, s.value, s.from_host);
    // The tolerance suits the small lightness offsets. At 60 and above neighbouring floats lie
    // further apart than 2e-6, so the chroma rows 60, 80 and 100 have to match exactly.
    EXPECT_NEAR(a.value(c.watched), c.expect, 2e-6f) << c.what;
  }
}

// Chroma 100 pushes the lightness from 8 to below 1, and chroma 0 must bring it back near 8. That
// works only if the lightness the user chose is remembered apart from the limited value on
// display.
TEST(zone_coupling, chroma_edit_restores_the_chosen_lightness) {
  attached_component a;
  a.set("Highlights Lightness", 8, false);
  a.set("Highlights Chroma", 100, false);
  EXPECT_LT(a.value("Highlights Lightness"), 1.0f);
  a.set("Highlights Chroma", 0, false);
  // Up to the 256/255 nudge of the round trip.
  EXPECT_NEAR(a.value("Highlights Lightness"), 8.0f, 0.25f);
}

// A blob of the records of `names` taken from a component's saved state.
std::vector<uint8_t> partial_state(attached_component& from, std::vector<const char*> names) {
  const std::vector<uint8_t> full = from.component->save_state();
  // The header is copied whole to keep the magic; its count still describes the full state until
  // it is overwritten at the end.
  std::vector<uint8_t> out(full.begin(), full.begin() + state_header_size);
  int32_t count = 0;
  const int64_t n = state_record_count(full);
  for (int64_t i = 0; i < n; ++i) {
    const state_record r = read_state_record(full, size_t(i));
    // Records come out in the order of the saved state, not of `names`. A name that is absent adds
    // nothing, and a name listed twice would copy its record twice.
    for (const char* name : names)
      if (r.id == fnv1a_id(name)) {
        const auto* at = full.data() + state_header_size + size_t(i) * state_record_size;
        out.insert(out.end(), at, at + state_record_size);
        ++count;
      }
  }
  // The count sits at byte 4, after the 4-byte magic, and must equal the number of records
  // appended.
  std::memcpy(out.data() + 4, &count, sizeof count);
  return out;
}

// Loads a full blob as a user change, so coupling could disturb values while the records are
// applied one after another. The end result must still equal the blob, exactly.
TEST(zone_coupling, user_state_load_ends_with_the_blob_values) {
  attached_component source;
  // Host edits keep the source free of coupling, so the blob holds precisely these numbers,
  // including combinations a user edit might have limited.
  source.set("Mids Chroma", 80, true);
  source.set("Mids Range", 3, true);
  source.set("Mids Lightness", 5, true);
  source.set("Highlights Chroma", 100, true);
  source.set("Highlights Lightness", -7, true);
  source.set("Shadows Chroma", 40, true);
  const std::vector<uint8_t> blob = source.component->save_state();

  attached_component target;
  ASSERT_TRUE(target.component->load_state(blob, false));
  // Shadows Lightness was never set in the source but is compared too: loading Shadows Chroma 40
  // must not leave a nudge on it.
  for (const char* name : {"Mids Chroma", "Mids Range", "Mids Lightness", "Highlights Chroma", "Highlights Lightness",
                           "Shadows Chroma", "Shadows Lightness"})
    EXPECT_EQ(target.value(name), source.value(name)) << name;
  // The remembered values are the loaded ones: a nudge starts from them.
  target.set("Mids Lightness", 5, false);
  EXPECT_EQ(target.value("Mids Chroma"), 80.0f);

  // Undo to the initial state ends at the initial values.
  ASSERT_TRUE(target.component->reset_to_initial_state());
  EXPECT_EQ(target.value("Mids Chroma"), 0.0f);
  EXPECT_EQ(target.value("Mids Lightness"), 0.0f);

  // A parameter the blob does not carry still follows the coupling.
  attached_component partial;
  ASSERT_TRUE(partial.component->load_state(partial_state(source, {"Mids Chroma"}), false));
  EXPECT_EQ(partial.value("Mids Chroma"), 80.0f);
  // Only the presence of a nudge is checked here, as the blob has no lightness record to override
  // it; exact amounts are covered by the examples test.
  EXPECT_NE(partial.value("Mids Lightness"), 0.0f);
}

value_record older(float v) {
  value_record r;
  r.set_value_f(v);
  return r;
}
// Builds an integer record. The type is set explicitly because `older` leaves the record's default
// type in place for its float.
value_record older_int(int32_t v) {
  value_record r;
  r.value_type = vtype::integral;
  r.set_value_i(v);
  return r;
}

// One old value becomes an angle and a strength. For Sky the magnitude is the strength and the
// sign picks the angle: -40 gives 270 and 40, while 15 gives 90 and 15. Film Contrast uses the
// opposite sign, so 25 gives 270. Zero gives 90 for both. Greenery Kind sets an angle only, and
// kind 7 matches none, leaving the angle alone.
TEST(older_parameters, single_conversions) {
  struct older_case {
    const char* name;
    value_record record;
    float angle, strength;
    const char* angle_name;
    const char* strength_name;
  } cases[] = {
      {"Greenery Kind", older_int(1), 90, 0, "Greenery Angle", "Greenery Strength"},
      {"Greenery Kind", older_int(2), 270, 0, "Greenery Angle", "Greenery Strength"},
      {"Greenery Kind", older_int(3), 0, 0, "Greenery Angle", "Greenery Strength"},
      {"Greenery Kind", older_int(7), 33, 0, "Greenery Angle", "Greenery Strength"},
      {"Sky", older(-40), 270, 40, "Sky Angle", "Sky Strength"},
      {"Sky", older(0), 90, 0, "Sky Angle", "Sky Strength"},
      {"Sky", older(15), 90, 15, "Sky Angle", "Sky Strength"},
      {"Film Contrast", older(0), 90, 0, "Film Contrast Angle", "Film Contrast Strength"},
      {"Film Contrast", older(25), 270, 25, "Film Contrast Angle", "Film Contrast Strength"},
      {"Film Contrast", older(-60), 90, 60, "Film Contrast Angle", "Film Contrast Strength"},
  };
  for (const older_case& c : cases) {
    attached_component a;
    // A starting angle of 33 occurs in no conversion, so it shows whether the angle was written;
    // the row for kind 7 expects it untouched.
    a.set(c.angle_name, 33, true);
    a.component->on_unknown_parameter(fnv1a_id(c.name), c.record, false);
    EXPECT_EQ(a.value(c.angle_name), c.angle) << c.name;
    EXPECT_EQ(a.value(c.strength_name), c.strength) << c.name;
    // The host must report the unknown parameter in each row, even for kind 7, which changes no
    // angle.
    EXPECT_TRUE(a.host->has_unknown_parameter());
  }
}

// Boost and hue act as the two sides of a right triangle. Boost 30 and hue 40 give strength
// sqrt(900 + 1600) = 50 and angle atan2(40, 30) = 53.13 degrees. Hue -30 alone points to -90,
// stored as 270, and 80 with 80 would give 113, which is held at 100.
TEST(older_parameters, skin_boost_and_hue_combine) {
  struct skin_case {
    float boost, hue;
    bool hue_first;
    float strength, angle;
  } cases[] = {
      {30, 40, false, 50, 53.130102f},
      {30, 40, true, 50, 53.130102f},
      {0, -30, false, 30, 270},
      {80, 80, false, 100, 45},
  };
  const uint32_t boost = fnv1a_id("Boost Skin Tones");
  const uint32_t hue = fnv1a_id("Skin Tone Hue");
  for (const skin_case& c : cases) {
    attached_component a;
    // Id and value are chosen by the same flag so that they stay paired; both arrival orders must
    // give the same result.
    a.component->on_unknown_parameter(c.hue_first ? hue : boost, older(c.hue_first ? c.hue : c.boost), false);
    EXPECT_EQ(a.value("Skin Tone Strength"), 0.0f) << "one of the two sets nothing";
    a.component->on_unknown_parameter(c.hue_first ? boost : hue, older(c.hue_first ? c.boost : c.hue), false);
    EXPECT_NEAR(a.value("Skin Tone Strength"), c.strength, 1e-4f);
    EXPECT_NEAR(a.value("Skin Angle"), c.angle, 1e-4f);
    // Once combined, both wait again: a lone later record sets nothing.
    a.set("Skin Tone Strength", 5, true);
    // If the earlier boost were still kept, the first row would combine 30 with 10 and replace the
    // 5 by about 31.6.
    a.component->on_unknown_parameter(hue, older(10), false);
    EXPECT_EQ(a.value("Skin Tone Strength"), 5.0f);
  }
}

// Covers the whole path from stored bytes to converted values: load_state has to pass an id it
// does not know on to the conversion. Here its second argument is true, unlike in the other loads.
TEST(older_parameters, arrive_through_a_stored_state) {
  attached_component a;
  // A blob of one "Sky" record, as an older version stored it.
  std::vector<uint8_t> blob(state_header_size + state_record_size);
  const uint32_t magic = state_magic;
  const int32_t count = 1;
  std::memcpy(blob.data(), &magic, 4);
  std::memcpy(blob.data() + 4, &count, 4);
  const value_record r = older(-55);
  const uint32_t id = fnv1a_id("Sky");
  // The value record starts at byte 8, after magic and count, and its id follows directly behind
  // it.
  std::memcpy(blob.data() + 8, &r, sizeof r);
  std::memcpy(blob.data() + 8 + sizeof r, &id, 4);
  ASSERT_TRUE(a.component->load_state(blob, true));
  EXPECT_EQ(a.value("Sky Angle"), 270.0f);
  EXPECT_EQ(a.value("Sky Strength"), 55.0f);
}

}  // namespace
}  // namespace lx1
