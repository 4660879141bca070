#include "pdf/fonts/font_registrator.h"

#include <filesystem>

#include "fontfile/sfnt/font_file.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/font_facade.h"
#include "pdf/fonts/font_file_helper.h"
#include "pdf/fonts/font_program_facade.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/type0_font.h"
#include "pdf/fonts/type1_font_file_creator.h"
#include "pdf/fonts/type3_font.h"
#include "platform/guid.h"

namespace {

const TdxPDFFontProgramFacade* ProgramOf(const TdxPDFCustomFont& font) {
  std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(&font);
  return facade ? facade->Program() : nullptr;
}

// 8-4-4-4-12 hexadecimal digits.
std::string NewGuidText() {
  std::string hex = GuidToHex(CreateGuid());
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

}  // namespace

// Base

TdxPDFFontCustomRegistrator::TdxPDFFontCustomRegistrator(const TdxPDFCustomFont& font)
    : FUniqueName(font.UniqueName()),
      FName(font.Name()),
      FWeight(font.Weight()),
      FItalic(font.Italic()),
      FPitchAndFamily(font.PitchAndFamily()),
      FIsType3Font(dynamic_cast<const TdxPDFType3Font*>(&font) != nullptr) {}

std::unique_ptr<TdxPDFFontCustomRegistrator> TdxPDFFontCustomRegistrator::CreateRegistrator(
    const TdxPDFCustomFont& font, const TFolderName& folderName) {
  const TdxPDFFontProgramFacade* program = ProgramOf(font);
  if (auto* trueType = dynamic_cast<const TdxPDFTrueTypeFontProgramFacade*>(program))
    return std::make_unique<TdxPDFTrueTypeFontRegistrator>(font, trueType->FontFileData(),
                                                           trueType->GetOriginalData());
  if (dynamic_cast<const TdxPDFType1FontProgramFacade*>(program)) {
    std::string folder = folderName ? folderName() : std::string();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
      TdxPDFUtils::RaiseException("Cannot create temp directory");
    return std::make_unique<TdxPDFType1FontRegistrator>(font, folder);
  }
  if (dynamic_cast<const TdxPDFCFFFontProgramFacade*>(program) ||
      (!dynamic_cast<const TdxPDFTrueTypeFont*>(&font) &&
       !dynamic_cast<const TdxPDFCIDType2Font*>(&font)))
    return std::make_unique<TdxPDFOpenTypeFontRegistrator>(font);
  return std::make_unique<TdxPDFTrueTypeFontRegistrator>(font, TBytes());
}

TdxPDFFontRegistrationData TdxPDFFontCustomRegistrator::Register() {
  std::string name = DoRegister();
  if (name.empty()) return CreateSubstituteFontData();
  TdxPDFFontRegistrationData result;
  result.Name = name;
  result.Weight = FWeight;
  result.UseEmbeddedEncoding = true;
  result.Registrator = this;
  result.Face = FFace;
  result.WrappedCIDProgram = FWrappedCIDProgram;
  return result;
}

std::string TdxPDFFontCustomRegistrator::RegisterFace(
    const std::string& name, const std::function<std::shared_ptr<const TdxFTFace>()>& create,
    const TBytes& fallback) {
  if (IsRegistered()) return FRegisteredName;
  FFace = create();
  if (!FFace && !fallback.empty()) {
    // The program as embedded: what the glyphs were looked up in.
    FFace = TdxFTFaceRegistry::Instance().RegisterFromMemory(name, fallback);
    FWrappedCIDProgram = false;
  }
  if (FFace) FRegisteredName = name;
  return FRegisteredName;
}

void TdxPDFFontCustomRegistrator::Unregister() {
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

TdxPDFFontInMemoryRegistrator::TdxPDFFontInMemoryRegistrator(const TdxPDFCustomFont& font,
                                                             TBytes fontFileData,
                                                             TBytes fallbackData)
    : TdxPDFFontCustomRegistrator(font),
      FFontFileData(std::move(fontFileData)),
      FFallbackData(std::move(fallbackData)) {}

TdxPDFFontInMemoryRegistrator::~TdxPDFFontInMemoryRegistrator() {
  Unregister();
}

std::string TdxPDFFontInMemoryRegistrator::DoRegister() {
  if (FFontFileData.empty()) return {};
  return RegisterFace(
      FUniqueName,
      [&] { return TdxFTFaceRegistry::Instance().RegisterFromMemory(FUniqueName, FFontFileData); },
      FFallbackData);
}

// TrueType

TdxPDFTrueTypeFontRegistrator::TdxPDFTrueTypeFontRegistrator(const TdxPDFCustomFont& font,
                                                             TBytes fontFileData,
                                                             TBytes fallbackData)
    : TdxPDFFontInMemoryRegistrator(font, std::move(fontFileData), std::move(fallbackData)),
      FSubstitute(TdxPDFFontSubstituteQuery::Of(font)) {}

TdxPDFFontRegistrationData TdxPDFTrueTypeFontRegistrator::CreateSubstituteFontData() const {
  TdxPDFFontRegistrationData result = TdxPDFFontInMemoryRegistrator::CreateSubstituteFontData();
  TdxPDFFontRegistratorParameters substitute =
      TdxPDFGDIFontSubstitutionHelper::Instance().GetSubstituteFontParameters(
          FSubstitute, [](const std::string& family) { return family != "symbol"; });
  result.Name = substitute.FName;
  result.Weight = substitute.FWeight;
  result.Italic = substitute.FIsItalic;
  if (result.Name == "LucidaConsole" || result.Name == "Lucida Console")
    result.PitchAndFamily = (result.PitchAndFamily & ~2) | 1;
  return result;
}

// OpenType

TdxPDFOpenTypeFontRegistrator::TdxPDFOpenTypeFontRegistrator(const TdxPDFCustomFont& font)
    : TdxPDFFontInMemoryRegistrator(font, TdxPDFOpenTypeFontCreator::GetFontFileData(font)),
      FSubstitute(TdxPDFFontSubstituteQuery::Of(font)) {
  if (auto* cff = dynamic_cast<const TdxPDFCFFFontProgramFacade*>(ProgramOf(font))) {
    FFallbackData = cff->FontFileData();
    FWrappedCIDProgram = cff->IsCIDKeyed();
  }
}

TdxPDFFontRegistrationData TdxPDFOpenTypeFontRegistrator::CreateSubstituteFontData() const {
  TdxPDFFontRegistrationData result = TdxPDFFontInMemoryRegistrator::CreateSubstituteFontData();
  TdxPDFFontRegistratorParameters substitute =
      TdxPDFGDIFontSubstitutionHelper::Instance().GetSubstituteFontParameters(FSubstitute);
  result.Name = substitute.FName;
  result.Weight = substitute.FWeight;
  result.Italic = substitute.FIsItalic;
  return result;
}

TBytes TdxPDFOpenTypeFontCreator::GetFontFileData(const TdxPDFCustomFont& font) {
  auto* cff = dynamic_cast<const TdxPDFCFFFontProgramFacade*>(ProgramOf(font));
  if (!cff) return {};
  std::unique_ptr<TdxFontFile> file = TdxFontFileHelper::CreateOpenTypeFile(*cff, font);
  return file->GetData();
}

// Type 1

TdxPDFType1FontRegistrator::TdxPDFType1FontRegistrator(const TdxPDFCustomFont& font,
                                                       const std::string& folderName)
    : TdxPDFFontCustomRegistrator(font) {
  const std::string base = folderName + NewGuidText();
  FPfmFileName = base + ".pfm";
  FPfbFileName = base + ".pfb";
  auto* program = dynamic_cast<const TdxPDFType1FontProgramFacade*>(ProgramOf(font));
  if (!program) return;
  FFallbackData = program->GetOriginalData();
  FFontName = TdxPDFType1FontFileCreator::CreateType1FontFiles(font, program->FontFile(),
                                                               FPfmFileName, FPfbFileName);
}

TdxPDFType1FontRegistrator::~TdxPDFType1FontRegistrator() {
  Unregister();
  std::error_code error;
  std::filesystem::remove(FPfmFileName, error);
  std::filesystem::remove(FPfbFileName, error);
}

std::string TdxPDFType1FontRegistrator::DoRegister() {
  if (FFontName.empty()) return {};
  return RegisterFace(
      FFontName,
      [&] {
        return TdxFTFaceRegistry::Instance().RegisterFromFiles(FFontName, FPfbFileName,
                                                               FPfmFileName);
      },
      FFallbackData);
}
