/*
 * Checks the two ways a form data format is chosen: by the file name's extension for a save, and
 * by the leading bytes of the content for a load. Both tests run a table of cases and print the
 * failing input.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/interactive/form_data/form_data_format.h"
#include "platform/stream.h"

namespace {

TEST(FormDataFormat, TheFileNameExtensionChoosesTheFormatOfASave) {
  // Case is ignored and the last extension decides, so "archive.fdf.txt" is text. The dot in
  // "dir.xml/data" belongs to the directory and must not count.
  const struct {
    const char* FileName;
    TdxPDFFormDataFormat Format;
  } cases[] = {
      {"data.xml", dfXML},        {"data.XML", dfXML},
      {"data.fdf", dfFDF},        {"DATA.Fdf", dfFDF},
      {"data.xfd", dfXFDF},       {"data.xfdf", dfTXT},
      {"data.txt", dfTXT},        {"data", dfTXT},
      {"dir.xml/data", dfTXT},    {"/tmp/a.b/c.fdf", dfFDF},
      {"archive.fdf.txt", dfTXT},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetFormDataFormatByExtension(c.FileName), c.Format) << c.FileName;
}

TEST(FormDataFormat, TheContentChoosesTheFormatOfALoadAndThePositionStays) {
  const struct {
    std::string Bytes;
    TdxPDFFormDataFormat Format;
  } cases[] = {
      {"%FDF-1.2\r\n%\xE2\xE3\xCF\xD3\r\n", dfFDF},
      {"%fdf-1.4\n", dfFDF},
      {"<?xml version=\"1.0\"?><xfdf/>", dfXML},
      {"\xEF\xBB\xBF<?XML VERSION=\"1.0\"?><fields/>", dfXML},
      {"name\t\r\nvalue\t\r\n", dfTXT},
      {"", dfTXT},
      {"%PDF-1.7\n", dfTXT},
      {" <?xml version=\"1.0\"?>", dfTXT},
  };
  for (const auto& c : cases) {
    // Two bytes in front that the position skips.
    std::string bytes = "ab" + c.Bytes;
    TMemoryStream stream(TBytes(bytes.begin(), bytes.end()));
    // c.Bytes begins at position 2; a check from 0 would see "ab" first and call everything text.
    stream.SetPosition(2);
    EXPECT_EQ(DetectFormDataFormat(stream), c.Format) << c.Bytes;
    EXPECT_EQ(stream.GetPosition(), 2);
  }
}

}  // namespace
