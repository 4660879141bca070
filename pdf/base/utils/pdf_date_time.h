#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The date-time value that stands for an absent date (days on the date-time scale below).
constexpr double dxPDFNullDate = -700000;

// A date of the document model: an instant, and the offset from UTC of the
// clock that wrote it. A PDF date read from a file keeps both, so writing it
// back names the same instant with the same offset, however often the file is
// loaded and saved and wherever. A date without a zone is taken as local time
// at that date; dates the program makes (Now) carry the local offset.
// The default value is the null date, which marks an absent date.
class TdxPDFDateTime {
 public:
  // A clock reading: the date and time as the writer's clock showed them.
  struct TClock {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool operator==(const TClock&) const = default;
  };

  TdxPDFDateTime() = default;
  // The clock reading at an offset in minutes east of UTC; the null date when
  // the reading is no valid date and time (years 1 to 9999).
  static TdxPDFDateTime FromClock(const TClock& clock, int32_t offsetMinutes);
  // A local clock reading: the offset is the local zone's at that time.
  static TdxPDFDateTime FromLocalClock(const TClock& clock);
  // The instant in seconds since 1970-01-01 00:00 UTC, shown at the offset;
  // the null date when that clock lies outside the years 1 to 9999.
  static TdxPDFDateTime FromUnixTime(int64_t unixTime, int32_t offsetMinutes);
  static TdxPDFDateTime Now();
  static TdxPDFDateTime Null() { return TdxPDFDateTime(); }

  // A PDF date text (D:YYYYMMDDHHmmSSOHH'mm'), read leniently: everything before
  // the first "D" is dropped, quotes and apostrophes are ignored, a non-digit
  // counts as 0, missing fields take their defaults and a missing or malformed
  // zone means local time. The null date when there is no "D", fewer than four
  // characters remain, or the reading is no valid date and time.
  static TdxPDFDateTime Parse(std::string_view text);
  // "D:", the clock reading as YYYYMMDDHHmmSS, then "Z" for UTC or the offset
  // as +HH'mm' / -HH'mm'; empty text for the null date.
  std::string ToPDFText() const;

  bool IsNull() const { return FIsNull; }
  // Seconds since 1970-01-01 00:00 UTC.
  int64_t UnixTime() const { return FUnixTime; }
  int32_t OffsetMinutes() const { return FOffsetMinutes; }
  // The writer's clock reading (all zero for the null date).
  TClock Clock() const;
  // The same instant on another clock.
  TdxPDFDateTime WithOffset(int32_t offsetMinutes) const;
  // Days since 1899-12-30 00:00 UTC with the time as the fraction; dxPDFNullDate for the null date.
  double Value() const;

  // Same instant and same offset (or both null).
  bool operator==(const TdxPDFDateTime&) const = default;

 private:
  bool FIsNull = true;
  int64_t FUnixTime = 0;
  int32_t FOffsetMinutes = 0;
};
