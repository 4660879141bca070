#pragma once
// One glyph record of a glyf table, carried as bytes: only the contour count,
// the box and the component indices of a composite glyph are read.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "pdf/base/writer/custom_stream.h"
#include "platform/bytes.h"

class TdxFontFileGlyphDescription {
 public:
  // The record of recordSize bytes (at least 2) at the start of record.
  TdxFontFileGlyphDescription(const uint8_t* record, size_t recordSize);

  int16_t NumberOfContours() const { return FNumberOfContours; }
  bool IsEmpty() const { return FNumberOfContours == 0; }
  // The record after numberOfContours: box, outline, instructions, trailing bytes.
  const TBytes& Data() const { return FData; }
  const std::vector<int32_t>& GlyphIndexList() const { return FGlyphIndexList; }
  int64_t Size() const { return 2 + static_cast<int64_t>(FData.size()); }
  int16_t XMin() const { return FXMin; }
  int16_t YMin() const { return FYMin; }
  int16_t XMax() const { return FXMax; }
  int16_t YMax() const { return FYMax; }
  void Write(TdxPDFCustomStream& stream) const;

 private:
  int16_t FNumberOfContours = 0;
  TBytes FData;
  std::vector<int32_t> FGlyphIndexList;
  int16_t FXMin = 0, FYMin = 0, FXMax = 0, FYMax = 0;
};

using TdxFontFileGlyphDescriptionPtr = std::shared_ptr<const TdxFontFileGlyphDescription>;
// Glyph index to description; two glyphs sharing an offset share the record.
using TdxFontFileGlyphDescriptions = std::map<int32_t, TdxFontFileGlyphDescriptionPtr>;
