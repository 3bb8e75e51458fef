/*
 * Backs the filter tests with a loaded simulated host, repeatable documents and two references for
 * graded pixels. A test runs the filter on a document through the host, gives a probe the same
 * settings, then compares samples. Both references pass each pixel through the probe's
 * transform_color and blend by selection weight: one works in doubles on the document's own scale
 * and allows a tolerance, the other repeats the float pass and counts exact differences. Set the
 * probe's values before calling either, since each begins with the render setup event.
 */
#include "fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lx1/host.h"
#include "lx1/parameter.h"

namespace lx1::sim {

namespace {
// Key of the filter's entry in host.registry. settings_test.cpp spells out the same string, so
// change both together.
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
  // Replaces the whole entry, so data stored under other keys goes too; the trailing true marks it
  // persistent.
  host.registry[filter_identifier] = {{{code("psc1"), bytes}}, true};
}

ps::four_cc code(const std::string& four) {
  // First character lands in the top byte: "psc1" gives 0x70736331. The uint8_t casts stop a
  // negative char from sign-extending over the other bytes.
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
      // Drops the low 8 bits, which repeat quickly in a generator that wraps at a power of two;
      // the modulus then gives 0 to white inclusive.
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
  // The shared_ptr takes ownership first, because the host attached next is constructed from it.
  std::shared_ptr<icomponent_v1> c(make());
  c->set_host(std::make_shared<chost_v1>(c));
  return c;
}

void set_value(icomponent_v1& probe, const std::string& name, float v) {
  auto p = probe.find_parameter(name);
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_TRUE(p) << name;
  value_record r = p->get_value();
  r.set_value_f(v);
  p->set_value(r, true);
}

size_t samples_unlike_the_pixel_pass(icomponent_v1& probe, const ps_document& original, const ps_document& got) {
  probe.handle_event(host_event(event_render_setup, invalid_id));
  const auto read = [](uint32_t s, int32_t depth) {
    // At 16 bits 0 reads as -5/327675 and 32768 as exactly 1. The signed cast keeps that first
    // value from wrapping.
    return depth == 16 ? static_cast<float>(int32_t(s) * 10 - 5) / 327675.0f : static_cast<float>(s) / 255.0f;
  };
  const auto write = [](float v, int32_t depth) -> uint32_t {
    if (depth == 8) {
      float s = v * 255.0f;
      // Written as a negated test so that NaN also becomes 0 before the integer cast.
      if (!(s > 0.0f)) s = 0.0f;
      if (s > 255.0f) s = 255.0f;
      return static_cast<uint32_t>(s);
    }
    float s = (v * 327675.0f + 5.0f) * 0.1f;
    if (!(s > 0.0f)) s = 0.0f;
    if (s > 32768.0f) s = 32768.0f;
    // Rounds to nearest with halves going down: 2.5 gives 2.
    return static_cast<uint32_t>(std::ceil(s - 0.5f));
  };
  const int32_t w = original.width, h = original.height, depth = original.depth;
  const bool selected = original.has_selection;
  size_t differing = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t at = size_t(y * w + x);
      // The clamp matters for a 16-bit selection, whose 0 reads slightly below zero.
      const float m = selected ? std::clamp(read(original.selection[at], original.selection_depth), 0.0f, 1.0f) : 1.0f;
      const float4 in{m, read(original.channels[0][at], depth), read(original.channels[1][at], depth),
                      read(original.channels[2][at], depth)};
      float4 graded;
      probe.transform_color(x, y, in, graded);
      // Compared exactly afterwards, so keep the float type and this order of operations.
      const float out[3] = {(graded.r - in.r) * m + in.r, (graded.g - in.g) * m + in.g, (graded.b - in.b) * m + in.b};
      for (int c = 0; c < 3; ++c)
        if (got.channels[size_t(c)][at] != write(out[c], depth)) ++differing;
    }
  return differing;
}

ps_document expected_grading(icomponent_v1& probe, const ps_document& original) {
  probe.handle_event(host_event(event_render_setup, invalid_id));
  ps_document out = original;
  const double white = original.depth == 16 ? 32768.0 : 255.0;
  const double selection_white = original.selection_depth == 16 ? 32768.0 : 255.0;
  for (int32_t y = 0; y < original.height; ++y)
    for (int32_t x = 0; x < original.width; ++x) {
      const size_t at = size_t(y) * size_t(original.width) + size_t(x);
      const double weight = original.has_selection ? original.selection[at] / selection_white : 1.0;
      double in[3];
      for (int c = 0; c < 3; ++c) in[c] = original.channels[size_t(c)][at] / white;
      float4 graded;
      probe.transform_color(x, y, float4{float(weight), float(in[0]), float(in[1]), float(in[2])}, graded);
      const double g[3] = {graded.r, graded.g, graded.b};
      for (int c = 0; c < 3; ++c) {
        // With weight 0.2, input 0.4 and graded 0.8 this gives 0.48, stored at 8 bits as 122 (from
        // 122.4).
        const double v = std::clamp((g[c] - in[c]) * weight + in[c], 0.0, 1.0);
        out.at(c, x, y) = uint16_t(std::lround(v * white));
      }
    }
  return out;
}

void expect_grading(const ps_document& got, icomponent_v1& probe, const ps_document& original) {
  ASSERT_EQ(got.channels.size(), original.channels.size());
  const ps_document want = expected_grading(probe, original);
  const int32_t tolerance = original.depth == 16 ? 2 : 1;
  size_t off = 0, moved = 0;
  std::string first;
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < want.channels[size_t(c)].size(); ++i) {
      const int32_t g = got.channels[size_t(c)][i], w = want.channels[size_t(c)][i];
      // The count rises only past the tolerance, and the message keeps the first such sample.
      if (std::abs(g - w) > tolerance && off++ == 0)
        first = "channel " + std::to_string(c) + " sample " + std::to_string(i) + ": " + std::to_string(g) +
                " for " + std::to_string(w);
      // Checked against the original without tolerance: 100 turned into 101 passes the test above
      // but counts here.
      if (original.has_selection && original.selection[i] == 0 && g != original.channels[size_t(c)][i]) ++moved;
    }
  EXPECT_EQ(off, 0u) << first;
  EXPECT_EQ(moved, 0u) << "unselected samples changed";
}

}  // namespace lx1::sim
