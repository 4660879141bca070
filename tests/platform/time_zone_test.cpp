/*
 * Sets a zone through TimeZoneScope and checks the offset from UTC, in seconds and positive to the
 * east, at given instants.
 */
#include <gtest/gtest.h>

#include "platform/time_zone.h"
#include "tests/support/time_zone_scope.h"

namespace {

TEST(TimeZone, OffsetAtAnInstantFollowsDaylightSaving) {
  // POSIX rules need no zone database: Central European time.
  TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const int64_t winter = 1704067200;  // 2024-01-01 00:00 UTC
  const int64_t summer = 1719792000;  // 2024-07-01 00:00 UTC
  EXPECT_EQ(TimeZone::LocalUtcOffset(winter), 3600);
  EXPECT_EQ(TimeZone::LocalUtcOffset(summer), 7200);
}

TEST(TimeZone, WestOfUtcAndUtcItself) {
  {
    // POSIX zone strings count hours west of UTC as positive, so EST5 gives -18000 and the -5:30
    // below gives +19800.
    TimeZoneScope zone("EST5");
    EXPECT_EQ(TimeZone::LocalUtcOffset(0), -5 * 3600);
  }
  {
    TimeZoneScope zone("UTC0");
    EXPECT_EQ(TimeZone::LocalUtcOffset(1704067200), 0);
  }
  {
    TimeZoneScope zone("<+0530>-5:30");
    EXPECT_EQ(TimeZone::LocalUtcOffset(1704067200), 5 * 3600 + 1800);
  }
}

}  // namespace
