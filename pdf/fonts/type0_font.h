#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/vertical_metrics.h"

class TdxPDFCompositeFontEncoding;

// A Type 0 font with its one descendant CID font, modelled as one object:
// the encoding (a CMap) and ToUnicode of the Type 0 dictionary, the widths
// (/DW, /W), CIDSystemInfo, descriptor and CIDToGIDMap of the descendant.
class TdxPDFType0Font : public TdxPDFCustomFont {
 public:
  using TdxPDFCustomFont::TdxPDFCustomFont;

  // The descendant font dictionary: the first element of /DescendantFonts;
  // an error when there is none.
  static TdxPDFDictionary* GetDictionary(TdxPDFDictionary* dictionary);

  std::string GetSubTypeName() const override { return "Type0"; }
  // /DW, or AvgWidth when /DW is 0 and there is a descriptor, for CIDs /W does not name.
  double GetCharacterWidth(int32_t cid) const override;
  // Rebuilds the dense widths from CID to width pairs; CIDs above 65,535 are
  // ignored. Not for a font other threads read (see the generated font's
  // ReplaceWidths).
  void SetWidths(const std::unordered_map<int32_t, double>& widths);
  // A copy of the widths, for whoever keeps or walks them while other
  // threads may replace them.
  virtual std::vector<double> CopyWidths() const { return Widths(); }

  // The vertical advance and position vector of a CID (/W2, /DW2).
  TdxPDFVerticalMetrics::TMetric GetVerticalMetric(int32_t cid) const {
    return FVerticalMetrics.Get(cid, GetCharacterWidth(cid));
  }
  // Entry c is the glyph index of CID c; empty means identity.
  const std::vector<uint16_t>& CIDToGIDMap() const { return FCIDToGIDMap; }
  int32_t DefaultWidth() const { return FDefaultWidth; }
  TdxPDFCIDSystemInfo* SystemInfo() const { return FSystemInfo.get(); }
  const std::string& CIDBaseFont() const { return FCIDBaseFont; }
  TdxPDFCompositeFontEncoding* CompositeEncoding() const;
  // The Unicode text a predefined Unicode CMap gives the code; empty otherwise.
  std::u16string GetEncodingUnicode(const TBytes& code) const;

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void CreateSubObjects() override;
  void DoRead(TdxPDFDictionary* dictionary) override;
  RefPtr<TdxPDFCustomFontDescriptor> CreateFontDescriptor() override;
  TdxPDFDictionary* GetFontDescriptorDictionary(TdxPDFDictionary* dictionary) override;
  TdxPDFDictionary* GetDescendantFontDictionary(TdxPDFDictionary* dictionary) override;
  void ReadWidths(TdxPDFDictionary* dictionary) override;
  void ReadEncoding(TdxPDFBase* value) override;
  virtual void WriteCIDToGIDMap(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary);
  // The /BaseFont written.
  virtual std::string WrittenBaseFont() const { return FCIDBaseFont; }
  void SetCIDBaseFont(std::string value) { FCIDBaseFont = std::move(value); }

 private:
  std::vector<uint16_t> FCIDToGIDMap;
  TdxPDFVerticalMetrics FVerticalMetrics;
  int32_t FDefaultWidth = 1000;
  RefPtr<TdxPDFCIDSystemInfo> FSystemInfo;
  std::string FCIDBaseFont;
};

class TdxPDFCIDType0Font : public TdxPDFType0Font {
 public:
  using TdxPDFType0Font::TdxPDFType0Font;
  std::string GetSubTypeName() const override { return "CIDFontType0"; }

 protected:
  RefPtr<TdxPDFCustomFontDescriptor> CreateFontDescriptor() override;
};

class TdxPDFCIDType2Font : public TdxPDFType0Font {
 public:
  using TdxPDFType0Font::TdxPDFType0Font;
  std::string GetSubTypeName() const override { return "CIDFontType2"; }

 protected:
  RefPtr<TdxPDFCustomFontDescriptor> CreateFontDescriptor() override;
  // /Identity for the identity map.
  void WriteCIDToGIDMap(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;
};

class TdxPDFCIDType2FontDescriptor;

// A CID TrueType font the system builds for the appearances it generates:
// no repository, Identity-H, the default CIDSystemInfo; its program and
// widths come later from the embedding code. The widths grow with the subset
// on the thread that builds an appearance while other threads draw and read
// text with the font, so they are read and replaced under a lock of their own
// (a leaf: nothing is called under it).
class TdxPDFDeferredCIDType2Font : public TdxPDFCIDType2Font {
 public:
  using TdxPDFCIDType2Font::TdxPDFCIDType2Font;
  static RefPtr<TdxPDFDeferredCIDType2Font> Create(const std::string& baseFont,
                                                   TdxPDFCIDType2FontDescriptor* descriptor);

  // CIDFontType2 for TrueType outlines, CIDFontType0 once the program is an
  // OpenType file with CFF outlines: readers take the descendant's kind to
  // say how its program is laid out. The codes name glyphs either way, as
  // the CIDs of a name-keyed CFF do.
  std::string GetSubTypeName() const override;
  double GetCharacterWidth(int32_t cid) const override;
  // SetWidths under the lock; inside UpdateProgram, as the facade's function
  // reads the widths under the facade's lock.
  void ReplaceWidths(const std::unordered_map<int32_t, double>& widths);
  std::vector<double> CopyWidths() const override;

 protected:
  // The subset tag of the program written (see the descriptor's SubsetFontName).
  std::string WrittenBaseFont() const override;
  // None for CFF outlines.
  void WriteCIDToGIDMap(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 private:
  bool HasCompactOutlines() const;

  mutable std::mutex FWidthsLock;
};
