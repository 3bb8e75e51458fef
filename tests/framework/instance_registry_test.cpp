// The process-wide instance map: removing an instance looks only at its own identifier.
#include <gtest/gtest.h>

#include <memory>

#include "lx1/instance_registry.h"

namespace lx1 {
namespace {

TEST(InstanceRegistry, ErasesTheExpectedEntryUnderItsIdentifierOnly) {
  instance_registry<std::shared_ptr<int>> registry;
  const auto shared = std::make_shared<int>(1), other = std::make_shared<int>(2);
  // The same entry under two identifiers: removing the second leaves the first.
  registry.insert_or_get(5, shared);
  registry.insert_or_get(9, shared);
  registry.insert_or_get(7, other);
  EXPECT_TRUE(registry.erase(9, shared));
  EXPECT_FALSE(registry.find(9).has_value());
  ASSERT_TRUE(registry.find(5).has_value());
  EXPECT_EQ(*registry.find(5), shared);
  // Another entry under the identifier, or none, is left as it is.
  EXPECT_FALSE(registry.erase(7, shared));
  EXPECT_FALSE(registry.erase(11, shared));
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_TRUE(registry.erase(7, other));
  EXPECT_EQ(registry.size(), 1u);
}

}  // namespace
}  // namespace lx1
