#include "native/resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lx1/utils.h"

namespace lx1::testing {
// Defined by the test program's own resource library (tests/framework/resources/).
const native::resource_table& test_resources();
}  // namespace lx1::testing

namespace lx1 {
namespace {

class Resources : public ::testing::Test {
 protected:
  void SetUp() override { native::add_resource_table(testing::test_resources()); }
};

TEST_F(Resources, AreFoundByFileNameIgnoringCase) {
  const std::string probe = "velvane resource probe\n";
  for (const char* name : {"Resource_Probe.txt", "RESOURCE_PROBE.TXT", "resource_probe.txt", "rEsOuRcE_pRoBe.TxT"}) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(get_utils().load_resource_data(name, out)) << name;
    EXPECT_EQ(std::string(out.begin(), out.end()), probe) << name;
  }
}

TEST_F(Resources, AnEmptyResourceIsFoundWithNoBytes) {
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_TRUE(get_utils().load_resource_data("EMPTY_PROBE.BIN", out));
  EXPECT_TRUE(out.empty());
}

TEST_F(Resources, AMissingNameIsNotFound) {
  for (const char* name : {"missing.bin", "", "nested/Resource_Probe.txt", "Resource_Probe", "Resource_Probe.txt "}) {
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(get_utils().load_resource_data(name, out)) << name;
    EXPECT_TRUE(out.empty()) << name;
  }
}

TEST_F(Resources, TestDataIsNotPartOfTheModuleResources) {
  const native::resource_table& shipped = native::module_resources();
  for (std::size_t i = 0; i < shipped.count; ++i) {
    const native::resource_entry& e = shipped.entries[i];
    EXPECT_FALSE(native::names_equal_ignoring_case(e.name, "Resource_Probe.txt"));
    // Every shipped resource is reachable by its name in upper case.
    std::string upper = e.name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    std::vector<uint8_t> out;
    ASSERT_TRUE(get_utils().load_resource_data(upper, out)) << e.name;
    EXPECT_EQ(out.size(), e.size) << e.name;
  }
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + size_t(i));
  return v;
}

// The adapters open every editor window with the icon "lx_icon": the module carries it,
// with the usual sizes, each an uncompressed 32-bit image (the kind window layers read).
TEST(ShippedResources, WindowIconHasSeveral32BitSizes) {
  std::vector<uint8_t> ico;
  ASSERT_TRUE(get_utils().load_resource_data("lx_icon.ico", ico));  // as the window class asks
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le(ico, 0, 2), 0u);
  EXPECT_EQ(le(ico, 2, 2), 1u);  // an icon, not a cursor
  const uint32_t count = le(ico, 4, 2);
  std::vector<uint32_t> sizes;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + 16 * size_t(i);
    const uint32_t w = le(ico, at, 1), h = le(ico, at + 1, 1), bytes = le(ico, at + 8, 4), offset = le(ico, at + 12, 4);
    SCOPED_TRACE(w);
    EXPECT_EQ(w, h);
    EXPECT_EQ(le(ico, at + 6, 2), 32u);
    ASSERT_LE(uint64_t(offset) + bytes, ico.size());
    // The bitmap header: 40 bytes, twice the height (colour rows and mask), 32 bits, no
    // compression; then the colour rows and a one-bit mask with rows of whole 32-bit words.
    EXPECT_EQ(le(ico, offset, 4), 40u);
    EXPECT_EQ(le(ico, offset + 4, 4), w);
    EXPECT_EQ(le(ico, offset + 8, 4), 2 * h);
    EXPECT_EQ(le(ico, offset + 14, 2), 32u);
    EXPECT_EQ(le(ico, offset + 16, 4), 0u);
    EXPECT_EQ(bytes, 40 + w * h * 4 + (w + 31) / 32 * 4 * h);
    // Not blank: some pixels opaque, the corners transparent.
    const size_t pixels = offset + 40;
    EXPECT_EQ(ico.at(pixels + 3), 0u);
    EXPECT_EQ(ico.at(pixels + (size_t(h / 2) * w + w / 2) * 4 + 3), 255u);
    sizes.push_back(w);
  }
  EXPECT_THAT(sizes, ::testing::IsSupersetOf({16u, 32u, 48u}));
}

TEST(ResourceNames, CompareIgnoringAsciiCaseOnly) {
  EXPECT_TRUE(native::names_equal_ignoring_case("FILM_1.bin", "film_1.BIN"));
  EXPECT_FALSE(native::names_equal_ignoring_case("FILM_1.bin", "FILM_1.bi"));
  EXPECT_FALSE(native::names_equal_ignoring_case("FILM_1.bin", "FILM_2.bin"));
  EXPECT_FALSE(native::names_equal_ignoring_case("\xC3\x84.bin", "\xC3\xA4.bin"));  // no case folding past ASCII
  EXPECT_TRUE(native::names_equal_ignoring_case("", ""));
}

}  // namespace
}  // namespace lx1
