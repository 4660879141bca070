/*
 * Converts between calendar clock readings, Unix seconds with a UTC offset, and PDF date text.
 * Parse reads the fields and zone, then goes through FromClock or FromLocalClock, which validate
 * the reading and turn it into UTC seconds; Clock reverses this for ToPDFText by adding the offset
 * back. Day counts use integer arithmetic on 400-year eras, so no system calendar function is
 * involved. Input out of range gives the null date rather than an exception.
 */
#include "pdf/base/utils/pdf_date_time.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/time_zone.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 1899-12-30 (the date-time scale) to 1970-01-01.
constexpr double kUnixEpochDays = 25569;

// Rounds toward minus infinity, where C++ division rounds toward zero. Times before 1970 need
// this: -1 second divided by 86400 gives day -1, leaving second 86399, which is 1969-12-31
// 23:59:59.
int64_t FloorDivide(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last, where it shifts no other month.
  year -= month <= 2;
  int64_t era = FloorDivide(year, 400);
  int64_t yearOfEra = year - era * 400;
  // Months from March on repeat in groups of five with 153 days, so (153 * m + 2) / 5 is the
  // number of days before month m: 0 for March, 31 for April, 61 for May.
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. For that date the
  // year becomes 1969, the era 4 and dayOfEra 135080; 584388 + 135080 - 719468 is 0.
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil; the two must keep the same March-based year and the same
// constants, or dates would change between reading and writing.
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  days += 719468;
  int64_t era = FloorDivide(days, 146097);
  int64_t dayOfEra = days - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: for 146096 the sum is 145999, giving year 399, while without it 146000 would give year
  // 400.
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = yearOfEra + era * 400 + (month <= 2);
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; IsValidClock tests the month before calling
// this.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidClock(const TdxPDFDateTime::TClock& c) {
  return c.Year >= 1 && c.Year <= 9999 && c.Month >= 1 && c.Month <= 12 && c.Day >= 1 &&
         c.Day <= DaysInMonth(c.Year, c.Month) && c.Hour >= 0 && c.Hour <= 23 && c.Minute >= 0 &&
         c.Minute <= 59 && c.Second >= 0 && c.Second <= 59;
}

// Seconds since 1970 of the reading taken as UTC.
int64_t ClockSeconds(const TdxPDFDateTime::TClock& c) {
  return DaysFromCivil(c.Year, c.Month, c.Day) * kSecondsPerDay + c.Hour * 3600 + c.Minute * 60 +
         c.Second;
}

// 23 hours 59 minutes, the largest offset ParseZone can produce and the largest that fits the
// two-digit hour ToPDFText writes.
constexpr int32_t kMaxOffsetMinutes = 24 * 60 - 1;

int DigitValue(char c) {
  return c >= '0' && c <= '9' ? c - '0' : 0;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The zone part after the seconds: "Z", or a sign, two hour digits and optionally two minute
// digits.
bool ParseZone(std::string_view zone, int32_t& offsetMinutes) {
  // Expects text without apostrophes, which Parse has removed: +05'30' arrives as "+0530" and
  // gives 330. Without two minute digits the minutes stay 0, and offsetMinutes is written only on
  // success.
  if (zone.empty()) return false;
  if (zone[0] == 'Z' || zone[0] == 'z') {
    offsetMinutes = 0;
    return true;
  }
  if (zone[0] != '+' && zone[0] != '-') return false;
  if (zone.size() < 3 || !IsDigit(zone[1]) || !IsDigit(zone[2])) return false;
  int hours = DigitValue(zone[1]) * 10 + DigitValue(zone[2]);
  int minutes = 0;
  if (zone.size() >= 5 && IsDigit(zone[3]) && IsDigit(zone[4]))
    minutes = DigitValue(zone[3]) * 10 + DigitValue(zone[4]);
  if (hours > 23 || minutes > 59) return false;
  offsetMinutes = (hours * 60 + minutes) * (zone[0] == '-' ? -1 : 1);
  return true;
}

}  // namespace

TdxPDFDateTime TdxPDFDateTime::FromClock(const TClock& clock, int32_t offsetMinutes) {
  if (!IsValidClock(clock) || offsetMinutes < -kMaxOffsetMinutes ||
      offsetMinutes > kMaxOffsetMinutes)
    return Null();
  TdxPDFDateTime result;
  result.FIsNull = false;
  result.FOffsetMinutes = offsetMinutes;
  // Clocks east of UTC are ahead, so the offset is subtracted: 12:00 at +120 is 10:00 UTC.
  result.FUnixTime = ClockSeconds(clock) - int64_t{offsetMinutes} * 60;
  return result;
}

TdxPDFDateTime TdxPDFDateTime::FromLocalClock(const TClock& clock) {
  if (!IsValidClock(clock)) return Null();
  // The offset at the reading taken as UTC is close; the offset at that guess is the one.
  int64_t local = ClockSeconds(clock);
  // LocalUtcOffset works in seconds. Suppose a zone goes from +1 to +2 hours at 01:00 UTC and the
  // clock shows 01:30 that day: read as UTC this gives +2, but two hours earlier the offset is
  // still +1, which is the one used.
  int32_t guess = TimeZone::LocalUtcOffset(local);
  int32_t offset = TimeZone::LocalUtcOffset(local - guess);
  // Offsets in files have whole minutes; the clock reading stays as given.
  return FromClock(clock, std::clamp(offset / 60, -kMaxOffsetMinutes, kMaxOffsetMinutes));
}

