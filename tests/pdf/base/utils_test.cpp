/*
 * Checks the general helpers of the PDF library: number and text conversion, splitting,
 * formatting, array editing, error texts, the parallel loop and saving to disk. Many of the tests
 * are tables of local Case records, in which inputs stand beside exact results, so a row is the
 * place to look up or extend a rule. Two tests override texts in the process-wide string
 * repository and clear the overrides before they end, because later tests read the same
 * repository. The file tests work in a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_task.h"
#include "pdf/base/utils/pdf_texts.h"
#include "pdf/base/utils/pdf_utils.h"
#include "platform/resource_strings.h"
#include "platform/stream.h"

namespace fs = std::filesystem;

namespace {

// Taking int lets character and hexadecimal literals stand in one list without narrowing errors,
// as in {'a', 0xE9}. Values keep their low byte.
TBytes Bytes(std::initializer_list<int> values) {
  TBytes result;
  for (int v : values) result.push_back(static_cast<uint8_t>(v));
  return result;
}

// A run goes on while the pages rise or fall by one in the same direction. In {7, 6, 5, 9, 10} the
// 9 breaks the falling run and starts a new one, giving "7-5,9-10". A repeated page also breaks a
// run, so {4, 4, 5} gives "4,4-5".
TEST(PDFUtils, PageRanges) {
  struct Case {
    std::vector<int> pages;
    const char* text;
  } cases[] = {{{1, 2, 3, 5}, "1-3,5"},
               {{3, 2, 1}, "3-1"},
               {{1, 2, 4, 5}, "1-2,4-5"},
               {{1, 3}, "1,3"},
               {{5}, "5"},
               {{}, ""},
               {{7, 6, 5, 9, 10}, "7-5,9-10"},
               {{1, 2, 1, 2}, "1-2,1-2"},
               {{4, 4, 5}, "4,4-5"},
               {{2147483647, -2147483647 - 1}, "2147483647,-2147483648"}};
  // The last row guards against overflow: with wrapping arithmetic, the largest int followed by
  // the smallest would look like a step of one and be joined into a run.
  for (const auto& c : cases)
    EXPECT_EQ(TdxPDFUtils::ConvertToPageRanges(c.pages), c.text) << c.text;

  std::vector<int> oneToFive{1, 2, 3, 4, 5};
  // The last argument selects zero-based pages. With five pages, 1 to 5 is valid when counted from
  // one, and 0 to 4 when counted from zero.
  EXPECT_TRUE(TdxPDFUtils::IsPageRangeValid(oneToFive, 5, false));
  EXPECT_FALSE(TdxPDFUtils::IsPageRangeValid(oneToFive, 5, true));
  EXPECT_TRUE(TdxPDFUtils::IsPageRangeValid({0, 4}, 5, true));
  EXPECT_FALSE(TdxPDFUtils::IsPageRangeValid({0, 4}, 5, false));
  // An empty list is not a valid range.
  EXPECT_FALSE(TdxPDFUtils::IsPageRangeValid({}, 5, false));
  EXPECT_EQ(TdxPDFUtils::ConvertToPageIndexes(3), (std::vector<int>{0, 1, 2}));
  // A negative count gives no indexes instead of failing.
  EXPECT_TRUE(TdxPDFUtils::ConvertToPageIndexes(-1).empty());
}

TEST(PDFUtils, RoundingOfNumbers) {
  // The two conversions round differently on purpose. 2.5 becomes 3 as an integer but 2 as a byte.
  // For -1.7, adding 0.5 gives -1.2, cut to -1, while the byte rounds to -2 and keeps the low byte
  // 254. 255.5 rounds to 256, whose low byte is 0.
  struct Case {
    double value;
    int32_t toInt;   // + 0.5, truncated toward zero
    uint8_t toByte;  // half to even, low byte
  } cases[] = {{-1.7, -1, 254},   {2.5, 3, 2},     {3.5, 4, 4},   {-2.5, -2, 254}, {0.49, 0, 0},
               {255.4, 255, 255}, {255.5, 256, 0}, {256, 256, 0}, {-0.5, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(TdxPDFUtils::ConvertToInt(c.value), c.toInt) << c.value;
    EXPECT_EQ(TdxPDFUtils::ConvertToByte(c.value), c.toByte) << c.value;
  }
  // Out of range and NaN never reach an undefined conversion.
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(1e300), INT32_MAX);
  // Integers stop at the limits of the type and NaN gives the undefined number; the byte
  // conversion gives 0 in such cases.
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(-1e300), INT32_MIN);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(std::nan("")), dxPDFUndefinedNumber);
  EXPECT_EQ(TdxPDFUtils::ConvertToByte(1e300), 0);
  EXPECT_EQ(TdxPDFUtils::ConvertToByte(std::nan("")), 0);
}

TEST(PDFUtils, ConversionsFromObjects) {
  // 2.5 and 3.5 together tell half to even, which gives 2 and 4, from half up, which gives 3 and
  // 4.
  TdxPDFDouble half(2.5), oddHalf(3.5), real(-1.25);
  TdxPDFNumericObject numeric(7.5);
  TdxPDFInteger integer(42), huge(int64_t{5000000000});
  TdxPDFName name("N");
  TdxPDFString string("s");
  TdxPDFBoolean yes(true);
  TdxPDFNull null;
  TdxPDFReference reference(3, 0);

  EXPECT_EQ(TdxPDFUtils::ConvertToInt(&half), 2);  // half to even
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(&oddHalf), 4);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(&numeric), 8);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(&integer), 42);
  // 5000000000 does not fit 32 bits and is held at the maximum instead of wrapping.
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(&huge), INT32_MAX);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(&name), dxPDFUndefinedNumber);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(nullptr), dxPDFUndefinedNumber);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(&half, 9), 9);  // only integers count
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(&integer, 9), 42);

  EXPECT_EQ(TdxPDFUtils::ConvertToDouble(&real), -1.25);
  EXPECT_EQ(TdxPDFUtils::ConvertToDouble(&integer), 42);
  EXPECT_EQ(TdxPDFUtils::ConvertToDouble(&name), dxPDFUndefinedNumber);
  // The default replaces a missing object. An object of the wrong type gives the undefined number
  // even when a default is passed.
  EXPECT_EQ(TdxPDFUtils::ConvertToDouble(nullptr, 5.0), 5.0);
  EXPECT_EQ(TdxPDFUtils::ConvertToDouble(&name, 5.0),
            dxPDFUndefinedNumber);  // a PDF object, not a number

  EXPECT_EQ(TdxPDFUtils::ConvertToSingle(nullptr), -2147483648.0f);
  EXPECT_EQ(TdxPDFUtils::ConvertToSingle(&null), -2147483648.0f);
  // A float cannot hold -2147483647 exactly and rounds it to -2147483648, so in single precision
  // this marker equals the one for a missing object.
  EXPECT_EQ(TdxPDFUtils::ConvertToSingle(&name), -2147483647.0f);
  EXPECT_EQ(TdxPDFUtils::ConvertToSingle(&real), -1.25f);

  EXPECT_TRUE(TdxPDFUtils::ConvertToBoolean(&yes, false));
  EXPECT_TRUE(TdxPDFUtils::ConvertToBoolean(&integer, true));
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(&name), "N");
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(&string), "s");
  // Objects other than names and strings give an empty text; the number is not formatted.
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(&integer), "");
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(nullptr), "");
  EXPECT_TRUE(TdxPDFUtils::IsReference(&reference));
  EXPECT_FALSE(TdxPDFUtils::IsReference(&integer));
  EXPECT_FALSE(TdxPDFUtils::IsReference(nullptr));

  TdxPDFArray array;
  array.Add(1);
  array.Add(2.5);
  array.AddName("x");
  // An element that is not a number keeps its place as the undefined number, so indexes still
  // match those of the PDF array.
  EXPECT_EQ(TdxPDFUtils::ArrayToDoubleArray(&array),
            (std::vector<double>{1, 2.5, dxPDFUndefinedNumber}));
  EXPECT_TRUE(TdxPDFUtils::ArrayToDoubleArray(nullptr).empty());

  EXPECT_FALSE(TdxPDFUtils::IsDoubleValid(TdxPDFUtils::CreateUndefinedRange().Min));
  // The value just above the undefined number is also reserved, and the valid range starts at plus
  // 2.
  EXPECT_FALSE(TdxPDFUtils::IsIntegerValid(dxPDFUndefinedNumber + 1));
  EXPECT_TRUE(TdxPDFUtils::IsIntegerValid(dxPDFUndefinedNumber + 2));
}

// The same byte can mean different characters: 0x80 is the euro sign in Windows-1252 and a bullet
// in PDFDocEncoding. Input that cannot be decoded, such as a lone surrogate or half a UTF-8
// sequence, gives an empty text instead of replacement characters.
TEST(PDFUtils, TextDecodings) {
  struct Case {
    const char* what;
    // The conversions run while the table is built, and the results are compared as UTF-8.
    std::string got, expected;
  } cases[] = {
      {"BOM and A", TdxPDFUtils::ConvertToStr(Bytes({0xFE, 0xFF, 0x00, 0x41})), "A"},
      {"single FE is 1252", TdxPDFUtils::ConvertToStr(Bytes({0xFE})), "\xC3\xBE"},
      {"1252 euro", TdxPDFUtils::ConvertToStr(Bytes({0x80})), "\xE2\x82\xAC"},
      {"PDFDoc bullet", TdxPDFUtils::ConvertToText(Bytes({0x80})), "\xE2\x80\xA2"},
      {"PDFDoc 16", TdxPDFUtils::ConvertToText(Bytes({0x16})), "\x17"},
      {"first character dropped", TdxPDFUtils::ConvertToStr(Bytes({0x00, 0x41, 0x00, 0x42}), 4),
       "B"},
      {"length cuts", TdxPDFUtils::ConvertToStr(Bytes({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}), 4),
       "A"},
      {"odd length fails", TdxPDFUtils::ConvertToStr(Bytes({0xFE, 0xFF, 0x00}), 3), ""},
      {"length past the end", TdxPDFUtils::ConvertToStr(Bytes({0xFE, 0xFF, 0x00, 0x43}), 99), "C"},
      {"unicode", TdxPDFUtils::ConvertToUnicode(Bytes({0xFE, 0xFF, 0x04, 0x1F})), "\xD0\x9F"},
      {"big endian", TdxPDFUtils::ConvertToBigEndianUnicode(Bytes({0x00, 0x41})), "A"},
      {"lone surrogate", TdxPDFUtils::ConvertToBigEndianUnicode(Bytes({0xD8, 0x00})), ""},
      {"range", TdxPDFUtils::ConvertToBigEndianUnicode(Bytes({0x00, 0x41, 0x00, 0x42}), 2, 2), "B"},
      {"range outside", TdxPDFUtils::ConvertToBigEndianUnicode(Bytes({0x00, 0x41}), 1, 2), ""},
      {"ascii", TdxPDFUtils::ConvertToASCIIString(Bytes({'a', 'b'})), "ab"},
      {"not ascii", TdxPDFUtils::ConvertToASCIIString(Bytes({'a', 0xE9})), ""},
      {"utf-8", TdxPDFUtils::ConvertToUTF8String(Bytes({0xC3, 0xA9})), "\xC3\xA9"},
      {"bad utf-8", TdxPDFUtils::ConvertToUTF8String(Bytes({0xC3})), ""},
      {"string utf-8", TdxPDFUtils::ConvertToString(Bytes({0xC3, 0xA9})), "\xC3\xA9"},
      {"string ansi", TdxPDFUtils::ConvertToString(Bytes({0xE9})), "\xC3\xA9"},
      {"string empty", TdxPDFUtils::ConvertToString({}), ""},
  };
  // With a length argument, the first two bytes are skipped without a look at whether they are a
  // byte order mark, so 00 41 00 42 gives "B". The length counts those two bytes: 4 leaves room
  // for one character. A length past the end is cut to the data.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  EXPECT_TRUE(TdxPDFUtils::IsUnicode(Bytes({0xFE, 0xFF})));
  // Both bytes of the mark are needed; a single FE is ordinary text.
  EXPECT_FALSE(TdxPDFUtils::IsUnicode(Bytes({0xFE})));
  // The limit lies between the tilde, 0x7E, and 0x7F.
  EXPECT_TRUE(TdxPDFUtils::IsUnicodeString("a\x7F"));
  EXPECT_FALSE(TdxPDFUtils::IsUnicodeString("a~"));
  // The round trip must keep zero bytes and bytes above 0x7F, so the text is a byte container
  // here.
  EXPECT_EQ(TdxPDFUtils::StrToByteArray(TdxPDFUtils::BytesToStr(Bytes({0, 0xFF}))),
            Bytes({0, 0xFF}));
  EXPECT_TRUE(TdxPDFUtils::StartsWith("abc", "ab"));
  // An empty prefix does not match, unlike in the standard library.
  EXPECT_FALSE(TdxPDFUtils::StartsWith("abc", ""));
  EXPECT_FALSE(TdxPDFUtils::StartsWith("a", "ab"));
  EXPECT_TRUE(TdxPDFUtils::EndsWith("abc", "bc"));
  EXPECT_FALSE(TdxPDFUtils::EndsWith("abc", "BC"));
}

TEST(PDFUtils, ReadLineLeavesTheLineFeedAfterACarriageReturn) {
  // A carriage return ends a line by itself, and the line feed after it stays in the stream. The
  // position goes from 3 after the first call to 4 after the second.
  TMemoryStream stream(ToBytes("ab\r\ncd"));
  EXPECT_EQ(TdxPDFUtils::ReadLine(stream), "ab");
  EXPECT_EQ(TdxPDFUtils::ReadLine(stream), "");  // the LF
  // An unfinished last line is used up but not returned, so the position ends at 6, behind "cd".
  EXPECT_EQ(TdxPDFUtils::ReadLine(stream), "");  // no terminator after "cd"
  EXPECT_EQ(stream.GetPosition(), 6);
}

TEST(PDFUtils, SplittingNames) {
  using Parts = std::vector<std::string>;
  // The count limits the number of parts, and the last part keeps the rest of the text with its
  // delimiters: "a.b.c" with 2 gives "a" and "b.c". A count of zero, an empty text or an empty
  // delimiter gives no parts. A text without the delimiter comes back whole, but one shorter than
  // the delimiter gives none.
  struct Case {
    std::string text, delimiter;
    int count;
    Parts parts;
  } cases[] = {
      {"a.b.c", ".", 2, {"a", "b.c"}},
      {"a.", ".", 2, {"a", ""}},
      {"a.b.c", ".", 5, {"a", "b", "c"}},
      {"abc", ".", 2, {"abc"}},
      {"a.b.c", ".", 1, {"a.b.c"}},
      {"a.b", ".", 0, {}},
      {"", ".", 2, {}},
      {"a.b", "", 2, {}},
      {".", "..", 2, {}},
      {"a::b::c", "::", 2, {"a", "b::c"}},
      {"a.b.", ".", 5, {"a", "b", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TdxPDFUtils::CustomSplitFieldName(c.text, c.delimiter, c.count), c.parts)
        << c.text << " " << c.count;
  EXPECT_EQ(TdxPDFUtils::SplitFieldName("form.field.sub"), (Parts{"form", "field.sub"}));

  // Split treats the characters of its second argument as separate delimiters, while the function
  // above takes the whole string as one.
  EXPECT_EQ(TdxPDFUtils::Split("a,b,", ","), (Parts{"a", "b", ""}));
  EXPECT_EQ(TdxPDFUtils::Split("a,b", ",", 1), (Parts{"a", "b"}));  // one delimiter: all parts
  // With several delimiters the limit drops what is left over: "c" and "d" are lost here, not kept
  // in the last part. A negative limit means no limit.
  EXPECT_EQ(TdxPDFUtils::Split("a b,c;d", " ,;", 2), (Parts{"a", "b"}));
  EXPECT_EQ(TdxPDFUtils::Split("a b,,c", " ,", -1), (Parts{"a", "b", "", "c"}));
  EXPECT_EQ(TdxPDFUtils::Split("a b", " ,", 9), (Parts{"a", "b"}));
  // The middle dot takes two bytes in UTF-8. Splitting by bytes would leave an empty part between
  // them.
  EXPECT_EQ(TdxPDFUtils::Split("x\xC2\xB7y", "\xC2\xB7|"), (Parts{"x", "y"}));
}

TEST(PDFUtils, GenerateGUID) {
  std::string guid = TdxPDFUtils::GenerateGUID();
  // The text has uppercase hexadecimal digits without braces or dashes, and code that stores it
  // can count on 31 of them.
  EXPECT_EQ(guid.size(), 31u);
  EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(guid, TdxPDFUtils::GenerateGUID());
}

TEST(PDFUtils, FormatFileSize) {
  // In automatic mode a unit is left when its value passes 1024, not when it reaches it: 1024
  // stays in bytes and 1025 becomes "1 KB". Trailing zeros of the fraction are dropped. Otherwise
  // the size stays in bytes with thousands separators, and a minus sign does not disturb the
  // grouping.
  struct Case {
    int64_t size;
    bool automatic;
    const char* text;
  } cases[] = {{1024, true, "1024 Bytes"},
               {1025, true, "1 KB"},
               {1536, true, "1.5 KB"},
               {1048576, true, "1024 KB"},
               {1572864, true, "1.5 MB"},
               {1073741824, true, "1024 MB"},
               {3 * 1073741824LL / 2, true, "1.5 GB"},
               {0, true, "0 Bytes"},
               {1234567, false, "1,234,567 Bytes"},
               {999, false, "999 Bytes"},
               {1000, false, "1,000 Bytes"},
               {-1234, false, "-1,234 Bytes"}};
  for (const auto& c : cases)
    EXPECT_EQ(TdxPDFUtils::FormatFileSize(c.size, c.automatic), c.text) << c.size;

  // A localised unit text is read through the repository.
  TdxResourceStringsRepository::Instance().SetOverride("sdxPDFViewerKiloBytes", "KiB");
  EXPECT_EQ(TdxPDFUtils::FormatFileSize(2048, true), "2 KiB");
  // The repository is shared, so an override left here would change the sizes formatted by later
  // tests.
  TdxResourceStringsRepository::Instance().ClearOverrides();
}

TEST(PDFUtils, CharacterClassesAndNames) {
  EXPECT_EQ(TdxPDFUtils::ByteToHexDigit('7'), 7);
  EXPECT_EQ(TdxPDFUtils::ByteToHexDigit('b'), 11);
  EXPECT_EQ(TdxPDFUtils::ByteToHexDigit('F'), 15);
  // A wrong hexadecimal digit raises an exception, while ConvertToDigit quietly gives 0, which a
  // caller cannot tell from a real zero.
  EXPECT_THROW(TdxPDFUtils::ByteToHexDigit('g'), EdxPDFAbortException);
  EXPECT_EQ(TdxPDFUtils::ConvertToDigit('9'), 9);
  EXPECT_EQ(TdxPDFUtils::ConvertToDigit('a'), 0);
  EXPECT_TRUE(TdxPDFUtils::IsPeriod(','));
  EXPECT_TRUE(TdxPDFUtils::IsWhiteSpace(0));
  // The zero byte is white space in PDF, but the vertical tab is not.
  EXPECT_FALSE(TdxPDFUtils::IsWhiteSpace(11));
  EXPECT_FALSE(TdxPDFUtils::IsSpace('\t'));

  EXPECT_EQ(TdxPDFUtils::ConvertToStr(v1_0), "1.0");
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(v1_7), "1.7");
  for (auto intent : {riAbsoluteColorimetric, riRelativeColorimetric, riSaturation, riPerceptual})
    EXPECT_EQ(TdxPDFUtils::ConvertToRenderingIntent(TdxPDFUtils::ConvertToStr(intent)), intent);
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(riPerceptual), "Perceptual");
  // Names are matched with case, and an unknown name falls back to the absolute intent.
  EXPECT_EQ(TdxPDFUtils::ConvertToRenderingIntent("perceptual"), riAbsoluteColorimetric);
}

TEST(PDFUtils, ArrayHelpersStayInsideTheirArrays) {
  std::vector<uint16_t> source{1, 2, 3, 4}, destination(3);
  // The arguments are source, source index, destination, count and destination index.
  TdxPDFUtils::CopyData(source, 1, destination, 3, 0);
  EXPECT_EQ(destination, (std::vector<uint16_t>{2, 3, 4}));
  // Both ends are checked: 2 + 3 passes the four source elements, and below 2 + 2 passes the three
  // destination elements.
  EXPECT_THROW(TdxPDFUtils::CopyData(source, 2, destination, 3, 0), EdxPDFAbortException);
  EXPECT_THROW(TdxPDFUtils::CopyData(source, 0, destination, 2, 2), EdxPDFAbortException);
  EXPECT_THROW(TdxPDFUtils::CopyData(source, -1, destination, 1, 0), EdxPDFAbortException);

  TBytes bytes{1, 2, 3, 4, 5};
  // Removes two elements from index 1 on, here 2 and 3.
  TdxPDFUtils::DeleteData(1, 2, bytes);
  EXPECT_EQ(bytes, (TBytes{1, 4, 5}));
  EXPECT_THROW(TdxPDFUtils::DeleteData(2, 2, bytes), EdxPDFAbortException);
  // Sets the elements to zero and keeps the length. The three zeros also show that the failed
  // deletion above removed nothing.
  TdxPDFUtils::ClearData(bytes);
  EXPECT_EQ(bytes, (TBytes{0, 0, 0}));

  std::vector<double> values{2};
  TdxPDFUtils::InsertFirst(1, values);
  TdxPDFUtils::AddData(std::vector<double>{3, 4}, values);
  TdxPDFUtils::AddValue(values, 5.0);
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(PDFUtils, ExceptionsAndEngineTexts) {
  try {
    // Without a message, the exception carries the standard text for an invalid document.
    TdxPDFUtils::RaiseException();
    FAIL();
  } catch (const EdxPDFException& e) {
    EXPECT_STREQ(e.what(), "The document format is not recognized as valid PDF.");
  }
  EXPECT_THROW(TdxPDFUtils::RaiseException<EdxPDFEncryptionException>("x"),
               EdxPDFEncryptionException);
  EXPECT_THROW(TdxPDFUtils::RaiseNotImplementedException(), EdxPDFException);
  EXPECT_EQ(dxPDFGetText(sdxPDFDocumentIncorrectPassword),
            "The password you supplied is not correct.");

  auto& repository = TdxResourceStringsRepository::Instance();
  // The text is looked up when the exception is raised, so a translation set at run time reaches
  // what().
  repository.SetOverride(sdxPDFDocumentInvalidFormatMessage, "Neispravan PDF.");
  try {
    TdxPDFUtils::RaiseException();
  } catch (const EdxPDFException& e) {
    EXPECT_STREQ(e.what(), "Neispravan PDF.");
  }
  repository.ClearOverrides();
  dxPDFUnregisterEngineTexts();
  EXPECT_FALSE(repository.IsRegistered("VevurozARORadide"));
  // The message is still found after the texts were unregistered, so callers can ask for it at any
  // time.
  EXPECT_EQ(dxPDFGetText(sdxPDFDocumentIncorrectPassword),
            "The password you supplied is not correct.");
}

TEST(PDFTask, ForEachCallsEachIndexOnce) {
  // The counter is atomic because the action may run on several threads at once.
  std::atomic<int> calls{0};
  // The upper bound is exclusive, so equal or reversed bounds call nothing.
  TdxPDFTask::ForEach(3, 3, [&](int) { ++calls; });
  TdxPDFTask::ForEach(5, 2, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
  TdxPDFTask::ForEach(0, 4, [&](int) { ++calls; });
  EXPECT_EQ(calls, 4);

  // Atomics cannot be moved, so the vector gets its full size at once. Indexes -50 to 49 are
  // shifted to 0 to 99.
  std::vector<std::atomic<int>> seen(100);
  TdxPDFTask::ForEach(-50, 50, [&](int i) { ++seen[static_cast<size_t>(i + 50)]; });
  for (const auto& s : seen) EXPECT_EQ(s, 1);
  TdxPDFTask::ForEach(0, 3, nullptr);  // no action: nothing to call
}

TEST(PDFTask, AnExceptionIsRethrownAfterAllFinished) {
  std::atomic<int> finished{0};
  EXPECT_THROW(TdxPDFTask::ForEach(0, 32,
                                   [&](int i) {
                                     // Counting comes before the throw, so index 0 is included.
                                     // The total of 32 shows that one failure does not cancel the
                                     // other calls.
                                     ++finished;
                                     if (i == 0) TdxPDFUtils::Abort();
                                   }),
               EdxPDFAbortException);
  EXPECT_EQ(finished, 32);
}

// Gives a test a folder of its own, so it can count the entries and change the rights without
// touching other files.
class PDFUtilsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-utils-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
    // buffer.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDirectory = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // A test takes the write permission from the folder, and without it the files inside could not
    // be deleted. The error_code forms keep a failed cleanup from throwing.
    fs::permissions(FDirectory, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FDirectory, ec);
  }
  fs::path FDirectory;
};

TEST_F(PDFUtilsFiles, SaveToFileReplacesTheFileInOneStep) {
  std::string target = (FDirectory / "out.pdf").string();
  // The first text is longer than the second, so writing over the old file without shortening it
  // would leave a visible tail.
  TdxPDFUtils::SaveToFile(target, ToBytes("first version, long"));
  // A reader holding the old file keeps reading the old bytes: the file was replaced, not
  // rewritten.
  TFileStream reader(target, TFileMode::fmOpenRead);
  TdxPDFUtils::SaveToFile(target, ToBytes("second"));
  EXPECT_EQ(BytesToString(reader.ReadRest()), "first version, long");
  EXPECT_EQ(BytesToString(ReadFileBytes(target)), "second");
  // A single entry means that no temporary file stayed beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDirectory), fs::directory_iterator()), 1);
}

TEST_F(PDFUtilsFiles, SaveToFileLeavesTheTargetWhenItCannotWrite) {
  std::string target = (FDirectory / "out.pdf").string();
  // The target must exist before the folder is locked, or there would be nothing to keep.
  TdxPDFUtils::SaveToFile(target, ToBytes("kept"));
  ::chmod(FDirectory.c_str(), 0500);
  // Root is not bound by permission bits, so the effective access is tested instead of the mode.
  if (::access(FDirectory.c_str(), W_OK) == 0)
    GTEST_SKIP() << "running as root: the folder stays writable";
  // The file itself is still writable; what fails is making a new file in the locked folder. The
  // old content must then be untouched.
  EXPECT_THROW(TdxPDFUtils::SaveToFile(target, ToBytes("lost")), EStreamError);
  EXPECT_EQ(BytesToString(ReadFileBytes(target)), "kept");
}

}  // namespace
