/*
 * Turns a font dictionary into a font object of the class its subtype calls for. The factory's
 * table pairs subtype names with creator functions; the constructor fills it and, in the same
 * pass, enters the encodings and CMap names in the object-class registry. CreateFont asks
 * GetFontClass for a creator, calls it, and then lets the new font read the dictionary.
 */
#include "pdf/fonts/font_factory.h"

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/fonts/composite_font_encoding.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type0_font.h"
#include "pdf/fonts/type3_font.h"

namespace {

template <class T>
RefPtr<TdxPDFCustomFont> CreateFontOf(TdxPDFObject* parent) {
  return TdxPDFObject::Create<T>(parent);
}

template <class T>
void RegisterFont(TdxPDFFontFactory& factory) {
  // A throwaway instance tells the name, so T must be constructible with a null parent.
  factory.Register(TdxPDFObject::Create<T>(nullptr)->GetSubTypeName(), &CreateFontOf<T>);
}

const TdxPDFObjectClass* PredefinedCMapClass() {
  // Static, because the returned pointer must outlive the call; one record serves the horizontal
  // and vertical CMap names alike.
  static const TdxPDFObjectClass record{
      {}, [](TdxPDFObject* parent) -> RefPtr<TdxPDFObject> {
        return TdxPDFObject::Create<TdxPDFPredefinedCompositeFontEncoding>(parent);
      }};
  return &record;
}

void RegisterEncodings() {
  RegisterPDFObjectClass<TdxPDFMacRomanEncoding>();
  RegisterPDFObjectClass<TdxPDFStandardEncoding>();
  RegisterPDFObjectClass<TdxPDFWinAnsiEncoding>();
  RegisterPDFObjectClass<TdxPDFSymbolEncoding>();
  RegisterPDFObjectClass<TdxPDFZapfDingbatsEncoding>();
  RegisterPDFObjectClass<TdxPDFHorizontalIdentityEncoding>();
  RegisterPDFObjectClass<TdxPDFVerticalIdentityEncoding>();
  RegisterPDFObjectClass<TdxPDFDocEncoding>();
  for (std::string_view name : TdxPDFPredefinedCompositeFontEncoding::HorizontalNames())
    RegisterPDFObjectClassByName(name, PredefinedCMapClass());
  for (std::string_view name : TdxPDFPredefinedCompositeFontEncoding::VerticalNames())
    RegisterPDFObjectClassByName(name, PredefinedCMapClass());
}

}  // namespace

TdxPDFFontFactory::TdxPDFFontFactory() {
  // Registers through *this: calling Instance() here would re-enter the initialisation of its
  // static, which C++ leaves undefined.
  RegisterFont<TdxPDFTrueTypeFont>(*this);
  RegisterFont<TdxPDFType1Font>(*this);
  RegisterFont<TdxPDFMMType1Font>(*this);
  RegisterFont<TdxPDFType3Font>(*this);
  RegisterFont<TdxPDFCIDType0Font>(*this);
  RegisterFont<TdxPDFCIDType2Font>(*this);
  RegisterEncodings();
}

TdxPDFFontFactory& TdxPDFFontFactory::Instance() {
  static TdxPDFFontFactory instance;
  return instance;
}

TdxPDFCustomFontClass TdxPDFFontFactory::GetFontClass(TdxPDFDictionary* dictionary) const {
  if (!dictionary) return nullptr;
  bool hasSubtype = dictionary->Contains("Subtype");
  bool hasBaseFont = dictionary->Contains("BaseFont");
  std::string subtype = hasSubtype ? dictionary->GetString("Subtype") : std::string();
  if (!hasSubtype && !hasBaseFont) return nullptr;
  if (hasSubtype && !hasBaseFont && subtype != "Type3") return nullptr;
  // Type0 has no entry of its own: a Type0 font whose descendant says CIDFontType2 is looked up as
  // CIDFontType2. Without a descendant the name becomes empty.
  if (subtype == "Type0") {
    TdxPDFDictionary* descendant = TdxPDFType0Font::GetDictionary(dictionary);
    subtype = descendant ? descendant->GetString("Subtype") : std::string();
  }
  TdxPDFCustomFontClass cls = nullptr;
  if (!TryGetClass(subtype, cls)) cls = &CreateFontOf<TdxPDFUnknownFont>;
  return cls;
}

RefPtr<TdxPDFCustomFont> TdxPDFFontFactory::CreateFont(TdxPDFDocumentRepository* repository,
                                                       TdxPDFDictionary* dictionary) const {
  TdxPDFCustomFontClass cls = GetFontClass(dictionary);
  // A null dictionary also ends here, before the dereferences below.
  if (!cls) return nullptr;
  RefPtr<TdxPDFCustomFont> font = cls(repository ? repository->Parent() : nullptr);
  // Set ahead of Read, so the name is in place while the font reads its dictionary.
  font->SetBaseFont(dictionary->GetString("BaseFont"));
  font->Read(dictionary);
  return font;
}
