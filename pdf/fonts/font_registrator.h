#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pdf/fonts/font_substitution_helper.h"
#include "platform/bytes.h"
#include "platform/ft_face.h"

class TdxPDFCustomFont;
class TdxPDFFontCustomRegistrator;

// What a font is drawn with: its registered program under its unique name,
// or the installed font described by name, weight, italic and pitch.
struct TdxPDFFontRegistrationData {
  std::string Name;
  int32_t Weight = 400;
  bool Italic = false;
  int32_t PitchAndFamily = 0;
  bool UseEmbeddedEncoding = false;
  // Non-null exactly when the program was registered.
  TdxPDFFontCustomRegistrator* Registrator = nullptr;
  bool IsType3Font = false;
  // The registered face; null for substitute data.
  std::shared_ptr<const TdxFTFace> Face;
};

// Registers one font's embedded program privately with the glyph layer,
// from memory (Type 1 programs too: the glyph layer needs no PFM and PFB
// files), and removes the registration when it goes.
class TdxPDFFontCustomRegistrator {
 public:
  // The document's folder for files (ending with "/"), asked for only when
  // one is needed: by no registration on this platform.
  using TFolderName = std::function<std::string()>;

  // The registrator for the font's program facade; never null.
  static std::unique_ptr<TdxPDFFontCustomRegistrator> CreateRegistrator(
      const TdxPDFCustomFont& font, const TFolderName& folderName);

  virtual ~TdxPDFFontCustomRegistrator() = default;
  TdxPDFFontCustomRegistrator(const TdxPDFFontCustomRegistrator&) = delete;
  TdxPDFFontCustomRegistrator& operator=(const TdxPDFFontCustomRegistrator&) = delete;

  // The registered data, or the substitute's when nothing was registered.
  TdxPDFFontRegistrationData Register();
  virtual TdxPDFFontRegistrationData CreateSubstituteFontData() const;
  // Removes the registration; nothing when there is none.
  virtual void Unregister();

 protected:
  explicit TdxPDFFontCustomRegistrator(const TdxPDFCustomFont& font);
  // The name the font is now registered under; empty when nothing was.
  virtual std::string DoRegister() = 0;
  // Registers the face the font's glyphs are looked up in (its program's,
  // opened once) under the name; the name, or empty when the font is drawn
  // with a substitute.
  std::string RegisterFace(const std::string& name);
  bool IsRegistered() const { return !FRegisteredName.empty(); }

  std::string FUniqueName;
  std::string FName;
  int32_t FWeight = 400;
  bool FItalic = false;
  int32_t FPitchAndFamily = 0;
  bool FIsType3Font = false;
  std::shared_ptr<const TdxFTFace> FFace;
  std::shared_ptr<const TdxFTFace> FProgramFace;

 private:
  std::string FRegisteredName;
};

// A program registered from memory under the font's unique name: TrueType
// and CFF programs.
class TdxPDFFontInMemoryRegistrator : public TdxPDFFontCustomRegistrator {
 public:
  explicit TdxPDFFontInMemoryRegistrator(const TdxPDFCustomFont& font);
  ~TdxPDFFontInMemoryRegistrator() override;

 protected:
  std::string DoRegister() override;
};

class TdxPDFTrueTypeFontRegistrator : public TdxPDFFontInMemoryRegistrator {
 public:
  explicit TdxPDFTrueTypeFontRegistrator(const TdxPDFCustomFont& font);
  // The substitution helper's family (not its Symbol entry), fixed pitch for Lucida Console.
  TdxPDFFontRegistrationData CreateSubstituteFontData() const override;

 private:
  TdxPDFFontSubstituteQuery FSubstitute;
};

class TdxPDFOpenTypeFontRegistrator : public TdxPDFFontInMemoryRegistrator {
 public:
  explicit TdxPDFOpenTypeFontRegistrator(const TdxPDFCustomFont& font);
  // The substitution helper's family, weight and italic.
  TdxPDFFontRegistrationData CreateSubstituteFontData() const override;

 private:
  TdxPDFFontSubstituteQuery FSubstitute;
};

// A Type 1 program registered under the face name its regenerated program
// and metrics record: the font's unique name.
class TdxPDFType1FontRegistrator : public TdxPDFFontCustomRegistrator {
 public:
  explicit TdxPDFType1FontRegistrator(const TdxPDFCustomFont& font);
  ~TdxPDFType1FontRegistrator() override;

 protected:
  std::string DoRegister() override;

 private:
  std::string FFontName;
};
