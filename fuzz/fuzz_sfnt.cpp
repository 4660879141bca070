// sfnt font programs: reading, writing back, look-ups, renaming and subsets.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fontfile/sfnt/font_file.h"
#include "fontfile/sfnt/font_file_font_metrics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes bytes(data, data + size);
  try {
    // The first byte doubles as the flag's source: fonts with CFF outlines start with the tag
    // "OTTO".
    TdxFontFile font(bytes, size > 0 && data[0] == 'O');
    TdxFontFileFontMetrics metrics(font);
    // Starts below zero and runs past the last glyph of small fonts, so both ends of the range
    // check are reached.
    for (int glyph = -1; glyph < 40; ++glyph) font.GetCharacterWidth(glyph);
    if (auto* cmap = font.CMapTable()) {
      // 0xFFFF is the last 16-bit code, and 0x1F600 lies beyond what a 16-bit subtable can hold.
      for (uint32_t code : {0u, 0x20u, 0x41u, 0xF041u, 0xFFFFu, 0x1F600u}) cmap->MapCode(code);
      TdxFontFileByteGlyphMap encoding;
      cmap->PopulateEncoding(encoding);
      for (const auto& record : cmap->CMapTables())
        if (auto* format4 = dynamic_cast<TdxFontFileCMapSegmentMappingRecord*>(record.get())) {
          format4->GlyphRanges();
          if (auto* post = font.PostTable()) format4->CreateGlyphMapping(post->GlyphNames());
        }
      // The changes made from here on come before GetData(), so the written font is built from the
      // edited tables.
      if (auto* name = font.NameTable()) name->AddName(*cmap, "Fuzz");
      cmap->Validate(false, size % 2 == 0);
    }
    if (auto* kern = font.KernTable()) kern->GetKerning(1, 2);
    if (auto* head = font.HeadTable(); head && font.GlyphTable())
      head->Validate(font.GlyphTable()->Glyphs());
    if (auto* hhea = font.HheaTable()) hhea->Validate();
    if (auto* hmtx = font.HmtxTable()) hmtx->Validate(font);
    if (auto* os2 = font.OS2Table()) os2->SetWinAscent(os2->WinAscent());
    TBytes written = font.GetData();
    // Reading the result back may fail with an exception like any other step; it is a crash or a
    // sanitizer report that counts.
    TdxFontFile again(written);
    TdxPDFIntegerStringDictionary mapping;
    // Every third glyph from 0 to 63, 22 in all, some of them missing from a small font.
    for (int glyph = 0; glyph < 64; glyph += 3) mapping.emplace(glyph, "");
    TdxFontFileSubset subset = font.CreateSubset(mapping);
    TdxFontFile reduced(subset.Data);
  } catch (const std::exception&) {
    // A font that cannot be read fails with an error; anything else is a finding.
  }
  return 0;
}
