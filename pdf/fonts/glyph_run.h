#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bytes.h"

// A glyph of a run: its index in the font program (for the fonts the system
// embeds also its CID), its width and the adjustment shown before it, both
// in thousandths of the text-space unit; a positive offset moves the glyph
// left, as a TJ number does.
struct TdxPDFGlyph {
  int32_t FIndex = 0;
  double FOffset = 0;
  double FWidth = 0;

  static TdxPDFGlyph Create(int32_t index, double width, double offset) {
    return TdxPDFGlyph{index, offset, width};
  }
  double ActualWidth() const { return FWidth - FOffset; }
};

using TdxPDFGlyphList = std::vector<TdxPDFGlyph>;

// Glyphs in showing order with their total advance. Width stays the sum of
// the advances as long as the glyphs change only through the run.
class TdxPDFGlyphRun {
 public:
  TdxPDFGlyphRun() = default;
  explicit TdxPDFGlyphRun(TdxPDFGlyphList glyphs);
  virtual ~TdxPDFGlyphRun() = default;

  const TdxPDFGlyphList& Glyphs() const { return FGlyphs; }
  TdxPDFGlyphList& Glyphs() { return FGlyphs; }
  double Width() const { return FWidth; }
  bool Empty() const { return FGlyphs.empty(); }

  void Append(const TdxPDFGlyph& glyph);
  // Copies of the run's glyphs, the run itself included.
  void Append(const TdxPDFGlyphRun& run);
  void Prepend(const TdxPDFGlyph& glyph);
  // For right-to-left lines: each space glyph of the run goes after the
  // non-space glyphs that followed it.
  void Prepend(const TdxPDFGlyphRun& run, int32_t spaceGlyphIndex);
  void RemoveLast();

  virtual int GetCodeLength() const = 0;
  // Each glyph's index as GetCodeLength bytes, high byte first.
  virtual TBytes TextData() const;
  virtual std::unique_ptr<TdxPDFGlyphRun> CreateCompatible() const = 0;
  // (count + 1) x code length numbers, lined up with the bytes of TextData:
  // each glyph's offset at its first byte, zeros elsewhere.
  std::vector<double> GlyphOffsets() const;

 private:
  TdxPDFGlyphList FGlyphs;
  double FWidth = 0;
};

// Two bytes per glyph: the runs of the CID-keyed fonts the system embeds.
class TdxPDFCompositeFontGlyphRun : public TdxPDFGlyphRun {
 public:
  using TdxPDFGlyphRun::TdxPDFGlyphRun;
  int GetCodeLength() const override { return 2; }
  std::unique_ptr<TdxPDFGlyphRun> CreateCompatible() const override {
    return std::make_unique<TdxPDFCompositeFontGlyphRun>();
  }
};

// A run a mapper filled; behaves as its parent.
class TdxPDFCompositeFontGlyphRun2 : public TdxPDFCompositeFontGlyphRun {
 public:
  using TdxPDFCompositeFontGlyphRun::TdxPDFCompositeFontGlyphRun;
};

// A string mapped to glyphs: the run and, when the mapper gives it, the text
// of each glyph index (the first character mapped to it).
struct TdxPDFGlyphMappingResult {
  std::unique_ptr<TdxPDFGlyphRun> FGlyphRun;
  std::unique_ptr<std::unordered_map<int32_t, std::string>> FMapping;
};
