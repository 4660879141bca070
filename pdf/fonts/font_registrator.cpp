/*
 * Makes a font's program face known under the font's unique name, or tells which installed font to
 * use instead. CreateRegistrator chooses the class by program and font kind; Register then calls
 * DoRegister, and an empty name from it leads to CreateSubstituteFontData. The constructors copy
 * what they need from the font, as later calls don't receive it again. RegisterFace and Unregister
 * share the registered name and the face, and the destructors end the registration.
 */
#include "pdf/fonts/font_registrator.h"

#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/font_facade.h"
#include "pdf/fonts/font_program_facade.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/type0_font.h"
#include "pdf/fonts/type3_font.h"

namespace {

const TdxPDFFontProgramFacade* ProgramOf(const TdxPDFCustomFont& font) {
  std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(&font);
  return facade ? facade->Program() : nullptr;
}

}  // namespace

// Base

TdxPDFFontCustomRegistrator::TdxPDFFontCustomRegistrator(const TdxPDFCustomFont& font)
    : FUniqueName(font.UniqueName()),
      FName(font.Name()),
      FWeight(font.Weight()),
      FItalic(font.Italic()),
      FPitchAndFamily(font.PitchAndFamily()),
      FIsType3Font(dynamic_cast<const TdxPDFType3Font*>(&font) != nullptr) {
  // Drawn and looked up in one face: the one the font's glyphs map into.
  std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(&font);
  // A substitute's face is not kept. FProgramFace then stays null, RegisterFace yields an empty
  // name, and Register answers with substitute data.
  if (facade && !facade->IsSubstitute()) FProgramFace = facade->Face();
}

std::unique_ptr<TdxPDFFontCustomRegistrator> TdxPDFFontCustomRegistrator::CreateRegistrator(
    const TdxPDFCustomFont& font, [[maybe_unused]] const TFolderName& folderName) {
  // The program's type decides first, as it can differ from the font's kind: a font declared as
  // Type 1 may carry a TrueType program.
  const TdxPDFFontProgramFacade* program = ProgramOf(font);
  if (dynamic_cast<const TdxPDFTrueTypeFontProgramFacade*>(program))
    return std::make_unique<TdxPDFTrueTypeFontRegistrator>(font);
  // From memory too: no document data goes to disk, and a temporary folder
  // that cannot be written does not fail the registration.
  if (dynamic_cast<const TdxPDFType1FontProgramFacade*>(program))
    return std::make_unique<TdxPDFType1FontRegistrator>(font);
  // Without one of these programs the font's kind decides: TrueType and CID Type 2 fonts go to the
  // TrueType registrator below, others, such as a Type 1 font that is not embedded, to this one.
  if (dynamic_cast<const TdxPDFCFFFontProgramFacade*>(program) ||
      (!dynamic_cast<const TdxPDFTrueTypeFont*>(&font) &&
       !dynamic_cast<const TdxPDFCIDType2Font*>(&font)))
    return std::make_unique<TdxPDFOpenTypeFontRegistrator>(font);
  return std::make_unique<TdxPDFTrueTypeFontRegistrator>(font);
}

TdxPDFFontRegistrationData TdxPDFFontCustomRegistrator::Register() {
  std::string name = DoRegister();
  // A virtual call, so a subclass can search for an installed font in place of the base's plain
  // description.
  if (name.empty()) return CreateSubstituteFontData();
  TdxPDFFontRegistrationData result;
  result.Name = name;
  result.Weight = FWeight;
  result.UseEmbeddedEncoding = true;
  // A bare pointer to this object, so the registrator has to outlive the use of the result. Its
  // destructor also takes the name out of the registry.
  result.Registrator = this;
  result.Face = FFace;
  return result;
}

std::string TdxPDFFontCustomRegistrator::RegisterFace(const std::string& name) {
  // A repeated call returns the name already held and does not register the face twice; without a
  // program face the name is still empty.
  if (IsRegistered() || !FProgramFace) return FRegisteredName;
  FFace = TdxFTFaceRegistry::Instance().Register(name, FProgramFace);
  // The name is stored only when the registry returned a face, so a failed registration leaves it
  // empty.
  if (FFace) FRegisteredName = name;
  return FRegisteredName;
}

