#pragma once
// Helpers of the font program tests: installed fonts, CFF programs of the
// corpus, the model as text (the same text cff_model_dump.py prints from
// fontTools) and glyph outlines drawn by FreeType.
#include <map>
#include <string>
#include <vector>

#include "fontfile/cff_font_program.h"
#include "platform/bytes.h"

namespace TestFontFiles {
// A PDF simple-font encoding as the font programs see it.
class TEncoding : public IdxFontProgramEncoding {
 public:
  bool Embedded = false;
  std::vector<std::pair<int, std::string>> Differences;
  std::map<int, std::string> Names;
  bool ShouldUseEmbeddedFontEncoding() const override { return Embedded; }
  std::vector<std::pair<int, std::string>> GetDifferences() const override { return Differences; }
  std::string GetGlyphName(uint8_t code) const override {
    auto it = Names.find(code);
    return it == Names.end() ? ".notdef" : it->second;
  }
};

TBytes ReadBinaryFile(const std::string& path);
// Installed OpenType fonts with CFF outlines.
std::vector<std::string> InstalledCFFFonts();
// Installed Type 1 fonts in plain form (.t1).
std::vector<std::string> InstalledType1Fonts();
// Every bare CFF program (Type1C, CIDFontType0C) of the corpus files, read
// through the document model; of the files whose position modulo shardCount is shard.
std::vector<TBytes> CorpusCFFPrograms(int shard = 0, int shardCount = 1);

// The model as text, line by line.
std::vector<std::string> DumpModel(const TdxType1FontCompactFontProgram& program);
// fontTools' reading of the files, by file.
std::vector<std::vector<std::string>> DumpModelsWithFontTools(
    const std::vector<std::string>& files);

// The advance and outline of every glyph as FreeType loads them unscaled, one
// text per glyph; empty when FreeType refuses the font.
std::vector<std::string> GlyphOutlines(const TBytes& font);
}  // namespace TestFontFiles
