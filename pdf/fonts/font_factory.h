#pragma once

#include <string_view>

#include "pdf/base/containers/pdf_factory.h"
#include "pdf/document/resources/font_base.h"

class TdxPDFDictionary;
class TdxPDFDocumentRepository;

using TdxPDFCustomFontClass = RefPtr<TdxPDFCustomFont> (*)(TdxPDFObject* parent);

// The font classes by /Subtype (of the descendant font for Type 0): TrueType,
// Type1, MMType1, Type3, CIDFontType0 and CIDFontType2. Filled once, on first
// use, with the encodings and predefined CMap names registered in the
// object-class registry at the same time; read-only afterwards.
class TdxPDFFontFactory : public TdxPDFFactory<TdxPDFCustomFontClass> {
 public:
  static TdxPDFFontFactory& Instance();

  // The class of a font dictionary, null when the dictionary makes no font
  // (neither /Subtype nor /BaseFont, or no /BaseFont outside Type 3); an
  // unregistered subtype gives the unknown-font class.
  TdxPDFCustomFontClass GetFontClass(TdxPDFDictionary* dictionary) const;
  // A new font of the dictionary's class, read; null when the dictionary
  // makes no font. Errors of reading pass on.
  RefPtr<TdxPDFCustomFont> CreateFont(TdxPDFDocumentRepository* repository,
                                      TdxPDFDictionary* dictionary) const;

 private:
  TdxPDFFontFactory();
};
