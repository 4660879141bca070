#pragma once

#include "pdf/base/containers/collections.h"
#include "pdf/base/objects/referenced_object.h"

class TdxPDFCustomFont;
class TdxPDFDeferredCIDType2Font;
class TdxPDFFontDataFacade;

// The glyphs a generated font has shown so far, with the text of each.
class TdxPDFCharacterSet {
 public:
  const TdxPDFIntegerStringDictionary& CurrentSet() const { return FCurrentSet; }
  // True when made, and after glyphs were added since the last update.
  bool HasNewCharacters() const { return FHasNewCharacters; }
  void SetHasNewCharacters(bool value) { FHasNewCharacters = value; }
  // Glyphs already held keep their first text.
  void Add(const TdxPDFIntegerStringDictionary& subset);

 private:
  TdxPDFIntegerStringDictionary FCurrentSet;
  bool FHasNewCharacters = true;
};

// The PDF font of generated text and what it must embed.
class IdxPDFFontObject {
 public:
  virtual ~IdxPDFFontObject() = default;
  virtual TdxPDFCustomFont* GetFont() const = 0;
  virtual void AddSubset(const TdxPDFIntegerStringDictionary& subset) = 0;
  virtual void UpdateFont() = 0;
};

// Keeps a font's ToUnicode map and program in step with the glyphs shown.
class TdxPDFEditableFontObject : public IdxPDFFontObject {
 public:
  void AddSubset(const TdxPDFIntegerStringDictionary& subset) override { FCharSet.Add(subset); }
  // Only when glyphs were added: the ToUnicode map, the program and the
  // widths of every glyph shown so far.
  void UpdateFont() override;
  const TdxPDFCharacterSet& CharSet() const { return FCharSet; }

 protected:
  virtual void SetFont(TdxPDFDeferredCIDType2Font* font) = 0;
  virtual void UpdateFontProgram(const TdxPDFCharacterSet& charSet) = 0;

 private:
  TdxPDFCharacterSet FCharSet;
};

// A composite font whose codes are glyph indices of the facade's file, which
// embeds a subset of that file.
class TdxPDFEmbeddedEditableFontObject : public TdxPDFEditableFontObject {
 public:
  // The facade is not owned and must outlive the object.
  explicit TdxPDFEmbeddedEditableFontObject(TdxPDFFontDataFacade& facade);
  ~TdxPDFEmbeddedEditableFontObject() override;

  TdxPDFCustomFont* GetFont() const override;

 protected:
  void SetFont(TdxPDFDeferredCIDType2Font* font) override;
  void UpdateFontProgram(const TdxPDFCharacterSet& charSet) override;

 private:
  RefPtr<TdxPDFDeferredCIDType2Font> FFont;
  TdxPDFFontDataFacade& FFontDataFacade;
};
