#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "effect/factory.h"
#include "effect/parameter_names.h"
#include "effect_fixtures.h"
#include "lx1/state.h"

namespace lx1 {
namespace {

using testing::attached_component;

TEST(velvane_component, parameters_as_listed) {
  attached_component c;
  ASSERT_EQ(c.component->get_parameter_count(), 33);
  struct expected {
    const char* name;
    float min, max;
  } rows[] = {
      {"Master Hue", 0, 360},
      {"Master Chroma", 0, 100},
      {"Global Chroma", -100, 100},
      {"Global Luminance", -100, 100},
      {"Shadows Hue", 0, 360},
      {"Shadows Chroma", 0, 100},
      {"Shadows Range", -10, 10},
      {"Shadows Lightness", -10, 10},
      {"Shadows Smoothness", -100, 100},
      {"Shadows Saturation", -100, 100},
      {"Mids Hue", 0, 360},
      {"Mids Chroma", 0, 100},
      {"Mids Range", -10, 10},
      {"Mids Lightness", -10, 10},
      {"Mids Smoothness", -100, 100},
      {"Mids Saturation", -100, 100},
      {"Highlights Hue", 0, 360},
      {"Highlights Chroma", 0, 100},
      {"Highlights Range", -10, 10},
      {"Highlights Lightness", -10, 10},
      {"Highlights Smoothness", -100, 100},
      {"Highlights Saturation", -100, 100},
      {"Sky Angle", 0, 360},
      {"Sky Strength", 0, 100},
      {"Greenery Angle", 0, 360},
      {"Greenery Strength", 0, 100},
      {"Film Contrast Angle", 0, 360},
      {"Film Contrast Strength", 0, 100},
      {"Skin Angle", 0, 360},
      {"Skin Tone Strength", 0, 100},
      {"Skin Tone Brightness", -100, 100},
      {"Protect Skin Tones", 0, 100},
  };
  const auto bypass = c.component->get_parameter(0);
  EXPECT_EQ(bypass->get_name(), "Global Bypass");
  EXPECT_EQ(bypass->get_type(), vtype::boolean);
  EXPECT_EQ(bypass->get_flags(), 3u);
  EXPECT_FALSE(bypass->get_value().value_b());
  EXPECT_FALSE(bypass->get_value().default_b());
  for (int i = 1; i < 33; ++i) {
    const auto p = c.component->get_parameter(i);
    const expected& e = rows[i - 1];
    EXPECT_EQ(p->get_name(), e.name);
    EXPECT_EQ(p->get_name(), velvane_parameter_names[size_t(i)]);
    EXPECT_EQ(p->get_id(), fnv1a_id(e.name));
    EXPECT_EQ(p->get_type(), vtype::continuous) << e.name;
    EXPECT_EQ(p->get_flags(), 0u) << e.name;
    const value_record r = p->get_value();
    EXPECT_EQ(r.value_f(), 0.0f) << e.name;
    EXPECT_EQ(r.default_f(), 0.0f) << e.name;
    EXPECT_EQ(r.min_f(), e.min) << e.name;
    EXPECT_EQ(r.max_f(), e.max) << e.name;
  }
  EXPECT_EQ(c.component->get_name(), "Velvane");
  EXPECT_EQ(c.component->get_vendor(), "Lumentra");
  EXPECT_EQ(c.component->get_version(), (std::array<int32_t, 4>{3, 5, 0, 0}));
  EXPECT_TRUE(c.component->has_bypass());
  c.component->set_bypass(true);
  EXPECT_TRUE(c.component->find_parameter("Global Bypass")->get_value().value_b());
}

// Golden values that need no look table.
TEST(velvane_component, grading_golden_values) {
  struct golden {
    const char* what;
    bool render;
    const char* parameter;
    float value;
    float4 in, out;
    float tolerance;
  } cases[] = {
      {"before any render", false, nullptr, 0, {1, 0.3f, 0.6f, 0.9f}, {1, 0.3f, 0.6f, 0.9f}, 1e-6f},
      {"defaults", true, nullptr, 0, {1, 0.5f, 0.5f, 0.5f}, {1, 0.501960814f, 0.501960814f, 0.501960814f}, 0},
      {"bypass", true, "Global Bypass", 1, {0.7f, 0.5f, 0.123f, 0.9f}, {0.7f, 0.5f, 0.123f, 0.9f}, 0},
      {"master chroma", true, "Master Chroma", 100, {1, 0.5f, 0.5f, 0.5f}, {1, 0.7532f, 0.2507f, 0.2507f}, 1e-4f},
      {"alpha", true, nullptr, 0, {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, 0},
  };
  for (const golden& g : cases) {
    attached_component c;
    if (g.parameter) {
      auto p = c.component->find_parameter(g.parameter);
      value_record r = p->get_value();
      if (r.value_type == vtype::boolean)
        r.set_value_b(g.value != 0);
      else
        r.set_value_f(g.value);
      p->set_value(r, true);
    }
    if (g.render) c.render_setup();
    float4 out;
    c.component->transform_color(123, -7, g.in, out);
    EXPECT_EQ(out.a, g.out.a) << g.what;
    if (g.tolerance == 0) {
      EXPECT_EQ(out.r, g.out.r) << g.what;
      EXPECT_EQ(out.g, g.out.g) << g.what;
      EXPECT_EQ(out.b, g.out.b) << g.what;
    } else {
      EXPECT_NEAR(out.r, g.out.r, g.tolerance) << g.what;
      EXPECT_NEAR(out.g, g.out.g, g.tolerance) << g.what;
      EXPECT_NEAR(out.b, g.out.b, g.tolerance) << g.what;
    }
  }
}

// Channels no caller should pass (NaN, below 0, far above 1) grade like their nearest legal
// colour and never read outside the lattice.
TEST(velvane_component, bad_input_is_held_inside_the_lattice) {
  attached_component c;
  c.set("Master Chroma", 80, true);
  c.render_setup();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float4 zero = c.grade(0, 0, 0), one = c.grade(1, 1, 1);
  const float4 a = c.grade(nan, -3, nan), b = c.grade(7, 1e30f, std::numeric_limits<float>::infinity());
  EXPECT_EQ(a.r, zero.r);
  EXPECT_EQ(a.g, zero.g);
  EXPECT_EQ(a.b, zero.b);
  EXPECT_EQ(b.r, one.r);
  EXPECT_EQ(b.g, one.g);
  EXPECT_EQ(b.b, one.b);
  // White one step above full scale reads the top plane.
  const float4 above = c.grade(32768.0f / 32767.0f, 0.5f, 0.5f), top = c.grade(1, 0.5f, 0.5f);
  EXPECT_EQ(above.r, top.r);
  EXPECT_EQ(above.g, top.g);
}

TEST(velvane_component, interfaces) {
  attached_component c;
  void* out = nullptr;
  ASSERT_TRUE(c.component->query_interface("lut_exporter", &out));
  auto* exporter = static_cast<lut_exporter*>(out);
  EXPECT_EQ(exporter, static_cast<lut_exporter*>(c.component.get()));
  EXPECT_FALSE(c.component->query_interface("lut_exporter", nullptr));
  EXPECT_TRUE(c.component->query_interface("ccomponent_v1", &out));
  EXPECT_EQ(out, static_cast<void*>(static_cast<ccomponent_v1*>(c.component.get())));
  void* again = nullptr;
  EXPECT_TRUE(exporter->query_interface("lut_exporter", &again));

  EXPECT_FALSE(exporter->get_lut(nullptr));
  // Before any render the LUT already is the grading of the current values (the defaults).
  lut3d before(2);
  ASSERT_TRUE(exporter->get_lut(&before));
  EXPECT_EQ(before.edge_length, 17u);
  ASSERT_EQ(before.points.size(), 4913u);
  EXPECT_TRUE(before.title.empty());
  EXPECT_EQ(before.point_at(8, 8, 8).g, 128 / 255.0f);
  EXPECT_TRUE(c.component->master_lattice() == make_identity_grid());
  c.render_setup();
  lut3d after(2);
  ASSERT_TRUE(exporter->get_lut(&after));
  EXPECT_EQ(after.point_at(8, 8, 8).g, 128 / 255.0f);

  EXPECT_EQ(c.component->create_view(), nullptr);
}

// A fraction of a continuous parameter's maximum; half of that for ranges around 0, so that
// no step pushes the colours so far that a change of another one no longer shows.
float value_at(int32_t i, float at) {
  const velvane_range r = velvane_parameter_ranges[size_t(i)];
  return r.maximum * (r.minimum < 0 ? at * 0.5f : at);
}

// Every continuous parameter away from its default, so that every step of the rebuild acts.
void grade_everything(attached_component& c, float at) {
  for (int i = 1; i < velvane_parameter_count; ++i)
    c.set(std::string(velvane_parameter_names[size_t(i)]), value_at(i, at), true);
}

// The lattice a component that never rendered builds from the same values.
lut_grid fresh_lattice(attached_component& c) {
  attached_component fresh;
  for (int32_t i = 0; i < velvane_parameter_count; ++i)
    fresh.component->get_parameter(i)->set_value(c.component->get_parameter(i)->get_value(), true);
  fresh.render_setup();
  return fresh.component->master_lattice();
}

TEST(velvane_lattice, render_setup_with_unchanged_values_keeps_the_lattice) {
  attached_component c;
  grade_everything(c, 0.3f);
  c.render_setup();
  const uint64_t builds = c.component->lattice_builds();
  const lut_grid built = c.component->master_lattice();
  for (int frame = 0; frame < 3; ++frame) c.render_setup();
  EXPECT_EQ(c.component->lattice_builds(), builds);
  EXPECT_TRUE(c.component->master_lattice() == built);
  // A value set again to what it was is no change either.
  c.set("Master Hue", c.value("Master Hue"), true);
  c.render_setup();
  EXPECT_EQ(c.component->lattice_builds(), builds);
}

// Each of the 33 values changed alone rebuilds, and the lattice is the one a fresh rebuild
// makes of the new values; back to the old value, the old lattice again.
TEST(velvane_lattice, every_value_changed_alone_rebuilds) {
  attached_component c;
  grade_everything(c, 0.3f);
  c.render_setup();
  const lut_grid start = c.component->master_lattice();
  for (int32_t i = 0; i < velvane_parameter_count; ++i) {
    SCOPED_TRACE(velvane_parameter_names[size_t(i)]);
    const std::shared_ptr<iparameter_v1> p = c.component->get_parameter(i);
    const value_record old = p->get_value();
    value_record changed = old;
    if (i == 0) {
      changed.set_value_b(true);
    } else {
      changed.set_value_f(value_at(i, 0.7f));
    }
    const uint64_t builds = c.component->lattice_builds();
    p->set_value(changed, true);
    c.render_setup();
    EXPECT_EQ(c.component->lattice_builds(), builds + 1);
    EXPECT_FALSE(c.component->master_lattice() == start) << "the grading changes";
    EXPECT_TRUE(c.component->master_lattice() == fresh_lattice(c));
    p->set_value(old, true);
    c.render_setup();
    EXPECT_EQ(c.component->lattice_builds(), builds + 2);
    EXPECT_TRUE(c.component->master_lattice() == start);
  }
}

// The LUT that export and presets take is the grading of the current values, also before the
// next render; the lattice a frame grades with stays that frame's until its next render setup.
TEST(velvane_lattice, lut_export_follows_values_changed_since_the_last_render) {
  attached_component c;
  grade_everything(c, 0.3f);
  c.render_setup();
  const lut_grid rendered = c.component->master_lattice();
  grade_everything(c, 0.6f);
  const lut_grid current = fresh_lattice(c);
  ASSERT_FALSE(current == rendered);
  lut3d lut(17);
  ASSERT_TRUE(c.component->get_lut(&lut));
  for (size_t i = 0; i < lattice_cells; ++i) ASSERT_EQ(lut.points[i], current[i]) << "cell " << i;
  EXPECT_TRUE(c.component->master_lattice() == rendered);
  // Asked again without a change, the same LUT without another build.
  const uint64_t builds = c.component->lattice_builds();
  lut3d again(17);
  ASSERT_TRUE(c.component->get_lut(&again));
  EXPECT_EQ(c.component->lattice_builds(), builds);
  EXPECT_EQ(again.points, lut.points);
  c.render_setup();
  EXPECT_TRUE(c.component->master_lattice() == current);
  // Once rendered, the LUT is the master lattice itself.
  c.set("Sky Strength", 0, true);
  c.render_setup();
  ASSERT_TRUE(c.component->get_lut(&lut));
  for (size_t i = 0; i < lattice_cells; ++i) ASSERT_EQ(lut.points[i], c.component->master_lattice()[i]);
}

// Attaching again resets the lattice; the next render setup builds it again although no
// value changed.
TEST(velvane_lattice, attaching_again_rebuilds_at_the_next_render_setup) {
  attached_component c;
  grade_everything(c, 0.3f);
  c.render_setup();
  const lut_grid built = c.component->master_lattice();
  c.component->set_host(std::make_shared<chost_v1>(std::weak_ptr<icomponent_v1>(c.component)));
  c.render_setup();
  EXPECT_TRUE(c.component->master_lattice() == built);
}

TEST(velvane_component, unowned_component_fails_with_bad_weak_pointer) {
  velvane loose;
  EXPECT_THROW(loose.create_parameters(), std::bad_weak_ptr);
  EXPECT_THROW(loose.create_view(), std::bad_weak_ptr);
}

TEST(velvane_component, render_setup_before_parameters_leaves_the_identity) {
  std::shared_ptr<velvane> c(static_cast<velvane*>(create_ccomponent()));
  c->handle_event(host_event(event_render_setup, invalid_id));
  EXPECT_TRUE(c->master_lattice() == make_identity_grid());
}

// A component attached again keeps its one set of parameters, and their values still grade.
TEST(velvane_component, second_attach_keeps_the_parameters_that_grade) {
  attached_component c;
  c.set("Global Luminance", 100, true);
  auto second = std::make_shared<chost_v1>(std::weak_ptr<icomponent_v1>(c.component));
  c.component->set_host(second);
  EXPECT_EQ(c.component->get_parameter_count(), 33);
  c.render_setup();
  EXPECT_EQ(c.grade(0.2f, 0.3f, 0.4f).r, 1.0f);

  // A loaded state reaches the grading too.
  attached_component other;
  other.set("Global Luminance", -100, true);
  ASSERT_TRUE(c.component->load_state(other.component->save_state(), true));
  c.render_setup();
  EXPECT_EQ(c.grade(0.2f, 0.3f, 0.4f).r, 0.0f);

  // Released and attached again: a fresh set of 33, and the grading follows it.
  c.component->release_host();
  c.render_setup();
  EXPECT_TRUE(c.component->master_lattice() == make_identity_grid());
  c.component->set_host(second);
  EXPECT_EQ(c.component->get_parameter_count(), 33);
  c.render_setup();
  EXPECT_EQ(c.grade(0.5f, 0.5f, 0.5f).r, 128 / 255.0f);
}

// set_value takes the range of the record it is given, so a record's maximum says nothing
// about how the engine scales a value: the same value grades alike whatever range came with
// it, and a record of range 0..0 does not turn the pads into NaN.
TEST(velvane_component, scaling_follows_the_declared_ranges_not_the_record) {
  struct scaled_case {
    const char* name;
    float value;
  } cases[] = {
      {"Master Chroma", 0},
      {"Master Chroma", 60},
      {"Shadows Chroma", 40},
      {"Shadows Range", 0},
      {"Shadows Range", -4},
      {"Shadows Lightness", 3},
      {"Shadows Smoothness", 0},
      {"Shadows Smoothness", 50},
      {"Mids Chroma", 0},
      {"Mids Range", 6},
      {"Mids Lightness", 0},
      {"Mids Lightness", 5},
      {"Mids Smoothness", -30},
      {"Highlights Chroma", 70},
      {"Highlights Range", 2},
      {"Highlights Lightness", -6},
      {"Highlights Smoothness", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " " << c.value);
    // A pad with some chroma, so that range, lightness and smoothness have something to move.
    const auto pads = [](attached_component& a) {
      for (const char* chroma : {"Master Chroma", "Shadows Chroma", "Mids Chroma", "Highlights Chroma"})
        a.set(chroma, 30, true);
    };
    attached_component declared;
    pads(declared);
    declared.set(c.name, c.value, true);
    declared.render_setup();

    attached_component narrowed;
    pads(narrowed);
    narrowed.component->find_parameter(c.name)->set_value(value_record::make_continuous(c.value, 0, c.value, c.value),
                                                          true);
    ASSERT_EQ(narrowed.component->find_parameter(c.name)->get_value().max_f(), c.value);
    narrowed.render_setup();
    EXPECT_TRUE(narrowed.component->master_lattice() == declared.component->master_lattice());
    const float4 grey = narrowed.grade(0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(std::isfinite(grey.r) && std::isfinite(grey.g) && std::isfinite(grey.b));
  }
}

}  // namespace
}  // namespace lx1

namespace lx1 {
namespace {

using testing::attached_component;

// A record may come with a wider range than the effect declares; the rebuild reads each
// value held to the declared range, so a value beyond it grades as the range's end.
TEST(velvane_component, values_beyond_the_declared_range_grade_as_its_ends) {
  struct wide_case {
    const char* name;
    float value, minimum, maximum;
    float grades_as;
    const char* with;  // a parameter set to 100 so that the value has something to act on
  } cases[] = {
      {"Sky Angle", 720, 0, 1000, 360, "Sky Strength"},
      {"Sky Strength", 300, 0, 1000, 100, nullptr},
      {"Film Contrast Strength", 250, 0, 1000, 100, nullptr},
      {"Master Hue", -90, -360, 360, 0, "Master Chroma"},
      {"Shadows Range", -40, -100, 100, -10, "Shadows Chroma"},
      {"Mids Saturation", -300, -1000, 1000, -100, nullptr},
      {"Skin Tone Brightness", 500, -1000, 1000, 100, nullptr},
  };
  for (const wide_case& c : cases) {
    SCOPED_TRACE(c.name);
    attached_component declared, wide;
    for (attached_component* a : {&declared, &wide})
      if (c.with) a->set(c.with, 100, true);
    declared.set(c.name, c.grades_as, true);
    wide.component->find_parameter(c.name)->set_value(
        value_record::make_continuous(c.value, 0, c.minimum, c.maximum), true);
    ASSERT_EQ(wide.value(c.name), c.value);
    declared.render_setup();
    wide.render_setup();
    EXPECT_TRUE(wide.component->master_lattice() == declared.component->master_lattice());
  }
}

}  // namespace
}  // namespace lx1
