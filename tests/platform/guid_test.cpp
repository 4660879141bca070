/*
 * Checks that generated identifiers are 32 upper-case hex digits with the version 4 and variant
 * marks in place, and differ between calls.
 */
#include <gtest/gtest.h>

#include "platform/guid.h"

TEST(Guid, RandomVersion4InUpperCaseHex) {
  std::string a = GuidToHex(CreateGuid());
  std::string b = GuidToHex(CreateGuid());
  ASSERT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(a[12], '4');
  EXPECT_NE(std::string("89AB").find(a[16]), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_EQ(GuidToHex(TGuid{0x01, 0xAB}), "01AB0000000000000000000000000000");
}
