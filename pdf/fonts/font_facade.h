#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_string_command_data.h"
#include "platform/ft_face.h"

class TdxPDFCustomFont;
class TdxPDFFontData;
class TdxPDFFontProgramFacade;

// What the glyph layer draws a font with: the face of its embedded program,
// or of the installed family that stands in for it, and the glyph index of
// each code (simple fonts) or CID (composite fonts). Made once per font and
// kept by it; a program FreeType cannot read is remembered as failed and the
// substitute drawn instead.
class TdxPDFFontFacade {
 public:
  TdxPDFFontFacade();
  ~TdxPDFFontFacade();
  // The font's facade, made on first use; null only when not even a
  // substitute face exists.
  static std::shared_ptr<const TdxPDFFontFacade> Get(const TdxPDFCustomFont* font);
  // A new facade, not kept (Get keeps it): of the font's program, or of
  // the substitute when the program cannot be read or is not to be used.
  static std::shared_ptr<const TdxPDFFontFacade> Create(const TdxPDFCustomFont* font,
                                                        bool useProgram = true);

  const std::shared_ptr<const TdxFTFace>& Face() const { return FFace; }
  bool IsSubstitute() const { return FSubstitute; }
  // How much narrower than its own a substitute draws its glyphs: below 1
  // where the font's widths are far narrower than the substitute's, so that
  // the glyphs do not run into each other; 1 otherwise.
  double GlyphWidthScale() const { return FGlyphWidthScale; }
  // The glyph of a shown code (its bytes, and its value: the code of a
  // simple font, the CID of a composite one); 0, the missing glyph, for
  // what the font does not map. A composite font without a program is
  // drawn by the Unicode text of its codes: its CIDs mean nothing to the
  // substitute.
  uint32_t GetGlyphIndex(const TdxPDFCharCode& code, uint32_t value) const;
  // Whether a looked-up glyph is drawn: a simple font's substitute's
  // missing glyph is not, as the peers draw nothing for codes their
  // stand-ins lack (an installed TrueType family's missing glyph is a box).
  // Composite substitutes keep it: poppler draws their boxes.
  bool DrawsGlyph(uint32_t glyph) const { return glyph != 0 || !FSubstitute || FComposite; }
  // The program in the form it is registered in; null for fonts without
  // one of their own (Type 3, composite fonts themselves) and for programs
  // that failed to read.
  const TdxPDFFontProgramFacade* Program() const { return FProgram.get(); }
  // The glyphs of a run's codes and values: a composite program's code
  // point mapping where it gives a glyph, else GetGlyphIndex.
  void GetGlyphIndices(const TdxPDFBytesDynArray& codes, const std::vector<uint16_t>& values,
                       std::vector<uint32_t>& glyphs) const;

  // The family, bold and italic a PostScript font name says, e.g.
  // "ABCDEF+Arial,BoldItalic" or "TimesNewRomanPS-BoldMT".
  struct TNameStyle {
    std::vector<std::string> Families;
    bool Bold = false;
    bool Italic = false;
  };
  static TNameStyle ParseFontName(const std::string& baseFont);

 private:
  void MapSimpleFont(const TdxPDFCustomFont* font);
  void ApplyProgramMapping(const TdxPDFCustomFont* font);
  void FitSubstituteWidths(const TdxPDFCustomFont* font);

  std::shared_ptr<const TdxFTFace> FFace;
  bool FSubstitute = false;
  bool FComposite = false;
  double FGlyphWidthScale = 1;
  std::vector<uint32_t> FCodeGlyphs;          // simple fonts: 256 entries
  std::vector<uint16_t> FCIDToGID;            // composite fonts: empty is identity
  std::unique_ptr<TdxPDFFontData> FTextData;  // composite substitutes: the text of codes
  std::unique_ptr<TdxPDFFontProgramFacade> FProgram;
};
