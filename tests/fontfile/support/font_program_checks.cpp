/*
 * Runs one font file through the project's own reader and through FreeType and reports each kind
 * of disagreement as a test failure. CheckFontProgram parses the bytes, compares cmap look-ups and
 * advance widths while FreeType has a face loaded, then writes the font out and reads it back, and
 * finally cuts a subset and compares its glyphs with the source. The label travels into the
 * messages so that a failure names its font.
 */
#include "tests/fontfile/support/font_program_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "fontfile/sfnt/font_file.h"
#include "tests/fontfile/support/freetype_face.h"

namespace FontProgramChecks {
namespace {

constexpr size_t SubsetGlyphCount = 50;

// The source file need not equal the written one; only the tables must. Writing the reread font
// once more must then give identical bytes, so the output is stable after one pass.
void CheckRoundTrip(TdxFontFile& font, bool openType, const std::string& label) {
  const TBytes written = font.GetData();
  TdxFontFile reread(written, openType);
  ASSERT_EQ(reread.Tables().size(), font.Tables().size()) << label;
  for (const auto& [tag, table] : font.Tables()) {
    auto* again = reread.FindTable(tag);
    // ASSERT leaves this helper before the null table is used; the caller still goes on to its
    // next check.
    ASSERT_NE(again, nullptr) << label << " " << tag;
    EXPECT_EQ(again->Data(), table->Data()) << label << " " << tag;
  }
  EXPECT_EQ(reread.GetData(), written) << label;
}

void CheckCMap(TdxFontFile& font, TFreeTypeFace& face, const std::string& label) {
  auto* cmap = font.CMapTable();
  if (!cmap) return;
  const uint32_t glyphCount = static_cast<uint32_t>(face.GlyphCount());
  std::set<std::tuple<int, int, int>> seen;
  for (const auto& record : cmap->CMapTables()) {
    const int platform = static_cast<int>(record->PlatformId()), encoding = record->EncodingId(),
              format = record->GetFormat();
    // FreeType keeps the first of two equal charmaps; variation sequences are no charmap.
    if (format == 14 || !seen.insert({platform, encoding, format}).second) continue;
    std::vector<uint32_t> codes = face.MappedCodes(platform, encoding, format);
    // Empty when FreeType has no such charmap or the charmap maps nothing, so there is nothing to
    // compare with.
    if (codes.empty()) continue;
    // Both neighbours of a mapped code are probed to catch ranges that start or end one code off:
    // for 65 to 90 this also asks for 64 and 91.
    std::set<uint32_t> probes;
    for (uint32_t code : codes)
      for (int64_t d = -1; d <= 1; ++d)
        if (int64_t(code) + d >= 0) probes.insert(static_cast<uint32_t>(code + d));
    // Adds 262 codes spread below 0x10000, mapped or not, so that gaps are checked as well.
    for (uint32_t code = 0; code < 0x10000; code += 251) probes.insert(code);
    const bool symbol = format == 4 && platform == 3 && encoding == 0;
    int mismatches = 0;
    for (uint32_t code : probes) {
      // A symbol subtable also answers codes without 0xF000, which FreeType does not.
      // Code 0 maps to no glyph by the delta rule, whatever the delta.
      if ((symbol && code < 0xF000) || code == 0) continue;
      uint32_t ours = record->MapCode(code);
      // FreeType answers 0 for a glyph index past the end of the font, so ours is folded to 0
      // before the two are compared.
      if (ours >= glyphCount) ours = 0;
      const int64_t expected = face.CharIndex(platform, encoding, format, code);
      if (static_cast<int64_t>(ours) != expected && ++mismatches <= 3)
        ADD_FAILURE() << label << " cmap (" << platform << "," << encoding << ") format " << format
                      << " code " << code << ": " << ours << " != " << expected;
    }
  }
}

void CheckSubset(TdxFontFile& font, TFreeTypeFace& face, bool openType, const std::string& label) {
  // Letters, digits and accented letters first: the composites among them
  // must bring their components.
  TdxPDFIntegerStringDictionary mapping;
  std::u16string wanted =
      u"AaBbCcEeOoUuZz019ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöùúûüýÿŁłŒœŠšŽžẞ";
  auto* cmap = font.CMapTable();
  for (char16_t c : wanted) {
    if (mapping.size() >= SubsetGlyphCount || !cmap) break;
    if (uint32_t glyph = cmap->MapCode(c); glyph != 0 && glyph < uint32_t(face.GlyphCount()))
      mapping.emplace(static_cast<int32_t>(glyph), std::string());
  }
  // Fills the mapping up to the limit with one glyph in seven. With no cmap the keys are 0, 7, 14
  // up to 343; a small font ends with fewer than 50.
  for (int glyph = 0; mapping.size() < SubsetGlyphCount && glyph < face.GlyphCount(); glyph += 7)
    mapping.emplace(glyph, std::string());
  TdxFontFileSubset subset = font.CreateSubset(mapping);
  EXPECT_NE(subset.DataType, TdxFontFileSubsetType::stEmpty) << label;
  TFreeTypeFace subsetFace(subset.Data);
  ASSERT_TRUE(subsetFace.Loaded()) << label;
  // The subset keeps the glyph numbers of the source, which is why one index serves both faces
  // below.
  EXPECT_EQ(subsetFace.GlyphCount(), face.GlyphCount()) << label;
  for (const auto& entry : mapping) {
    EXPECT_EQ(subsetFace.Outline(entry.first), face.Outline(entry.first))
        << label << " glyph " << entry.first;
    EXPECT_EQ(subsetFace.Advance(entry.first), face.Advance(entry.first))
        << label << " glyph " << entry.first;
  }
  (void)openType;
}

void CheckWidths(TdxFontFile& font, TFreeTypeFace& face, const std::string& label) {
  if (!font.HmtxTable() || face.UnitsPerEm() <= 0) return;
  for (int glyph = 0; glyph < face.GlyphCount(); glyph += 13) {
    const int64_t advance = face.Advance(glyph);
    if (advance < 0) continue;
    // Widths are in thousandths of an em: an advance of 1229 units at 2048 units per em must give
    // about 600.1.
    EXPECT_NEAR(font.GetCharacterWidth(glyph), advance * 1000.0 / face.UnitsPerEm(), 0.01)
        << label << " glyph " << glyph;
  }
}

}  // namespace

void CheckFontProgram(const TBytes& data, const std::string& label) {
  // The length is tested first because memcmp would read past the end of shorter data.
  const bool openType = data.size() >= 4 && std::memcmp(data.data(), "OTTO", 4) == 0;
  std::unique_ptr<TdxFontFile> font;
  try {
    font = std::make_unique<TdxFontFile>(data, openType);
  } catch (const std::exception& e) {
    ADD_FAILURE() << label << ": " << e.what();
    return;
  }
  TFreeTypeFace face(data);
  if (face.Loaded()) {
    CheckCMap(*font, face, label);
    CheckWidths(*font, face, label);
  }
  CheckRoundTrip(*font, openType, label);
  if (face.Loaded() && font->MaxpTable() && font->HeadTable())
    CheckSubset(*font, face, openType, label);
}

}  // namespace FontProgramChecks
