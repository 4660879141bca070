#pragma once

#include <cstdint>

// The local time zone of the process (the TZ variable, else the system's zone).
namespace TimeZone {

// The local zone's offset from UTC, in seconds east of UTC, at the instant given
// in seconds since 1970-01-01 00:00 UTC; 0 where the system cannot tell.
int32_t LocalUtcOffset(int64_t unixTime);

}  // namespace TimeZone