TdxPDFDateTime TdxPDFDateTime::FromUnixTime(int64_t unixTime, int32_t offsetMinutes) {
  if (offsetMinutes < -kMaxOffsetMinutes || offsetMinutes > kMaxOffsetMinutes) return Null();
  // Beyond these limits the clock's year has more than four digits.
  constexpr int64_t kLimit = int64_t{400000} * 366 * kSecondsPerDay;
  // Bounding the input first keeps the offset addition in Clock from overflowing and its year
  // within int; the exact test on the year follows.
  if (unixTime < -kLimit || unixTime > kLimit) return Null();
  TdxPDFDateTime result;
  result.FIsNull = false;
  result.FUnixTime = unixTime;
  result.FOffsetMinutes = offsetMinutes;
  // The year is tested on the clock at this offset, so an instant in the last hours of 9999 UTC is
  // refused with an eastern offset that carries it into 10000.
  TClock clock = result.Clock();
  if (clock.Year < 1 || clock.Year > 9999) return Null();
  return result;
}

TdxPDFDateTime TdxPDFDateTime::Now() {
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  return FromUnixTime(now, TimeZone::LocalUtcOffset(now) / 60);
}

TdxPDFDateTime::TClock TdxPDFDateTime::Clock() const {
  TClock clock;
  if (FIsNull) return clock;
  int64_t local = FUnixTime + int64_t{FOffsetMinutes} * 60;
  int64_t days = FloorDivide(local, kSecondsPerDay);
  int64_t seconds = local - days * kSecondsPerDay;
  int64_t year;
  CivilFromDays(days, year, clock.Month, clock.Day);
  clock.Year = static_cast<int>(year);
  clock.Hour = static_cast<int>(seconds / 3600);
  clock.Minute = static_cast<int>(seconds / 60 % 60);
  clock.Second = static_cast<int>(seconds % 60);
  return clock;
}

TdxPDFDateTime TdxPDFDateTime::WithOffset(int32_t offsetMinutes) const {
  if (FIsNull) return Null();
  return FromUnixTime(FUnixTime, offsetMinutes);
}

double TdxPDFDateTime::Value() const {
  if (FIsNull) return dxPDFNullDate;
  // The offset plays no part, so equal instants give equal values: 1970-01-01 12:00 UTC is 25569.5
  // on every clock.
  return static_cast<double>(FUnixTime) / kSecondsPerDay + kUnixEpochDays;
}

TdxPDFDateTime TdxPDFDateTime::Parse(std::string_view text) {
  size_t start = text.find('D');
  if (start == std::string_view::npos) return Null();
  std::string s(text.substr(start));
  if (s.compare(0, 2, "D:") == 0) s.erase(0, 2);
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '"' || c == '\''; }),
          s.end());
  if (s.size() < 4) return Null();
  TClock clock;
  clock.Year =
      DigitValue(s[0]) * 1000 + DigitValue(s[1]) * 100 + DigitValue(s[2]) * 10 + DigitValue(s[3]);
  size_t position = 4;
  // Two characters each; a field cut short, or the start of the zone, leaves the rest at their
  // defaults.
  auto field = [&](int defaultValue) {
    // The position moves only when two characters are left, so it never passes the end of the text
    // and the substr for the zone cannot throw.
    if (s.size() - position < 2) return defaultValue;
    char first = s[position];
    if (first == 'Z' || first == 'z' || first == '+' || first == '-') return defaultValue;
    int value = DigitValue(first) * 10 + DigitValue(s[position + 1]);
    position += 2;
    return value;
  };
  // The order of these calls is the order of the text, as each moves the position. In
  // "20240229+0100" the hour meets the sign, so the time stays 00:00:00 and the zone is read from
  // there, giving 2024-02-28 23:00 UTC.
  clock.Month = field(1);
  clock.Day = field(1);
  clock.Hour = field(0);
  clock.Minute = field(0);
  clock.Second = field(0);
  int32_t offsetMinutes = 0;
  if (ParseZone(std::string_view(s).substr(position), offsetMinutes))
    return FromClock(clock, offsetMinutes);
  return FromLocalClock(clock);
}

std::string TdxPDFDateTime::ToPDFText() const {
  if (FIsNull) return {};
  TClock c = Clock();
  char text[40];
  std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", c.Year, c.Month, c.Day, c.Hour,
                c.Minute, c.Second);
  std::string result = text;
  if (FOffsetMinutes == 0) return result + "Z";
  // The sign is written separately, so the division and remainder work on the magnitude: -210
  // becomes -03'30', which Parse reads back as -210.
  int32_t offset = FOffsetMinutes < 0 ? -FOffsetMinutes : FOffsetMinutes;
  std::snprintf(text, sizeof text, "%c%02d'%02d'", FOffsetMinutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return result + text;
}
