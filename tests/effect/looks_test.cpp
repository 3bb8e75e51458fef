/*
 * Checks how binary look tables are parsed into 17 by 17 by 17 lattices, and the order of the
 * resource list. The parsing tests have table_bytes serialise a colour function, in some cases
 * damage the bytes, and compare the result of parse_lut_resource with the identity grid or with
 * single nodes. A refused table comes back as the identity, so refusal can only be seen with input
 * that is not an identity table itself.
 */
#include "effect/looks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "fake_utils.h"

namespace lx1 {
namespace {

using testing::table_bytes;

float4 identity_colour(float r, float g, float b) { return {1, r, g, b}; }

TEST(look_tables, parse_refuses_anything_but_an_exact_table) {
  const std::vector<uint8_t> good = table_bytes([](float r, float g, float b) { return float4{1, b, g, r}; });
  const lut_grid parsed = parse_lut_resource(good);
  EXPECT_EQ(parsed[node_index(16, 0, 0)].b, 1.0f);  // red and blue swapped
  EXPECT_FALSE(parsed == make_identity_grid());

  // A full table is 2 bytes and 4913 records of 12 bytes, 58958 in all; these two miss that by one
  // byte either way.
  std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  struct bad_case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"58957 bytes", shorter},
      {"58959 bytes", longer},
      {"edge 16", table_bytes(
                      [](float r, float g, float b) {
                        return float4{1, b, g, r};
                      },
                      16)},
      {"edge 33", table_bytes(
                      [](float r, float g, float b) {
                        return float4{1, b, g, r};
                      },
                      33)},
      {"empty", {}},
      {"value above 1", table_bytes([](float r, float g, float b) {
         return float4{1, r * 1.5f, g, b};
       })},
      {"negative value", table_bytes([](float r, float g, float b) {
         return float4{1, r, g - 0.25f, b};
       })},
      {"NaN", table_bytes([](float r, float g, float b) {
         // 0.5 is exactly node 8 of 16, so only that one red plane holds a NaN, yet the whole
         // table must be refused.
         return float4{1, r, g, r == 0.5f ? std::numeric_limits<float>::quiet_NaN() : b};
       })},
  };
  for (const bad_case& c : cases) EXPECT_TRUE(parse_lut_resource(c.bytes) == make_identity_grid()) << c.what;
}

TEST(look_tables, identity_records_give_the_identity_bit_for_bit) {
  EXPECT_TRUE(parse_lut_resource(table_bytes(identity_colour)) == make_identity_grid());
}

TEST(look_tables, records_run_in_lattice_order) {
  std::vector<uint8_t> bytes = table_bytes(identity_colour);
  // Overwrites the red float of record k: put(17, v) writes bytes 206 to 209.
  const auto put = [&](size_t k, float v) { std::memcpy(bytes.data() + 2 + 12 * k, &v, 4); };
  put(0, 0.11f);
  put(16, 0.22f);
  put(17, 0.33f);
  put(289, 0.44f);
  const lut_grid g = parse_lut_resource(bytes);
  // Blue runs fastest, then green, then red: record 17 is the first with green index 1, record 289
  // = 17 * 17 the first with red index 1.
  EXPECT_EQ(g[node_index(0, 0, 0)].r, 0.11f);
  EXPECT_EQ(g[node_index(0, 0, 16)].r, 0.22f);
  EXPECT_EQ(g[node_index(0, 1, 0)].r, 0.33f);
  EXPECT_EQ(g[node_index(1, 0, 0)].r, 0.44f);
  EXPECT_EQ(g[node_index(1, 0, 0)].a, 1.0f);
}

TEST(look_tables, eighteen_names_in_loading_order) {
  const auto& list = look_resources();
  EXPECT_STREQ(list[0].name, "filmkontrast_100.bin");
  EXPECT_STREQ(list[7].name, "sky_dark_turquoise.bin");
  EXPECT_STREQ(list[17].name, "saturation_minus100_lichter.bin");
  for (const auto& r : list) EXPECT_NE(std::string(r.name).find(".bin"), std::string::npos);
}

}  // namespace
}  // namespace lx1
