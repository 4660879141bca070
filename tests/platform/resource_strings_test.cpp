#include <gtest/gtest.h>

#include "platform/resource_strings.h"

TEST(ResourceStrings, TablesOverridesAndUnregistration) {
  auto& repository = TdxResourceStringsRepository::Instance();
  repository.Register("TestProductA", {{"testA1", "one"}, {"testShared", "from A"}});
  // A second table of the same product is added, not dropped.
  repository.Register("TestProductA", {{"testA2", "two"}});
  repository.Register("TestProductB", {{"testShared", "from B"}, {"testB1", "bee"}});
  EXPECT_EQ(repository.GetText("testA2"), "two");
  EXPECT_EQ(repository.GetText("testShared"), "from A");  // the first registration holds

  repository.SetOverride("testA1", "uno");
  EXPECT_EQ(repository.GetText("testA1"), "uno");
  repository.ClearOverrides();
  EXPECT_EQ(repository.GetText("testA1"), "one");

  // B's unregistration leaves A's text of the shared identifier alone.
  repository.Unregister("TestProductB");
  EXPECT_EQ(repository.GetText("testShared"), "from A");
  EXPECT_EQ(repository.GetText("testB1"), "testB1");
  repository.Unregister("TestProductA");
  EXPECT_FALSE(repository.IsRegistered("TestProductA"));
  EXPECT_EQ(repository.GetText("testA1"), "testA1");
}
