#pragma once

#include <memory>

#include "pdf/base/containers/collections.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/fonts/code_point_mapping.h"
#include "pdf/fonts/type1_font_file_data.h"
#include "platform/bytes.h"

class TdxPDFCustomFont;
class TdxPDFSimpleFontEncoding;

// A font's embedded program in the form handed to the glyph layer (repaired,
// named after the font's unique name), with the box and the top and bottom
// the program tells, and the mapping of shown codes to what is drawn. One
// per font, made once, read-only afterwards.
class TdxPDFFontProgramFacade : public IdxPDFCodePointMapping {
 public:
  static constexpr double Undefined = dxPDFUndefinedNumber;

  ~TdxPDFFontProgramFacade() override = default;
  // The facade the font's kind and its descriptor's program call for; null
  // for composite fonts themselves and Type 3 fonts. Errors of reading the
  // program pass on.
  static std::unique_ptr<TdxPDFFontProgramFacade> Create(const TdxPDFCustomFont& font);

  // Glyph space (1000 units per em); null when the program tells none.
  const TdxPDFRectangle& FontBBox() const { return FFontBBox; }
  double Top() const { return FTop; }
  double Bottom() const { return FBottom; }
  // The program as the document embeds it; empty when there is none.
  virtual TBytes GetOriginalData() const { return {}; }

  // Through the mapping; false, the values unchanged, without one.
  bool UpdateCodePoints(std::vector<int16_t>& codePoints,
                        bool useEmbeddedFontEncoding) const override;
  const TdxPDFCodePointMapping* Mapping() const { return FMapping.get(); }
  // 256 entries: each code's Unicode value through the encoding's glyph
  // name (32 for a name without one); the code itself without an encoding.
  static std::vector<int16_t> GetUnicodeMapping(const TdxPDFSimpleFontEncoding* encoding);

 protected:
  std::unique_ptr<TdxPDFCodePointMapping> FMapping;
  TdxPDFRectangle FFontBBox = TdxPDFRectangle::Null();
  double FTop = Undefined;
  double FBottom = Undefined;
};

// No usable program: codes are drawn as Unicode values (simple fonts) or CIDs.
class TdxPDFNonEmbeddedFontProgramFacade : public TdxPDFFontProgramFacade {
 public:
  TdxPDFNonEmbeddedFontProgramFacade() = default;
  explicit TdxPDFNonEmbeddedFontProgramFacade(const TdxPDFCustomFont& font);
};

class TdxPDFCFFFontProgramFacade : public TdxPDFFontProgramFacade {
 public:
  // Null for empty data; errors of the CFF reader pass on. The mapping is
  // the font's (simple or composite); none without a font.
  static std::unique_ptr<TdxPDFCFFFontProgramFacade> Create(const TBytes& data,
                                                            const TdxPDFCustomFont* font = nullptr);

  // SID (CID for a CID-keyed program) to glyph index; glyph 0 is not in it.
  const TdxPDFSmallIntegerDictionary& Charset() const { return FCharset; }
  // The program as handed on: as found (see Create).
  const TBytes& FontFileData() const { return FFontFileData; }
  const TBytes& OriginalFontData() const { return FOriginalFontData; }
  int GlyphCount() const { return FCharset.empty() ? 1 : static_cast<int>(FCharset.size()) + 1; }
  bool IsCIDKeyed() const { return FCIDKeyed; }
  // The units per em the Top DICT's matrix states (1000 by default); the
  // OpenType wrapping must say the same, or the glyph layer scales the
  // outlines by its head table alone.
  int UnitsPerEm() const { return FUnitsPerEm; }
  TBytes GetOriginalData() const override { return FOriginalFontData; }

 private:
  TdxPDFSmallIntegerDictionary FCharset;
  int FUnitsPerEm = 1000;
  TBytes FFontFileData;
  TBytes FOriginalFontData;
  bool FCIDKeyed = false;
};

class TdxPDFTrueTypeFontProgramFacade : public TdxPDFFontProgramFacade {
 public:
  // Errors of the sfnt reader pass on.
  TdxPDFTrueTypeFontProgramFacade(const TdxPDFCustomFont& font, const TBytes& data);

  // The file with a fresh cmap, named after the font's unique name, repaired.
  const TBytes& FontFileData() const { return FFontFileData; }
  TBytes GetOriginalData() const override { return FOriginalData; }

 private:
  TBytes FFontFileData;
  TBytes FOriginalData;
};

class TdxPDFType1FontProgramFacade : public TdxPDFFontProgramFacade {
 public:
  TdxPDFType1FontProgramFacade(const TdxPDFCustomFont& font, const TdxPDFType1FontFileData& data);

  // The program with its clear text rebuilt (its FontName the font's unique
  // name); the given one when it cannot be parsed.
  const TdxPDFType1FontFileData& FontFile() const { return FFontFile; }
  bool IsRebuilt() const { return FRebuilt; }
  TBytes GetOriginalData() const override { return FOriginal.Data(); }

 private:
  TdxPDFType1FontFileData FFontFile;
  TdxPDFType1FontFileData FOriginal;
  bool FRebuilt = false;
};
