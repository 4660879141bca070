/*
 * Checks how PDF date text is turned into a clock time with an offset in minutes, and back into
 * text. Because text without a zone takes the local one, each test that depends on it sets the
 * time zone itself and does not rely on the machine. The main rule is that a date keeps its own
 * offset: changing the local zone between loading and saving alters neither the text nor the
 * instant. Input that names no real date gives the null date instead of an exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/utils/pdf_date_time.h"
#include "tests/support/time_zone_scope.h"

namespace {

using TClock = TdxPDFDateTime::TClock;

TEST(PDFDateTime, ParseTable) {
  // In this notation the sign is reversed, so CET-1 is one hour east of UTC. Summer time runs from
  // the last Sunday of March to the last Sunday of October, which is why the July row expects 120
  // and the winter rows 60.
  TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // Offsets are minutes east of UTC, so -05'30' is -(5 * 60 + 30) = -330. Fields left out take
  // their lowest value: "D:2024" is midnight on 1 January. Fields out of range, such as 31
  // February or hour 25, make the whole date null, while a bad zone costs only the zone.
  struct Case {
    const char* text;
    bool isNull;
    TClock clock;
    int offset;
  } cases[] = {
      {"D:2024", false, {2024, 1, 1, 0, 0, 0}, 60},
      {"D:20240231", true, {}, 0},
      {"D:20241231235959+01'00'", false, {2024, 12, 31, 23, 59, 59}, 60},
      {"2024", true, {}, 0},
      {"D:", true, {}, 0},
      {"D:12", true, {}, 0},
      {"D:20x4", false, {2004, 1, 1, 0, 0, 0}, 60},
      {"D:20241301", true, {}, 0},
      {"D:2024010125", true, {}, 0},
      {"D:202401010060", true, {}, 0},
      {"xyD:20240102", false, {2024, 1, 2, 0, 0, 0}, 60},
      {"D:2024'01'\"02\"", false, {2024, 1, 2, 0, 0, 0}, 60},
      {"D:20240101120000Z", false, {2024, 1, 1, 12, 0, 0}, 0},
      {"D:20240101120000Z00'00'", false, {2024, 1, 1, 12, 0, 0}, 0},
      {"D:2024010112Z", false, {2024, 1, 1, 12, 0, 0}, 0},
      {"D:20240101120000-05'30'", false, {2024, 1, 1, 12, 0, 0}, -330},
      {"D:20240101120000+05", false, {2024, 1, 1, 12, 0, 0}, 300},
      {"D:202401011200+01'00'", false, {2024, 1, 1, 12, 0, 0}, 60},
      // A zone that is no zone leaves local time.
      {"D:20240101120000+25'00'", false, {2024, 1, 1, 12, 0, 0}, 60},
      {"D:20240701120000+x", false, {2024, 7, 1, 12, 0, 0}, 120},
      {"D:20240229", false, {2024, 2, 29, 0, 0, 0}, 60},
      {"D:20230229", true, {}, 0},
      {"D:00000101", true, {}, 0},
  };
  for (const Case& c : cases) {
    TdxPDFDateTime date = TdxPDFDateTime::Parse(c.text);
    EXPECT_EQ(date.IsNull(), c.isNull) << c.text;
    // A null date has no meaningful clock or offset, so the rest of the row is not compared.
    if (c.isNull) continue;
    EXPECT_EQ(date.Clock(), c.clock) << c.text;
    EXPECT_EQ(date.OffsetMinutes(), c.offset) << c.text;
  }
}

TEST(PDFDateTime, InstantAndOffsetSurviveLoadAndSave) {
  // Loaded in one zone, saved in another, loaded again: the same instant and text.
  const char* texts[] = {"D:20241231235959+01'00'", "D:20240701120000Z", "D:19991231230000-08'00'",
                         "D:20240310023000+05'45'"};
  for (const char* text : texts) {
    // Declared outside the block so that the date outlives the zone it was read in. The block ends
    // the first zone before the second is set.
    TdxPDFDateTime first;
    {
      TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
      first = TdxPDFDateTime::Parse(text);
    }
    // In this zone the clock jumps from 2:00 to 3:00 on 10 March 2024, so 02:30 in the last text
    // does not exist locally. A save that went through local time would change it.
    TimeZoneScope zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(first.ToPDFText(), text);
    TdxPDFDateTime second = TdxPDFDateTime::Parse(first.ToPDFText());
    EXPECT_EQ(second, first) << text;
    EXPECT_EQ(second.UnixTime(), first.UnixTime()) << text;
  }
}

TEST(PDFDateTime, InstantsValuesAndTheNullDate) {
  TdxPDFDateTime utc = TdxPDFDateTime::Parse("D:20241231235959+01'00'");
  // The instant stays and the clock moves: 23:59:59 at +60 is 22:59:59 at 0, and at -90 it is
  // 21:29:59.
  EXPECT_EQ(utc.WithOffset(0).Clock(), (TClock{2024, 12, 31, 22, 59, 59}));
  EXPECT_EQ(utc.WithOffset(0).ToPDFText(), "D:20241231225959Z");
  EXPECT_EQ(utc.WithOffset(-90).ToPDFText(), "D:20241231212959-01'30'");
  // Value counts days from 30 December 1899, where 1 January 1970 is day 25569. Half a day earlier
  // is 25568.5.
  EXPECT_EQ(TdxPDFDateTime::FromUnixTime(0, 0).Value(), 25569);
  EXPECT_EQ(TdxPDFDateTime::FromUnixTime(-86400 / 2, 0).Value(), 25568.5);
  // Exactly one day before the epoch must land on midnight of 31 December, which checks the
  // rounding of negative seconds to days.
  EXPECT_EQ(TdxPDFDateTime::FromUnixTime(-86400, 0).Clock(), (TClock{1969, 12, 31, 0, 0, 0}));
  EXPECT_TRUE(TdxPDFDateTime().IsNull());
  EXPECT_EQ(TdxPDFDateTime().Value(), dxPDFNullDate);
  EXPECT_EQ(TdxPDFDateTime().ToPDFText(), "");
  // An offset of a full day is refused, and so are the instants below that fall outside the years
  // a date can hold. 253402300799 is the last second of the year 9999.
  EXPECT_TRUE(TdxPDFDateTime::FromClock({2024, 1, 1, 0, 0, 0}, 24 * 60).IsNull());
  EXPECT_TRUE(TdxPDFDateTime::FromUnixTime(int64_t{1} << 62, 0).IsNull());
  EXPECT_TRUE(TdxPDFDateTime::FromUnixTime(253402300800, 0).IsNull());  // year 10000
  EXPECT_FALSE(TdxPDFDateTime::FromUnixTime(253402300799, 0).IsNull());
}

TEST(PDFDateTime, NowCarriesTheLocalOffset) {
  // The name needs angle brackets because it contains a sign and digits. With the reversed sign,
  // -5:30 is 330 minutes east.
  TimeZoneScope zone("<+0530>-5:30");
  TdxPDFDateTime now = TdxPDFDateTime::Now();
  EXPECT_FALSE(now.IsNull());
  EXPECT_EQ(now.OffsetMinutes(), 330);
  // The first 16 characters are "D:" and 14 digits, so the changing time is skipped and just the
  // zone is compared.
  EXPECT_EQ(now.ToPDFText().substr(16), "+05'30'");
  TdxPDFDateTime local = TdxPDFDateTime::FromLocalClock({2024, 1, 1, 12, 0, 0});
  EXPECT_EQ(local.ToPDFText(), "D:20240101120000+05'30'");
  // 1704067200 is midnight UTC on 1 January 2024. Noon adds 43200 seconds and the eastern offset
  // takes off 19800, giving 06:30 UTC.
  EXPECT_EQ(local.UnixTime(), 1704067200 + 12 * 3600 - 330 * 60);
}

}  // namespace
