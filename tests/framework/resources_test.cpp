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

TEST(ResourceNames, CompareIgnoringAsciiCaseOnly) {
  EXPECT_TRUE(native::names_equal_ignoring_case("FILM_1.bin", "film_1.BIN"));
  EXPECT_FALSE(native::names_equal_ignoring_case("FILM_1.bin", "FILM_1.bi"));
  EXPECT_FALSE(native::names_equal_ignoring_case("FILM_1.bin", "FILM_2.bin"));
  EXPECT_FALSE(native::names_equal_ignoring_case("\xC3\x84.bin", "\xC3\xA4.bin"));  // no case folding past ASCII
  EXPECT_TRUE(native::names_equal_ignoring_case("", ""));
}

}  // namespace
}  // namespace lx1
