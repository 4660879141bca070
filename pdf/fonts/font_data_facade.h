#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fontfile/sfnt/font_file.h"
#include "fontfile/sfnt/font_file_font_metrics.h"
#include "pdf/base/containers/collections.h"
#include "pdf/document/resources/font_base.h"

// The style of a system font: bits that combine.
enum TdxPDFFontStyle : uint8_t { pfsBold = 1, pfsItalic = 2, pfsUnderline = 4, pfsStrikeout = 8 };
using TdxPDFFontStyles = uint8_t;

// What a system font tells about itself to the text the system generates.
class TdxPDFFontDataFacade {
 public:
  TdxPDFFontDataFacade(std::string fontFamily, const TdxFontFileFontMetrics& metrics,
                       TdxPDFFontStyles style);
  virtual ~TdxPDFFontDataFacade() = default;
  TdxPDFFontDataFacade(const TdxPDFFontDataFacade&) = delete;
  TdxPDFFontDataFacade& operator=(const TdxPDFFontDataFacade&) = delete;

  // The family without spaces and line breaks, then ",Bold", ",Italic" or
  // ",BoldItalic" as the style has them.
  static std::string MakeFontName(const std::string& fontFamily, TdxPDFFontStyles style);

  const std::string& FontFamily() const { return FFontFamily; }
  const std::string& FontName() const { return FFontName; }
  const TdxFontFileFontMetrics& Metrics() const { return FFontMetrics; }
  TdxPDFFontStyles FontStyle() const { return FFontStyle; }
  bool Bold() const { return (FFontStyle & pfsBold) != 0; }
  bool Italic() const { return (FFontStyle & pfsItalic) != 0; }
  bool Underline() const { return (FFontStyle & pfsUnderline) != 0; }
  bool Strikeout() const { return (FFontStyle & pfsStrikeout) != 0; }
  bool IsSymbolFont() const;

  virtual bool EmulateBold() const = 0;
  virtual bool EmulateItalic() const = 0;
  virtual std::string FontFileBasedName() const { return FFontName; }
  virtual TdxPDFFontDescriptorData CreateFontDescriptorData() = 0;
  // The program cut down to the glyphs that are the mapping's keys.
  virtual TdxFontFileSubset CreateFontFileSubset(const TdxPDFIntegerStringDictionary& glyphs) = 0;
  // The advance in glyph space (1000 units per em).
  virtual double GetGlyphWidth(int32_t glyphIndex) = 0;

 private:
  std::string FFontFamily;
  TdxFontFileFontMetrics FFontMetrics;
  std::string FFontName;
  TdxPDFFontStyles FFontStyle;
};

// The facade over the installed font's file.
class TdxPDFFontFileDataFacade : public TdxPDFFontDataFacade {
 public:
  // emulateBold: the system has no bold face of the family, so bold is drawn.
  TdxPDFFontFileDataFacade(std::string fontFamily, bool emulateBold,
                           std::unique_ptr<TdxFontFile> fontFile, TdxPDFFontStyles style);

  TdxFontFile& FontFile() const { return *FFontFile; }
  // The whole file written anew.
  TBytes GetFontFileData() { return FFontFile->GetData(); }

  bool EmulateBold() const override { return FEmulateBold; }
  bool EmulateItalic() const override { return FEmulateItalic; }
  std::string FontFileBasedName() const override { return FFontFileBasedName; }
  TdxPDFFontDescriptorData CreateFontDescriptorData() override;
  TdxFontFileSubset CreateFontFileSubset(const TdxPDFIntegerStringDictionary& glyphs) override;
  double GetGlyphWidth(int32_t glyphIndex) override;

 private:
  std::unique_ptr<TdxFontFile> FFontFile;
  std::string FFontFileBasedName;
  bool FEmulateBold = false;
  bool FEmulateItalic = false;
};
