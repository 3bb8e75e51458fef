// The README's table of parameters is the component's own list: names, ranges and defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "parameter_list.h"

namespace lx1 {
namespace {

constexpr const char* header = "| Parameter | Range | Default |\n";

// The table as the README should hold it, made from the component's parameter list.
std::string expected_table() {
  auto component = make_attached_component();
  std::string table = std::string(header) + "|---|---|---|\n";
  if (!component) return table;
  for (const auto& r : parameter_rows(*component)) table += "| " + r.name + " | " + r.range + " | " + r.default_text + " |\n";
  return table;
}

TEST(readme, its_parameter_table_is_the_components_list) {
  std::ifstream f(LX_README, std::ios::binary);
  const std::string readme{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  const std::string expected = expected_table();
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2 + 33);
  // The table: the header line and every line after it that starts with "|".
  const size_t at = readme.find(header);
  ASSERT_NE(at, std::string::npos) << "The README has no parameter table; it should hold:\n" << expected;
  size_t end = at;
  while (end < readme.size() && readme[end] == '|') {
    const size_t line_end = readme.find('\n', end);
    end = line_end == std::string::npos ? readme.size() : line_end + 1;
  }
  EXPECT_EQ(readme.substr(at, end - at), expected) << "The README's parameter table should read:\n" << expected;
}

}  // namespace
}  // namespace lx1
