// The code-to-glyph mapping of simple TrueType fonts through the cmap
// subtables a file has, and the post names when it has no cmap.
#include "pdf/fonts/font_file_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "fontfile/sfnt/font_file.h"
#include "pdf/fonts/code_point_mapping.h"
#include "pdf/fonts/simple_font.h"
#include "tests/pdf/fonts/font_test_support.h"

namespace {

void PutU16(TBytes& bytes, uint32_t value) {
  bytes.push_back(static_cast<uint8_t>(value >> 8));
  bytes.push_back(static_cast<uint8_t>(value));
}

// A cmap of format 0 subtables: (platform, encoding) to code-to-glyph pairs.
TBytes ByteCMap(const std::vector<std::pair<std::pair<int, int>, std::map<int, int>>>& subtables) {
  TBytes data;
  PutU16(data, 0);
  PutU16(data, static_cast<uint32_t>(subtables.size()));
  uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
  for (const auto& [ids, glyphs] : subtables) {
    PutU16(data, static_cast<uint32_t>(ids.first));
    PutU16(data, static_cast<uint32_t>(ids.second));
    PutU16(data, offset >> 16);
    PutU16(data, offset & 0xFFFF);
    offset += 262;
  }
  for (const auto& [ids, glyphs] : subtables) {
    PutU16(data, 0);
    PutU16(data, 262);
    PutU16(data, 0);
    for (int code = 0; code < 256; ++code)
      data.push_back(static_cast<uint8_t>(glyphs.count(code) ? glyphs.at(code) : 0));
  }
  return data;
}

// A post table of version 1: the 258 glyph names of the Mac standard order.
TBytes StandardPost() {
  TBytes data;
  PutU16(data, 1);
  data.resize(32, 0);
  return data;
}

class TFontFileHelperTest : public TFontTest {
 protected:
  const TdxPDFSimpleFontEncoding* Encoding(const std::string& encoding) {
    FFont = Font("<< /Type /Font /Subtype /TrueType /BaseFont /F /Encoding " + encoding + " >>");
    return dynamic_cast<TdxPDFSimpleFont*>(FFont.get())->SimpleEncoding();
  }
  RefPtr<TdxPDFCustomFont> FFont;
};

TEST_F(TFontFileHelperTest, SimpleMappingThroughCMapSubtablesAndPostNames) {
  const std::string differences = "<< /BaseEncoding /WinAnsiEncoding /Differences [66 /foo] >>";
  const std::map<int, int> unicodeGlyphs{{0x41, 5}, {0xC4, 6}};
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::pair<int, int>, std::map<int, int>>> CMap;
    bool Post, Symbolic;
    // code, glyph, Unicode value
    std::vector<std::array<int, 3>> Expected;
  };
  const TCase cases[] = {
      // Without cmap and post every code is its own glyph; ".notdef" codes are glyph 0.
      {"bare symbolic",
       {},
       false,
       true,
       {{0x41, 0x41, 0x41}, {0x01, 0x01, 0x01}, {0xFF, 0xFF, 0xFF}}},
      {"bare", {}, false, false, {{0x41, 0x41, 0x41}, {0x42, 0x42, 0x42}, {0x01, 0, 0x01}}},
      // Unicode subtable by the names' values; an unknown name finds nothing.
      {"unicode",
       {{{3, 1}, unicodeGlyphs}},
       true,
       false,
       {{0x41, 5, 0x41}, {0xC4, 6, 0xC4}, {0x42, 0, 0}}},
      // MacRoman subtable by the name's MacRoman code (Adieresis is 0x80 there).
      {"mac", {{{1, 0}, {{0x41, 7}, {0x80, 8}}}}, false, false, {{0x41, 7, 0x41}, {0xC4, 8, 0xC4}}},
      // Symbol subtable first, then MacRoman, then the first, by the code itself.
      {"symbol",
       {{{1, 0}, {{0x41, 9}, {0x42, 10}}}, {{3, 0}, {{0x41, 11}}}},
       false,
       true,
       {{0x41, 11, 0x41}, {0x42, 10, 0x42}, {0x43, 0, 0x43}}},
      // No cmap, post names: the glyph of the name in the post order (B is 37).
      {"post", {}, true, false, {{0x42, 0x42, 0}, {0x43, 38, 0x43}, {0x20, 3, 0x20}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxFontFile file;
    if (!c.CMap.empty()) file.AddTable(std::make_unique<TdxFontFileCMapTable>(ByteCMap(c.CMap)));
    if (c.Post) file.AddTable(std::make_unique<TdxFontFilePostTable>(StandardPost()));
    auto mapping = TdxFontFileHelper::GetSimpleMapping(file, Encoding(differences), c.Symbolic);
    std::vector<int16_t> glyphs(256), unicode(256);
    for (int code = 0; code < 256; ++code)
      glyphs[code] = unicode[code] = static_cast<int16_t>(code);
    EXPECT_TRUE(mapping->UpdateCodePoints(glyphs, true));
    EXPECT_FALSE(mapping->UpdateCodePoints(unicode, false));
    for (const auto& [code, glyph, value] : c.Expected) {
      EXPECT_EQ(static_cast<uint16_t>(glyphs[code]), glyph) << "code " << code;
      EXPECT_EQ(static_cast<uint16_t>(unicode[code]), value) << "code " << code;
    }
  }
}

TEST_F(TFontFileHelperTest, FileInfoOfAnInstalledTrueTypeFont) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fonts-dejavu-core is missing";
  std::ifstream in(path, std::ios::binary);
  TBytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RefPtr<TdxPDFCustomFont> font = Font(
      "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FontDescriptor << /Type "
      "/FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] >> "
      ">>");
  ASSERT_NE(font, nullptr);
  TdxFontFileInfo info = TdxFontFileHelper::GetFontFileInfo(*font, data);
  // The standard encoding alone: codes through the font's own cmap.
  ASSERT_EQ(info.Encoding.size(), 256u);
  EXPECT_NE(info.Encoding[0x41], 0);
  EXPECT_FALSE(info.GlyphRanges.empty());
  EXPECT_NE(info.GlyphMapping.count("A"), 0u);
  // The file written out reads again, under the font's unique name.
  TdxFontFile written(info.Data, false);
  ASSERT_NE(written.CMapTable(), nullptr);
  ASSERT_NE(written.NameTable(), nullptr);
  EXPECT_EQ(written.NameTable()->FamilyName(), font->UniqueName());
  EXPECT_NE(written.CMapTable()->MapCode(0x41), 0u);
}

}  // namespace
