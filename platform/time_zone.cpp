/*
 * Asks the C library for the local time, daylight saving included, and returns its offset.
 */
#include "platform/time_zone.h"

#include <ctime>

namespace TimeZone {

int32_t LocalUtcOffset(int64_t unixTime) {
  time_t time = static_cast<time_t>(unixTime);
  struct tm local {};
  if (localtime_r(&time, &local) == nullptr) return 0;
  return static_cast<int32_t>(local.tm_gmtoff);
}

}  // namespace TimeZone