void TdxPDFFontCustomRegistrator::Unregister() {
  // Lets the destructors call this whether or not Register ever ran or succeeded.
  if (!IsRegistered()) return;
  TdxFTFaceRegistry::Instance().Unregister(FRegisteredName);
  FRegisteredName.clear();
  FFace.reset();
}

TdxPDFFontRegistrationData TdxPDFFontCustomRegistrator::CreateSubstituteFontData() const {
  TdxPDFFontRegistrationData result;
  result.Name = FName;
  result.Weight = FWeight;
  result.Italic = FItalic;
  result.PitchAndFamily = FPitchAndFamily;
  result.IsType3Font = FIsType3Font;
  return result;
}

// In memory

TdxPDFFontInMemoryRegistrator::TdxPDFFontInMemoryRegistrator(const TdxPDFCustomFont& font)
    : TdxPDFFontCustomRegistrator(font) {}

TdxPDFFontInMemoryRegistrator::~TdxPDFFontInMemoryRegistrator() {
  Unregister();
}

std::string TdxPDFFontInMemoryRegistrator::DoRegister() {
  return RegisterFace(FUniqueName);
}

// TrueType

TdxPDFTrueTypeFontRegistrator::TdxPDFTrueTypeFontRegistrator(const TdxPDFCustomFont& font)
    : TdxPDFFontInMemoryRegistrator(font), FSubstitute(TdxPDFFontSubstituteQuery::Of(font)) {}

TdxPDFFontRegistrationData TdxPDFTrueTypeFontRegistrator::CreateSubstituteFontData() const {
  TdxPDFFontRegistrationData result = TdxPDFFontInMemoryRegistrator::CreateSubstituteFontData();
  // Starts from the base's data and replaces name, weight and style with those of the installed
  // font found. The filter turns down the family "symbol", which the OpenType registrator does not
  // exclude.
  TdxPDFFontRegistratorParameters substitute =
      TdxPDFGDIFontSubstitutionHelper::Instance().GetSubstituteFontParameters(
          FSubstitute, [](const std::string& family) { return family != "symbol"; });
  result.Name = substitute.FName;
  result.Weight = substitute.FWeight;
  result.Italic = substitute.FIsItalic;
  // Lucida Console has a fixed pitch whatever the PDF font declared, so the pitch bits are
  // rewritten and the others kept: 34 becomes 33.
  if (result.Name == "LucidaConsole" || result.Name == "Lucida Console")
    result.PitchAndFamily = (result.PitchAndFamily & ~2) | 1;
  return result;
}

// OpenType

TdxPDFOpenTypeFontRegistrator::TdxPDFOpenTypeFontRegistrator(const TdxPDFCustomFont& font)
    : TdxPDFFontInMemoryRegistrator(font), FSubstitute(TdxPDFFontSubstituteQuery::Of(font)) {}

TdxPDFFontRegistrationData TdxPDFOpenTypeFontRegistrator::CreateSubstituteFontData() const {
  TdxPDFFontRegistrationData result = TdxPDFFontInMemoryRegistrator::CreateSubstituteFontData();
  // The pitch and the Type 3 mark remain those of the PDF font; only name, weight and italic
  // follow the substitute.
  TdxPDFFontRegistratorParameters substitute =
      TdxPDFGDIFontSubstitutionHelper::Instance().GetSubstituteFontParameters(FSubstitute);
  result.Name = substitute.FName;
  result.Weight = substitute.FWeight;
  result.Italic = substitute.FIsItalic;
  return result;
}

// Type 1

TdxPDFType1FontRegistrator::TdxPDFType1FontRegistrator(const TdxPDFCustomFont& font)
    : TdxPDFFontCustomRegistrator(font) {
  // For a font without a Type 1 program FFontName stays empty; DoRegister then returns no name,
  // and Register falls back to the substitute.
  if (dynamic_cast<const TdxPDFType1FontProgramFacade*>(ProgramOf(font)))
    FFontName = font.UniqueName();
}

TdxPDFType1FontRegistrator::~TdxPDFType1FontRegistrator() {
  // This class derives from the base directly, not from the in-memory one, so it must end its
  // registration itself.
  Unregister();
}

std::string TdxPDFType1FontRegistrator::DoRegister() {
  if (FFontName.empty()) return {};
  return RegisterFace(FFontName);
}
