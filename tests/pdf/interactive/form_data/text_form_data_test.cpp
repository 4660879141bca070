/*
 * Checks the text format, a line of names and a line of values matched by position, with tabs
 * between the columns. The first tests compare saves byte for byte and load them again. The next
 * expects a save to throw when a name or value would break the columns or lines. The last reads
 * looser input, with other line ends, other encodings and missing cells, which must load without
 * an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/pdf/interactive/form_data/form_data_test_support.h"

namespace {

using FormDataTest::Entries;
using FormDataTest::Load;
using FormDataTest::Save;
using FormDataTest::TEntries;

TEST(TextFormData, EntriesGiveANamesLineAndAValuesLine) {
  // A single plain value is written bare. No value, several values, or one with a line break or
  // leading quote is put in quotes, with inner quotes doubled. The interior node p has a column
  // too, and the columns follow the breadth-first order: p, q, p.c.
  const struct {
    const char* Name;
    TEntries Tree;
    std::string Text;
  } cases[] = {
      {"one value", {{"a", {"x"}}}, "a\t\r\nx\t\r\n"},
      {"one value trimmed", {{"a", {"  x \x01"}}}, "a\t\r\nx\t\r\n"},
      {"no values", {{"a", {}}}, "a\t\r\n\"\"\t\r\n"},
      {"two values", {{"a", {"x", "y"}}}, "a\t\r\n\"x\r\ny\"\t\r\n"},
      {"quotes in a list", {{"a", {"say \"hi\"", "b"}}}, "a\t\r\n\"say \"\"hi\"\"\r\nb\"\t\r\n"},
      {"an interior node", {{"p.c", {"1"}}, {"q", {"2"}}}, "p\tq\tp.c\t\r\n\"\"\t2\t1\t\r\n"},
      {"a single value starting with a quote",
       {{"a", {"\"q\" x"}}},
       "a\t\r\n\"\"\"q\"\" x\"\t\r\n"},
      {"a single value with a line break", {{"a", {"one\ntwo"}}}, "a\t\r\n\"one\ntwo\"\t\r\n"},
      {"UTF-8", {{"\xC3\xA9", {"\xD0\x96"}}}, "\xC3\xA9\t\r\n\xD0\x96\t\r\n"},
  };
  for (const auto& c : cases) {
    TdxPDFFormData root;
    FormDataTest::Fill(root, c.Tree);
    EXPECT_EQ(Save(root, dfTXT), c.Text) << c.Name;
  }
}

TEST(TextFormData, ValuesReadBackUnchanged) {
  const TEntries values[] = {
      {{"a", {"plain"}}},    {{"a", {"\"quoted\""}}},   {{"a", {"\""}}},
      {{"a", {"one\ntwo"}}}, {{"a", {"one\rtwo"}}},     {{"a", {"x", "say \"hi\""}}},
      {{"a", {"", "b"}}},    {{"a", {}}, {"b", {"1"}}}, {{"a", {""}}},
  };
  for (const TEntries& tree : values) {
    TdxPDFFormData root;
    FormDataTest::Fill(root, tree);
    TdxPDFFormData read;
    // Load is given no format: content that starts as neither FDF nor XML is taken as text.
    Load(read, Save(root, dfTXT));
    // Must stop the test on a mismatch, since the loop uses root's indexes on read.
    ASSERT_EQ(read.Count(), root.Count());
    for (int i = 0; i < root.Count(); ++i) {
      EXPECT_EQ(read.Item(i)->Name(), root.Item(i)->Name());
      // The joined text is compared and not the list, because no values and one empty value both
      // give an empty text.
      EXPECT_EQ(read.Item(i)->Value(), root.Item(i)->Value()) << root.Item(i)->Value();
    }
  }
  // A value of two lines keeps its text; the lines become values of their own.
  TdxPDFFormData root;
  root.GetItem("m")->ValueHolder().SetValues({"one\r\ntwo"});
  TdxPDFFormData read;
  Load(read, Save(root, dfTXT));
  EXPECT_EQ(read.GetItem("m")->Value(), "one\r\ntwo");
}

TEST(TextFormData, WhatTheFormatCannotHoldIsAnErrorOfTheSave) {
  // A tab would start a new column, and a line break in a name would end the names line early.
  // Within several values CR LF is the separator, so {"x", "y\r\nz"} would read back as three
  // values.
  const struct {
    const char* Name;
    TEntries Tree;
  } cases[] = {
      {"a tab in a value", {{"a", {"x\ty"}}}},
      {"a tab in one of several values", {{"a", {"x", "y\tz"}}}},
      {"a tab in a name", {{"a\tb", {"x"}}}},
      {"a line break in a name", {{"a\nb", {"x"}}}},
      {"a line break inside one of several values", {{"a", {"x", "y\r\nz"}}}},
  };
  for (const auto& c : cases) {
    TdxPDFFormData root;
    FormDataTest::Fill(root, c.Tree);
    EXPECT_THROW(Save(root, dfTXT), EdxPDFException) << c.Name;
  }
}

TEST(TextFormData, FilesOfOtherProducersRead) {
  // The UTF-16 cases pass their length because a plain literal would end at its first zero byte: 2
  // bytes of mark and five units of 2 make 12. In the Windows-1252 case the bytes are not valid
  // UTF-8. Names beyond the last value stay in the tree without values, but with no values line at
  // all no nodes are made.
  const struct {
    const char* Name;
    std::string Bytes;
    TEntries Expected;
  } cases[] = {
      {"fewer values than names", "a\tb\tc\r\n1\t2", {{"a", {"1"}}, {"b", {"2"}}, {"c", {}}}},
      {"LF line ends", "a\tb\n1\t2\n", {{"a", {"1"}}, {"b", {"2"}}}},
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF\xC3\xA9\r\n1", {{"\xC3\xA9", {"1"}}}},
      {"UTF-16LE",
       std::string("\xFF\xFE"
                   "a\0\t\0\r\0\n\0\x16\x04",
                   12),
       {{"a", {"\xD0\x96"}}}},
      {"UTF-16BE", std::string("\xFE\xFF\0a\0\r\0\n\0x", 10), {{"a", {"x"}}}},
      {"Windows-1252", "\xE9\r\n\x80", {{"\xC3\xA9", {"\xE2\x82\xAC"}}}},
      {"no values line", "a\tb\t\r\n", {}},
      {"an empty names line", "\r\n1\t2", {}},
      {"dotted names", "p.c\r\n5", {{"p", {}}, {"p.c", {"5"}}}},
  };
  for (const auto& c : cases) {
    TdxPDFFormData root;
    // The format is given here, so the content check plays no part in these cases.
    TMemoryStream stream(TBytes(c.Bytes.begin(), c.Bytes.end()));
    EXPECT_NO_THROW(root.LoadFromStream(stream, dfTXT)) << c.Name;
    EXPECT_EQ(Entries(root), c.Expected) << c.Name;
  }
}

}  // namespace
