#pragma once

#include <cstdint>
#include <string_view>

#include "pdf/document/resources/font_base.h"

class TdxPDFSimpleFontEncoding;
struct TdxPDFStandardFontWidthTable;

// A font of single-byte codes: widths from FirstChar on (or the standard
// widths), an encoding of 256 codes, a descriptor.
class TdxPDFSimpleFont : public TdxPDFCustomFont {
 public:
  using TdxPDFCustomFont::TdxPDFCustomFont;

  // As read (0 and 255 by default); written back unchanged.
  int64_t FirstChar() const { return FFirstChar; }
  int64_t LastChar() const { return FLastChar; }
  // The code of the first entry of Widths (FirstChar, or 0 for widths made
  // for a FirstChar below 0).
  int64_t WidthsFirstChar() const { return FWidthsFirstChar; }
  bool UseDefaultWidths() const { return FUseDefaultWidths; }
  // The encoding as a simple-font encoding (null for any other kind).
  TdxPDFSimpleFontEncoding* SimpleEncoding() const;
  double GetCharacterWidth(int32_t code) const override;
  // Whether the font's Widths give the code's width (not a missing or a
  // standard font's width).
  bool ListsWidth(int32_t code) const;
  // Whole BaseFont texts of the Courier family, case-sensitive.
  virtual bool IsCourierFont() const { return false; }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  void ReadWidths(TdxPDFDictionary* dictionary) override;
  void ReadEncoding(TdxPDFBase* value) override;
  double MissingWidth() const;
  // Whether a font without widths of its own that is no standard font takes
  // those of the standard font that stands in for it.
  virtual bool TakesSubstituteWidths() const { return false; }
  // Whether a font without widths of its own advances by its embedded
  // program's glyphs (before any substitute's widths).
  virtual bool TakesProgramWidths() const { return false; }

 private:
  // Every code's width from the glyph the embedded program draws it with, in
  // thousandths of an em; nothing without a program that can be read. Not
  // written back.
  void AssignProgramWidths();
  // The codes' widths from the table, by their glyph names; not written back.
  void AssignStandardWidths(const TdxPDFStandardFontWidthTable& table);
  // The standard font whose widths stand in: the name without its subset
  // tag, else by the descriptor's flags, weight and angle and the name's hints.
  std::string SubstituteWidthsFontName() const;

  int64_t FFirstChar = 0;
  int64_t FLastChar = 255;
  int64_t FWidthsFirstChar = 0;
  bool FUseDefaultWidths = false;
  // Entries of Widths that were no number, given the missing width once the descriptor is read.
  std::vector<size_t> FMissingEntries;
};

class TdxPDFTrueTypeFont : public TdxPDFSimpleFont {
 public:
  using TdxPDFSimpleFont::TdxPDFSimpleFont;
  std::string GetSubTypeName() const override { return "TrueType"; }
  bool IsCourierFont() const override;

 protected:
  RefPtr<TdxPDFCustomFontDescriptor> CreateFontDescriptor() override;
  bool TakesSubstituteWidths() const override { return true; }
  bool TakesProgramWidths() const override { return true; }
};

class TdxPDFType1Font : public TdxPDFSimpleFont {
 public:
  using TdxPDFSimpleFont::TdxPDFSimpleFont;
  std::string GetSubTypeName() const override { return "Type1"; }
  bool IsCourierFont() const override;
  // False for the built-in descriptor of a standard font: it is not written.
  bool HasFontDescriptorData() const override;
  bool UseDefaultFontDescriptor() const { return FUseDefaultFontDescriptor; }

 protected:
  RefPtr<TdxPDFCustomFontDescriptor> CreateFontDescriptor() override;
  void ReadFontDescriptor(TdxPDFDictionary* dictionary) override;
  double GetVerticalOffset() const override;
  bool TakesSubstituteWidths() const override { return true; }

 private:
  bool FUseDefaultFontDescriptor = false;
};

class TdxPDFMMType1Font : public TdxPDFType1Font {
 public:
  using TdxPDFType1Font::TdxPDFType1Font;
  std::string GetSubTypeName() const override { return "MMType1"; }
};

// Any subtype no class is registered for: read and written as Type 1.
class TdxPDFUnknownFont : public TdxPDFType1Font {
 public:
  using TdxPDFType1Font::TdxPDFType1Font;
};
