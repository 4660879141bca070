// The predefined charsets and encodings against FreeType's own tables.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fontfile/cff_font_program.h"
#include "tests/fontfile/cff_fixture.h"

using namespace CFFFixture;

TEST(CFFStandardData, PredefinedCharsetsAndEncodingsMatchFreeType) {
  struct TCase {
    int Charset;
    int Encoding;
    int Glyphs;
    FT_Encoding Charmap;
  } cases[] = {{0, 0, 229, FT_ENCODING_ADOBE_STANDARD},
               {1, 1, 166, FT_ENCODING_ADOBE_EXPERT},
               {2, 1, 87, FT_ENCODING_ADOBE_EXPERT}};
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const auto& c : cases) {
    TBytes charStrings = CharStrings(c.Glyphs);
    TBytes data = Build(
        [&](int base) {
          // Operands 0, 1 and 2 of charset and 0 and 1 of Encoding select predefined tables
          // instead of giving offsets. The Private DICT has length 0, so its offset can share the
          // start of the data.
          return Join({Int(base), Op(17), Int(c.Charset), Op(15), Int(c.Encoding), Op(16), Int(0),
                       Int(base), Op(18)});
        },
        charStrings);
    auto program = TdxType1FontCompactFontProgram::Parse(data);
    FT_Face face;
    // FreeType reads from the caller's buffer without copying it, so data must outlive the face.
    ASSERT_EQ(FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), 0, &face),
              0);
    std::vector<uint16_t> sids = program->Charset()->GlyphSIDs();
    // GlyphSIDs leaves out .notdef, so the SID of glyph 1 is at index 0.
    for (int glyph = 1; glyph < c.Glyphs; ++glyph) {
      char name[64] = {};
      FT_Get_Glyph_Name(face, static_cast<FT_UInt>(glyph), name, sizeof name);
      EXPECT_EQ(program->StringIndex()->GetItem(sids[static_cast<size_t>(glyph - 1)]), name)
          << glyph;
    }
    ASSERT_EQ(FT_Select_Charmap(face, c.Charmap), 0);
    auto mapping = program->Encoding()->GetCodeToGIDMapping(*program->Charset());
    for (FT_ULong code = 0; code < 256; ++code) {
      // FreeType's table gives code 175 the SID of Dotaccentsmall again, not Macronsmall.
      if (c.Charset == 1 && code == 175) {
        EXPECT_EQ(program->StringIndex()->GetItem(sids[static_cast<size_t>(mapping[code] - 1)]),
                  "Macronsmall");
        continue;
      }
      EXPECT_EQ(mapping[code], static_cast<int16_t>(FT_Get_Char_Index(face, code)))
          << "charset " << c.Charset << " code " << code;
    }
    // The face must go before the library, which owns whatever faces remain when it is closed.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}
