#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "tests/imaging/mq_encoder.h"

// A bilevel picture for the tests (1 = black).
struct TTestBitmap {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;

  TTestBitmap(int width, int height)
      : Width(width), Height(height), Pixels(size_t(width) * size_t(height), 0) {}
  int Get(int x, int y) const {
    return x < 0 || y < 0 || x >= Width || y >= Height ? 0 : Pixels[size_t(y) * Width + x];
  }
  void Set(int x, int y, int value) { Pixels[size_t(y) * Width + x] = uint8_t(value); }
  // Rows as the decoder gives them: packed, 0 black.
  TBytes DecodedRows() const;
};

struct TTestAdaptivePixel {
  int X, Y;
};

// Codes what the JBIG2 arithmetic decoding procedures read: integers, symbol
// identifiers and generic-region bitmaps, all in one coded segment.
class TJBIG2ArithmeticEncoder {
 public:
  TJBIG2ArithmeticEncoder();
  // An integer in the named procedure's contexts ("DH", "DW", ...); nullopt codes out-of-band.
  void Integer(const std::string& procedure, std::optional<int64_t> value);
  void Identifier(int length, int64_t value);
  // The bitmap with the generic-region template, its adaptive pixels and typical prediction.
  void Bitmap(const TTestBitmap& bitmap, int generic, const std::vector<TTestAdaptivePixel>& at,
              bool typicalPrediction);
  TBytes Finish() { return FEncoder.Finish(); }

 private:
  TMQEncoder FEncoder;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> FIntegers;
  std::vector<uint8_t> FIdentifiers, FGeneric;
};

// The nominal adaptive pixels of a template.
std::vector<TTestAdaptivePixel> NominalAdaptivePixels(int generic);

// An embedded stream, segment after segment.
class TJBIG2StreamBuilder {
 public:
  struct TOptions {
    bool LongPageAssociation = false;
    bool LongReferredForm = false;
    std::optional<uint32_t> DeclaredLength;  // in place of the data's size
  };
  TJBIG2StreamBuilder& Segment(uint32_t number, int type, const std::vector<uint32_t>& referred,
                               const TBytes& data, const TOptions& options);
  TJBIG2StreamBuilder& Segment(uint32_t number, int type, const std::vector<uint32_t>& referred,
                               const TBytes& data) {
    return Segment(number, type, referred, data, TOptions{});
  }
  const TBytes& Bytes() const { return FData; }

 private:
  TBytes FData;
};

void PutInteger(TBytes& data, uint64_t value, int bytes);
TBytes PageInformation(uint32_t width, uint32_t height, uint8_t flags = 0);
TBytes RegionInformation(uint32_t width, uint32_t height, uint32_t x, uint32_t y, int op);
// Region information, flags, adaptive pixels and the coded bitmap of a generic region.
TBytes GenericRegion(const TTestBitmap& bitmap, int generic, bool typicalPrediction, uint32_t x,
                     uint32_t y, int op, std::vector<TTestAdaptivePixel> at = {});
// A dictionary of new symbols of one height (generic template 0), all exported.
TBytes SymbolDictionary(const std::vector<TTestBitmap>& symbols, uint16_t flags = 0);
// A text region placing the symbols with the given identifiers at (x, y) top-left corners.
struct TPlacedSymbol {
  int64_t Id, X, Y;
};
TBytes TextRegion(uint32_t width, uint32_t height, int symbolCount,
                  const std::vector<TPlacedSymbol>& placed);
// A pattern dictionary of patterns of one size (arithmetic coding, template 0).
TBytes PatternDictionary(const std::vector<TTestBitmap>& patterns);
// A halftone region at (x, y) placing, at each cell of an upright grid of
// cell x cell steps, the pattern whose index the grid's value gives
// (0 .. patternCount - 1), combined by OR over a white region.
TBytes HalftoneRegion(uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                      const TTestBitmap& grid, int patternCount, int cell);
