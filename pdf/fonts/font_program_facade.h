#pragma once

#include <memory>

#include "pdf/base/containers/collections.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/fonts/type1_font_file_data.h"
#include "platform/bytes.h"

class TdxPDFCustomFont;

// A font's embedded program in the form handed to the glyph layer (repaired,
// named after the font's unique name), with the box and the top and bottom
// the program tells. One per font, made once, read-only afterwards.
class TdxPDFFontProgramFacade {
 public:
  static constexpr double Undefined = dxPDFUndefinedNumber;

  virtual ~TdxPDFFontProgramFacade() = default;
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

 protected:
  TdxPDFRectangle FFontBBox = TdxPDFRectangle::Null();
  double FTop = Undefined;
  double FBottom = Undefined;
};

// No usable program: codes are drawn as Unicode values (simple fonts) or CIDs.
class TdxPDFNonEmbeddedFontProgramFacade : public TdxPDFFontProgramFacade {};

class TdxPDFCFFFontProgramFacade : public TdxPDFFontProgramFacade {
 public:
  // Null for empty data; errors of the CFF reader pass on.
  static std::unique_ptr<TdxPDFCFFFontProgramFacade> Create(const TBytes& data);

  // SID (CID for a CID-keyed program) to glyph index; glyph 0 is not in it.
  const TdxPDFSmallIntegerDictionary& Charset() const { return FCharset; }
  // The program as handed on: written anew when it was repaired.
  const TBytes& FontFileData() const { return FFontFileData; }
  const TBytes& OriginalFontData() const { return FOriginalFontData; }
  int GlyphCount() const { return FCharset.empty() ? 1 : static_cast<int>(FCharset.size()) + 1; }
  bool IsCIDKeyed() const { return FCIDKeyed; }
  TBytes GetOriginalData() const override { return FOriginalFontData; }

 private:
  TdxPDFSmallIntegerDictionary FCharset;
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
