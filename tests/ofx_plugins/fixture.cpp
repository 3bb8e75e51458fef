/*
 * Opens the built bundle in a simulated host before a test and checks the host's records after it.
 * Instances get their images and parameter values here. Expected colours come from a probe:
 * make_probe creates it, copy_values loads an instance's values, and only then does grade match
 * that instance.
 */
#include "fixture.h"

#include <cstdlib>

namespace lx1::sim {
namespace {

// These tests read the bundle's diagnostics, which it writes only when asked to.
const bool diagnostics_on = [] { return setenv("VELVANE_LOG", "1", 0) == 0; }();

}  // namespace

void ofx_test::SetUp() {
  ASSERT_TRUE(host.open(built_plugin_path())) << host.error();
  ASSERT_TRUE(host.start());
}

void ofx_test::TearDown() {
  EXPECT_THAT(host.violations(), ::testing::IsEmpty());
  EXPECT_THAT(host.unbalanced(), ::testing::IsEmpty());
}

std::shared_ptr<effect> ofx_test::make_instance(OfxRectI bounds) {
  auto e = host.new_instance();
  EXPECT_TRUE(e);
  // EXPECT_TRUE records the failure but carries on, so this return keeps the null pointer from
  // being dereferenced below.
  if (!e) return e;
  EXPECT_EQ(host.create(e), kOfxStatOK);
  e->find_clip("Source")->image = image_buffer::make(kOfxBitDepthFloat, bounds);
  e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, bounds);
  return e;
}

void ofx_test::set_host_value(const std::shared_ptr<effect>& e, const std::string& name, std::vector<double> v) {
  auto p = e->find_param(name);
  ASSERT_TRUE(p) << name;
  p->value = std::move(v);
}

std::shared_ptr<icomponent_v1> make_probe(ofx_host& host) {
  using factory = icomponent_v1* (*)();
  auto make = reinterpret_cast<factory>(host.module().symbol("create_ccomponent"));
  if (!make) return {};
  std::shared_ptr<icomponent_v1> c(make());
  if (c) c->set_host(std::make_shared<chost_v1>(c));
  return c;
}

void copy_values(const effect& instance, icomponent_v1& probe, double time) {
  for (int32_t i = 0; i < probe.get_parameter_count(); ++i) {
    auto p = probe.get_parameter(i);
    auto hp = instance.find_param(p->get_name());
    // A parameter the instance lacks keeps the probe's own value.
    if (!hp) continue;
    const auto v = hp->value_at(time);
    value_record r = p->get_value();
    switch (r.value_type) {
      case vtype::continuous:
        r.set_value_f(static_cast<float>(v[0]));
        break;
      case vtype::integral:
        // Rounds rather than truncates: 2.6 becomes 3, where a bare cast would give 2.
        r.set_value_i(static_cast<int32_t>(std::lround(v[0])));
        break;
      case vtype::boolean:
        r.set_value_b(std::lround(v[0]) != 0);
        break;
      case vtype::color:
        // The host's order is RGBA and the record takes alpha first, hence v[3] in front.
        r.set_value_c({float(v[3]), float(v[0]), float(v[1]), float(v[2])});
        break;
      default:
        break;
    }
    p->set_value(r, true);
  }
  // Sent once, after the loop, so the probe handles it with all values in place.
  probe.handle_event(host_event(event_render_setup, invalid_id));
}

// NaN fails the first comparison and so becomes 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

std::array<float, 4> grade(icomponent_v1& probe, float r, float g, float b, float a) {
  float4 out;
  probe.transform_color(0, 0, {clamp01(a), clamp01(r), clamp01(g), clamp01(b)}, out);
  return {out.r, out.g, out.b, out.a};
}

}  // namespace lx1::sim
