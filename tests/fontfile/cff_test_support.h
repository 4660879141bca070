#pragma once
// Helpers of the font program tests: installed fonts, CFF programs of the
// corpus, the model as text (the same text cff_model_dump.py prints from
// fontTools) and glyph outlines drawn by FreeType.
#include <string>
#include <vector>

#include "fontfile/cff_font_program.h"
#include "platform/bytes.h"

namespace TestFontFiles {
TBytes ReadBinaryFile(const std::string& path);
// The bytes of an sfnt table; empty when the font has none.
TBytes GetSfntTable(const TBytes& font, const std::string& tag);
// Installed OpenType fonts with CFF outlines.
std::vector<std::string> InstalledCFFFonts();
// Installed Type 1 fonts in plain form (.t1).
std::vector<std::string> InstalledType1Fonts();
// Every bare CFF program (Type1C, CIDFontType0C) of the corpus files, read
// through the document model.
std::vector<TBytes> CorpusCFFPrograms();

// The model as text, line by line.
std::vector<std::string> DumpModel(const TdxType1FontCompactFontProgram& program);
// fontTools' reading of the files, by file.
std::vector<std::vector<std::string>> DumpModelsWithFontTools(
    const std::vector<std::string>& files);

// The outline of every glyph as FreeType loads it unscaled, one text per glyph;
// empty when FreeType refuses the font.
std::vector<std::string> GlyphOutlines(const TBytes& font);
}  // namespace TestFontFiles
