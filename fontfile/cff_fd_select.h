#pragma once
// FDSelect of CID-keyed CFF programs: the Font DICT of each glyph, as an
// array (format 0) or as ranges (format 3).
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/base/writer/custom_stream.h"

class TdxCompactFontFormatStream;

class TdxType1FontCIDGlyphGroupSelector {
 public:
  virtual ~TdxType1FontCIDGlyphGroupSelector() = default;
  // The Font DICT index of each glyph the selector covers.
  virtual std::vector<uint8_t> GlyphGroupIndexes() const = 0;
  virtual int64_t DataLength() const = 0;
  virtual void Write(TdxPDFCustomStream& stream) const = 0;
  // The Font DICT of a glyph; a glyph the selector does not cover takes Font DICT 0.
  uint8_t GetGlyphGroupIndex(int glyph) const;
  // The indexes of glyphCount glyphs, those not covered set to 0.
  std::vector<uint8_t> GlyphGroupIndexes(int glyphCount) const;

  // Format 0 or 3 at the stream's position; null for another format.
  static std::unique_ptr<TdxType1FontCIDGlyphGroupSelector> Parse(
      TdxCompactFontFormatStream& stream, int glyphCount);

 protected:
  // Built once when the selector is made, so lookups share no mutable state.
  void CacheIndexes() { FIndexes = GlyphGroupIndexes(); }

 private:
  std::vector<uint8_t> FIndexes;
};

class TdxType1FontCIDGlyphGroupArraySelector : public TdxType1FontCIDGlyphGroupSelector {
 public:
  TdxType1FontCIDGlyphGroupArraySelector(TdxCompactFontFormatStream& stream, int glyphCount);
  std::vector<uint8_t> GlyphGroupIndexes() const override { return FGlyphGroupIndexes; }
  int64_t DataLength() const override {
    return static_cast<int64_t>(FGlyphGroupIndexes.size()) + 1;
  }
  void Write(TdxPDFCustomStream& stream) const override;

 private:
  std::vector<uint8_t> FGlyphGroupIndexes;
};

class TdxType1FontCIDGlyphGroupRangeSelector : public TdxType1FontCIDGlyphGroupSelector {
 public:
  struct TRange {
    uint16_t First = 0;
    uint8_t GlyphGroupIndex = 0;
  };
  explicit TdxType1FontCIDGlyphGroupRangeSelector(TdxCompactFontFormatStream& stream);
  TdxType1FontCIDGlyphGroupRangeSelector(std::vector<TRange> ranges, uint16_t sentinel);
  std::vector<uint8_t> GlyphGroupIndexes() const override;
  int64_t DataLength() const override { return 3 * static_cast<int64_t>(FRanges.size()) + 5; }
  void Write(TdxPDFCustomStream& stream) const override;

 private:
  std::vector<TRange> FRanges;
  uint16_t FSentinel = 0;
};
