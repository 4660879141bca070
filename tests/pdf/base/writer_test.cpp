/*
 * Checks the exact bytes the PDF writer produces for numbers, names, strings, containers, streams,
 * object frames and placeholders. Each test hands a callback or an object to a `Written` helper,
 * which runs it against a fresh memory stream and returns the output as a string. Comparisons are
 * byte for byte, so spaces and line ends count as part of the expected result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/writer/pdf_writer.h"

namespace {

// The returned string is built from the stream before the local writer is destroyed, so the data
// is read while both still exist.
std::string Written(const std::function<void(TdxPDFWriter&)>& write) {
  auto* memory = new TdxPDFMemoryStream();
  TdxPDFWriter writer(memory, true);
  write(writer);
  return BytesToString(memory->Data());
}

std::string Written(const TdxPDFBase& object) {
  return Written([&](TdxPDFWriter& w) { object.Write(w); });
}

TEST(Writer, Reals) {
  struct Case {
    double value;
    // Values are rounded to six decimals and trailing zeros dropped: 0.0000006 rounds up to
    // 0.000001, while -0.0000004 rounds to zero and must lose its sign too.
    const char* text;
  } cases[] = {{1, "1"},
               {0.5, "0.5"},
               {-2.25, "-2.25"},
               {1.0 / 3, "0.333333"},
               {612.0000001, "612"},
               {1234567.1234567, "1234567.123457"},
               {-0.0000004, "0"},
               {1e15, "1000000000000000"},
               {0.0000006, "0.000001"},
               {-7, "-7"}};
  for (const auto& c : cases)
    EXPECT_EQ(Written([&](TdxPDFWriter& w) { w.WriteDouble(c.value); }), c.text) << c.value;
}

TEST(Writer, RealsPastSixtyFourBitsKeepAPoint) {
  // Without the point they would read as integers that overflow; past the
  // largest single-precision real they would not read back at all.
  struct Case {
    double value;
    // The first value is the largest double below 2^63 and still fits a signed 64-bit integer, so
    // it gets no point; 2^63 itself is the first to need one. 1e300 is clamped to the largest
    // float.
    const char* text;
  } cases[] = {{9223372036854774784.0, "9223372036854774784"},
               {9223372036854775808.0, "9223372036854775808.0"},
               {-1e30, "-1000000000000000019884624838656.0"},
               {1e300, "340282346638528859811704183484516925440.0"}};
  for (const auto& c : cases)
    EXPECT_EQ(Written([&](TdxPDFWriter& w) { w.WriteDouble(c.value); }), c.text) << c.value;
}

TEST(Writer, NamesEscapeEveryDelimiterAndNonPrintable) {
  struct Case {
    // A name's own # must be escaped as well, or a reader would take it and the next two
    // characters for an escape.
    std::string name, text;
  } cases[] = {{"A B/C(D)%E", "/A#20B#2FC#28D#29#25E"}, {"a#b", "/a#23b"},
               {"Foo[Bar]", "/Foo#5BBar#5D"},           {"<{}>", "/#3C#7B#7D#3E"},
               {std::string("\x01\xE9", 2), "/#01#E9"}, {"Type", "/Type"}};
  for (const auto& c : cases) EXPECT_EQ(Written(TdxPDFName(c.name)), c.text);
}

TEST(Writer, StringsKeepTheirBytes) {
  EXPECT_EQ(Written([](TdxPDFWriter& w) { w.WriteStringValue(std::string("(\n\\A", 4)); }),
            std::string("(\\(\\n\\\\A)"));
  EXPECT_EQ(Written([](TdxPDFWriter& w) { w.WriteHexadecimalString(TBytes{}); }), "<>");
  EXPECT_EQ(Written(TdxPDFString("abc")), "(abc)");
  EXPECT_EQ(Written(TdxPDFString("a)b")), "(a\\)b)");
  // A byte above 7E is written as it is, in hexadecimal: never re-encoded.
  EXPECT_EQ(Written(TdxPDFString("\xE9")), "<E9>");
  // The length is passed explicitly because the literal holds a zero byte, which would otherwise
  // end it.
  EXPECT_EQ(Written(TdxPDFString(std::string("\xFE\xFF\x00\x41", 4))), "<FEFF0041>");
  // The input is UTF-8 for U+041F; the output is UTF-16 big-endian behind the FEFF mark.
  EXPECT_EQ(Written(*TdxPDFString::CreateFromText("\xD0\x9F")), "<FEFF041F>");
  EXPECT_EQ(Written(TdxPDFSpecialBytes(TBytes{0x01, 0xAB})), "<01AB>");
}

TEST(Writer, ObjectKinds) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->Add("Type", MakeRef<TdxPDFName>("Page"));
  EXPECT_EQ(Written(*dictionary), "<</Type /Page>> ");
  dictionary->Add("Count", MakeRef<TdxPDFInteger>(3));
  // Entries come out in the order they were added, and the space after the closing brackets is
  // part of the output.
  EXPECT_EQ(Written(*dictionary), "<</Type /Page /Count 3>> ");

  auto array = MakeRef<TdxPDFArray>();
  array->Add(1);
  array->Add(2.5);
  array->AddName("N");
  array->AddReference(7, 1);
  array->Add(true);
  array->AddNull();
  EXPECT_EQ(Written(*array), "[1 2.5 /N 7 1 R true null]");
  // Only the 9 shows up in the reference; the second argument does not, and the generation is 0.
  EXPECT_EQ(Written(TdxPDFStreamElement(9, 3)), "9 0 R");
  EXPECT_EQ(Written(TdxPDFComment("c")), "%c");
  EXPECT_EQ(Written(TdxPDFInteger(-12)), "-12");
  EXPECT_EQ(Written(TdxPDFNumericObject(2)), "2");
}

TEST(Writer, StreamsAndObjectFrames) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->Add("Length", MakeRef<TdxPDFInteger>(2));
  auto stream = MakeRef<TdxPDFStream>(TBytes{'h', 'i'}, dictionary);
  EXPECT_EQ(Written(*stream), "<</Length 2>> \r\nstream\r\nhi\r\nendstream");
  auto empty = MakeRef<TdxPDFStream>(TBytes{}, MakeRef<TdxPDFDictionary>());
  // Without data the stream and endstream keywords are left out and just the dictionary is
  // written.
  EXPECT_EQ(Written(*empty), "<<>> ");

  EXPECT_EQ(Written([](TdxPDFWriter& w) {
              w.BeginWriteObject(12);
              w.WriteInteger(5);
              w.EndWriteObject();
            }),
            "12 0 obj\r\n5\r\nendobj\r\n");
}

TEST(Writer, PlaceHolderRecordsItsOffset) {
  TdxPDFPlaceHolder holder(4);
  std::string out = Written([&](TdxPDFWriter& w) {
    w.WriteString("abc");
    holder.Write(w);
  });
  // Three bytes of text come first, so the offset is 3, followed by four zero bytes: seven in all.
  EXPECT_EQ(out, std::string("abc\0\0\0\0", 7));
  EXPECT_TRUE(holder.IsValid());
  EXPECT_EQ(holder.Offset(), 3);
}

}  // namespace
