#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// Sets the TZ variable for the scope's lifetime and puts the old value back.
// POSIX rule strings ("CET-1CEST,M3.5.0,M10.5.0/3") need no zone database.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    FHadOld = old != nullptr;
    if (FHadOld) FOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneScope() {
    if (FHadOld)
      setenv("TZ", FOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  bool FHadOld = false;
  std::string FOld;
};
