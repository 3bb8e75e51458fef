#include "fixture.h"

#include <cstring>

#include "lx1/host.h"
#include "lx1/parameter.h"

namespace lx1::sim {

namespace {
constexpr const char* filter_identifier = "5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23";
}

void ps_test::SetUp() { ASSERT_TRUE(host.load()) << host.load_error(); }

void ps_test::TearDown() {
  EXPECT_THAT(host.violations, ::testing::IsEmpty());
  EXPECT_THAT(host.leaks(), ::testing::IsEmpty());
}

std::vector<uint8_t> ps_test::registry_state() {
  auto it = host.registry.find(filter_identifier);
  if (it == host.registry.end()) return {};
  auto d = it->second.data.find(code("psc1"));
  return d == it->second.data.end() ? std::vector<uint8_t>{} : d->second;
}

void ps_test::set_registry_state(const std::vector<uint8_t>& bytes) {
  host.registry[filter_identifier] = {{{code("psc1"), bytes}}, true};
}

ps::four_cc code(const std::string& four) {
  return (ps::four_cc(uint8_t(four[0])) << 24) | (ps::four_cc(uint8_t(four[1])) << 16) |
         (ps::four_cc(uint8_t(four[2])) << 8) | ps::four_cc(uint8_t(four[3]));
}

const ps_item* find_item(const ps_descriptor& d, const std::string& key) {
  for (const auto& i : d)
    if (i.key == code(key)) return &i;
  return nullptr;
}

ps_document make_document(int32_t width, int32_t height, int32_t depth, uint32_t seed) {
  ps_document d = ps_document::make(width, height, depth);
  const uint32_t white = depth == 16 ? 32768 : 255;
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& channel : d.channels)
    for (auto& s : channel) {
      x = x * 1664525u + 1013904223u;
      s = uint16_t((x >> 8) % (white + 1));
    }
  // Pure black and white samples take the ends of each formula.
  d.at(0, 0, 0) = 0;
  d.at(1, 0, 0) = uint16_t(white);
  return d;
}

std::shared_ptr<icomponent_v1> make_probe(ps_host& host) {
  using factory = icomponent_v1* (*)();
  auto make = reinterpret_cast<factory>(host.symbol("create_ccomponent"));
  if (!make) return {};
  std::shared_ptr<icomponent_v1> c(make());
  c->set_host(std::make_shared<chost_v1>(c));
  return c;
}

void set_value(icomponent_v1& probe, const std::string& name, float v) {
  auto p = probe.find_parameter(name);
  ASSERT_TRUE(p) << name;
  value_record r = p->get_value();
  r.set_value_f(v);
  p->set_value(r, true);
}

ps_document expected_grading(icomponent_v1& probe, const ps_document& original) {
  probe.handle_event(host_event(event_render_setup, invalid_id));
  ps_document out = original;
  const bool deep = original.depth == 16;
  auto value = [&](uint32_t s) { return deep ? float(int32_t(s) * 10 - 5) / 327675.0f : float(s) / 255.0f; };
  auto sample = [&](float v) -> uint16_t {
    float s = deep ? (v * 327675.0f + 5.0f) * 0.1f : v * 255.0f;
    const float top = deep ? 32768.0f : 255.0f;
    if (!(s > 0.0f)) s = 0.0f;
    if (s > top) s = top;
    return uint16_t(s);
  };
  for (int32_t y = 0; y < original.height; ++y)
    for (int32_t x = 0; x < original.width; ++x) {
      const float mw = original.has_selection
                           ? float(original.selection[size_t(y) * size_t(original.width) + size_t(x)]) / 255.0f
                           : 1.0f;
      ps_document& o = out;
      float4 in{mw, value(original.channels[0][size_t(y) * size_t(original.width) + size_t(x)]),
                value(original.channels[1][size_t(y) * size_t(original.width) + size_t(x)]),
                value(original.channels[2][size_t(y) * size_t(original.width) + size_t(x)])};
      float4 g;
      probe.transform_color(x, y, in, g);
      o.at(0, x, y) = sample((g.r - in.r) * mw + in.r);
      o.at(1, x, y) = sample((g.g - in.g) * mw + in.g);
      o.at(2, x, y) = sample((g.b - in.b) * mw + in.b);
    }
  return out;
}

}  // namespace lx1::sim
