/*
 * Builds small JBIG2 streams for the decoder's tests. A caller makes a segment's data with one of
 * the page, region or dictionary functions and passes it to Segment, which appends it behind a
 * segment header. Data with coded bits has plain big-endian fields first, then what one
 * TJBIG2ArithmeticEncoder returns from Finish. That encoder keeps a single MQ coder and its
 * contexts over all its calls, so integers, identifiers and bitmaps must be coded in the order a
 * decoder reads them.
 */
#include "tests/imaging/jbig2_stream_builder.h"

TBytes TTestBitmap::DecodedRows() const {
  size_t stride = size_t(Width + 7) / 8;
  // Starting from all ones leaves the padding bits at a row's end set. At width 10 a row has 2
  // bytes, and a black pixel at x = 9 clears 0x40 in the second.
  TBytes rows(stride * size_t(Height), 0xFF);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if (Get(x, y)) rows[size_t(y) * stride + size_t(x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
  return rows;
}

TJBIG2ArithmeticEncoder::TJBIG2ArithmeticEncoder()
    : FIdentifiers(size_t(1) << 16), FGeneric(size_t(1) << 16) {}

void TJBIG2ArithmeticEncoder::Integer(const std::string& procedure, std::optional<int64_t> value) {
  std::vector<uint8_t>* contexts = nullptr;
  for (auto& [name, list] : FIntegers)
    if (name == procedure) contexts = &list;
  // A procedure's contexts start at zero on its first use and carry over to later calls. The
  // pointer is looked up in each call because growing FIntegers can move its entries.
  if (!contexts) contexts = &FIntegers.emplace_back(procedure, std::vector<uint8_t>(512)).second;
  int prev = 1;
  auto bit = [&](int d) {
    FEncoder.Encode(*contexts, prev, d);
    // The bits so far, behind a leading 1, pick the next context. From 256 on only the last eight
    // are kept under a fixed ninth, so the index stays below 512.
    prev = prev < 256 ? (prev << 1) | d : (((prev << 1) | d) & 511) | 256;
  };
  int64_t magnitude = value ? (*value < 0 ? -*value : *value) : 0;
  // Out-of-band is sign 1 with magnitude 0, a pair no real value gives, since 0 itself has sign 0.
  bit(value ? *value < 0 : 1);
  struct TRange {
    int64_t Below;
    int Prefix, Bits;
    int64_t Offset;
  };
  // A row takes the magnitudes below its first number, after a prefix of 1-bits closed by a 0; the
  // last row's five need no 0. A magnitude of 30 lies below 84, so it becomes 110 and then 30 - 20
  // = 10 in six bits, 001010.
  const TRange ranges[] = {{4, 0, 2, 0},    {20, 1, 4, 4},      {84, 2, 6, 20},
                           {340, 3, 8, 84}, {4436, 4, 12, 340}, {int64_t(1) << 40, 5, 32, 4436}};
  for (const TRange& range : ranges) {
    if (magnitude >= range.Below) continue;
    for (int i = 0; i < range.Prefix; ++i) bit(1);
    if (range.Prefix < 5) bit(0);
    int64_t rest = magnitude - range.Offset;
    for (int i = range.Bits - 1; i >= 0; --i) bit(int((rest >> i) & 1));
    return;
  }
}

// The leading 1 in prev keeps prefixes of different lengths apart: three bits use contexts 1, 2 to
// 3 and 4 to 7. The 65536 contexts hold lengths up to 16; length 0 codes nothing.
void TJBIG2ArithmeticEncoder::Identifier(int length, int64_t value) {
  int64_t prev = 1;
  for (int i = length - 1; i >= 0; --i) {
    int d = int((value >> i) & 1);
    FEncoder.Encode(FIdentifiers, int(prev), d);
    prev = (prev << 1) | d;
  }
}

namespace {

// The generic-region context of a pixel from its template's pixels, bit 0 first.
int GenericContext(const TTestBitmap& b, int generic, const std::vector<TTestAdaptivePixel>& at,
                   int x, int y) {
  // The position in the list is the bit number in the context, so the order matters as much as the
  // offsets. Template 0 gives 16 bits, template 1 gives 13 and the others 10. Neighbours outside
  // the bitmap read as 0.
  std::vector<std::pair<int, int>> pixels;
  auto a = [&](int i) { return std::pair<int, int>{at[size_t(i)].X, at[size_t(i)].Y}; };
  switch (generic) {
    case 0:
      pixels = {{-1, 0},  {-2, 0},  {-3, 0}, {-4, 0}, a(0),    {2, -1}, {1, -1},  {0, -1},
                {-1, -1}, {-2, -1}, a(1),    a(2),    {1, -2}, {0, -2}, {-1, -2}, a(3)};
      break;
    case 1:
      pixels = {{-1, 0},  {-2, 0},  {-3, 0}, a(0),    {2, -1}, {1, -1}, {0, -1},
                {-1, -1}, {-2, -1}, {2, -2}, {1, -2}, {0, -2}, {-1, -2}};
      break;
    case 2:
      pixels = {{-1, 0},  {-2, 0},  {a(0)},  {1, -1}, {0, -1},
                {-1, -1}, {-2, -1}, {1, -2}, {0, -2}, {-1, -2}};
      break;
    default:
      pixels = {{-1, 0}, {-2, 0}, {-3, 0},  {-4, 0},  a(0),
                {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {-3, -1}};
      break;
  }
  int context = 0;
  for (size_t i = 0; i < pixels.size(); ++i)
    context |= b.Get(x + pixels[i].first, y + pixels[i].second) << i;
  return context;
}

}  // namespace

std::vector<TTestAdaptivePixel> NominalAdaptivePixels(int generic) {
  if (generic == 0) return {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
  return {{generic == 1 ? 3 : 2, -1}};
}

void TJBIG2ArithmeticEncoder::Bitmap(const TTestBitmap& bitmap, int generic,
                                     const std::vector<TTestAdaptivePixel>& at,
                                     bool typicalPrediction) {
  const int typicalContexts[] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  bool previous = false;
  for (int y = 0; y < bitmap.Height; ++y) {
    if (typicalPrediction) {
      // Row 0 is compared with row -1, which reads as white, so a blank first row counts as a
      // repeat.
      bool same = true;
      for (int x = 0; x < bitmap.Width && same; ++x)
        same = bitmap.Get(x, y) == bitmap.Get(x, y - 1);
      // The coded bit is the change of the repeat state, not the state: two blank rows and then a
      // black one give 1, 0, 1.
      FEncoder.Encode(FGeneric, typicalContexts[generic], same != previous);
      previous = same;
      if (same) continue;
    }
    for (int x = 0; x < bitmap.Width; ++x)
      FEncoder.Encode(FGeneric, GenericContext(bitmap, generic, at, x, y), bitmap.Get(x, y));
  }
}

void PutInteger(TBytes& data, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) data.push_back(uint8_t(value >> (8 * i)));
}

TJBIG2StreamBuilder& TJBIG2StreamBuilder::Segment(uint32_t number, int type,
                                                  const std::vector<uint32_t>& referred,
                                                  const TBytes& data, const TOptions& options) {
  PutInteger(FData, number, 4);
  FData.push_back(uint8_t(type | (options.LongPageAssociation ? 0x40 : 0)));
  // The short form keeps the count in the top three bits of one byte, 3 becoming 0x60. The long
  // form sets those bits to 7 in a 4-byte field and adds a retention bit for each referred segment
  // and one for this segment: 7 need 1 byte, 8 need 2.
  if (options.LongReferredForm || referred.size() > 4) {
    PutInteger(FData, (uint64_t(7) << 29) | referred.size(), 4);
    for (size_t i = 0; i < (referred.size() + 8) / 8; ++i) FData.push_back(0);
  } else {
    FData.push_back(uint8_t(referred.size() << 5));
  }
  // The size of the referred numbers follows from this segment's own number, not from theirs.
  int size = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
  for (uint32_t r : referred) PutInteger(FData, r, size);
  PutInteger(FData, 1, options.LongPageAssociation ? 4 : 1);
  PutInteger(FData, options.DeclaredLength ? *options.DeclaredLength : data.size(), 4);
  FData.insert(FData.end(), data.begin(), data.end());
  return *this;
}

TBytes PageInformation(uint32_t width, uint32_t height, uint8_t flags) {
  TBytes data;
  PutInteger(data, width, 4);
  PutInteger(data, height, 4);
  PutInteger(data, 0, 8);  // resolutions
  data.push_back(flags);
  PutInteger(data, 0, 2);
  return data;
}

TBytes RegionInformation(uint32_t width, uint32_t height, uint32_t x, uint32_t y, int op) {
  TBytes data;
  PutInteger(data, width, 4);
  PutInteger(data, height, 4);
  PutInteger(data, x, 4);
  PutInteger(data, y, 4);
  data.push_back(uint8_t(op));
  return data;
}

TBytes GenericRegion(const TTestBitmap& bitmap, int generic, bool typicalPrediction, uint32_t x,
                     uint32_t y, int op, std::vector<TTestAdaptivePixel> at) {
  if (at.empty()) at = NominalAdaptivePixels(generic);
  TBytes data = RegionInformation(uint32_t(bitmap.Width), uint32_t(bitmap.Height), x, y, op);
  data.push_back(uint8_t((generic << 1) | (typicalPrediction ? 8 : 0)));
  // These must be the pixels the encoder gets below, or a decoder would form other contexts. An
  // offset of -3 is written as 0xFD.
  for (const TTestAdaptivePixel& pixel : at) {
    data.push_back(uint8_t(int8_t(pixel.X)));
    data.push_back(uint8_t(int8_t(pixel.Y)));
  }
  TJBIG2ArithmeticEncoder encoder;
  encoder.Bitmap(bitmap, generic, at, typicalPrediction);
  TBytes coded = encoder.Finish();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

namespace {

// The smallest length whose codes cover count: 5 and 8 give 3, 0 and 1 give 0.
int CodeLength(int64_t count) {
  int length = 0;
  while ((int64_t(1) << length) < count) ++length;
  return length;
}

}  // namespace

TBytes SymbolDictionary(const std::vector<TTestBitmap>& symbols, uint16_t flags) {
  TBytes data;
  // The flags go only into the header; the coding below is arithmetic with template 0 whatever
  // they say.
  PutInteger(data, flags, 2);
  for (const TTestAdaptivePixel& pixel : NominalAdaptivePixels(0)) {
    data.push_back(uint8_t(int8_t(pixel.X)));
    data.push_back(uint8_t(int8_t(pixel.Y)));
  }
  PutInteger(data, symbols.size(), 4);  // exported
  PutInteger(data, symbols.size(), 4);  // new
  TJBIG2ArithmeticEncoder encoder;
  encoder.Integer("DH", symbols.empty() ? 0 : symbols[0].Height);
  int width = 0;
  for (const TTestBitmap& symbol : symbols) {
    // Widths are coded as differences inside the one height class: 5, 8, 6 become 5, 3, -2.
    encoder.Integer("DW", symbol.Width - width);
    width = symbol.Width;
    encoder.Bitmap(symbol, 0, NominalAdaptivePixels(0), false);
  }
  // Out-of-band closes the height class. The export runs then alternate between held back and
  // exported, so 0 followed by the symbol count exports them all.
  encoder.Integer("DW", std::nullopt);
  encoder.Integer("EX", 0);
  encoder.Integer("EX", int64_t(symbols.size()));
  TBytes coded = encoder.Finish();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

TBytes TextRegion(uint32_t width, uint32_t height, int symbolCount,
                  const std::vector<TPlacedSymbol>& placed) {
  TBytes data = RegionInformation(width, height, 0, 0, 0);
  PutInteger(data, 0x0010, 2);  // one strip, top-left reference corner, OR
  PutInteger(data, placed.size(), 4);
  TJBIG2ArithmeticEncoder encoder;
  encoder.Integer("DT", 0);
  // One strip per instance: its T is the strip's, its S the first S.
  int64_t stripT = 0, firstS = 0;
  for (const TPlacedSymbol& symbol : placed) {
    // T and first S are differences from the strip before: instances at (10, 5) and (4, 20) give
    // 5, 10 and then 15, -6.
    encoder.Integer("DT", symbol.Y - stripT);
    stripT = symbol.Y;
    encoder.Integer("FS", symbol.X - firstS);
    firstS = symbol.X;
    // symbolCount must match the symbols a decoder gets from the referred dictionaries, since it
    // sets the bits per identifier; a single symbol needs none.
    encoder.Identifier(CodeLength(symbolCount), symbol.Id);
    encoder.Integer("DS", std::nullopt);
  }
  TBytes coded = encoder.Finish();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

TBytes PatternDictionary(const std::vector<TTestBitmap>& patterns) {
  const int width = patterns.empty() ? 1 : patterns[0].Width;
  const int height = patterns.empty() ? 1 : patterns[0].Height;
  TBytes data;
  data.push_back(0);  // arithmetic coding, template 0
  data.push_back(uint8_t(width));
  data.push_back(uint8_t(height));
  // The field holds the largest pattern index, not the count.
  PutInteger(data, patterns.empty() ? 0 : patterns.size() - 1, 4);
  // The patterns side by side in one bitmap; its first adaptive pixel is
  // one pattern to the left.
  TTestBitmap collective(width * int(patterns.size()), height);
  for (size_t i = 0; i < patterns.size(); ++i)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) collective.Set(int(i) * width + x, y, patterns[i].Get(x, y));
  TJBIG2ArithmeticEncoder encoder;
  encoder.Bitmap(collective, 0, {{-width, 0}, {-3, -1}, {2, -2}, {-2, -2}}, false);
  TBytes coded = encoder.Finish();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

TBytes HalftoneRegion(uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                      const TTestBitmap& grid, int patternCount, int cell) {
  TBytes data = RegionInformation(width, height, x, y, 0);
  data.push_back(0);  // arithmetic coding, template 0, no skipping, OR, background 0
  PutInteger(data, uint32_t(grid.Width), 4);
  PutInteger(data, uint32_t(grid.Height), 4);
  PutInteger(data, 0, 4);  // the grid's origin at the region's
  PutInteger(data, 0, 4);
  // Steps are in 1/256 of a pixel: cell 8 is written as 0x0800.
  PutInteger(data, uint32_t(cell * 256), 2);  // an upright grid of cell-sized steps
  PutInteger(data, 0, 2);
  int planes = 0;
  while ((1 << planes) < patternCount) ++planes;
  // The gray values' planes from the most significant one, each but that
  // one coded as its exclusive or with the plane above (Gray code).
  TJBIG2ArithmeticEncoder encoder;
  for (int plane = planes - 1; plane >= 0; --plane) {
    TTestBitmap bits(grid.Width, grid.Height);
    for (int row = 0; row < grid.Height; ++row)
      for (int column = 0; column < grid.Width; ++column) {
        int value = grid.Get(column, row);
        int bit = (value >> plane) & 1;
        // With three planes the value 5, binary 101, is coded as 1, 0 ^ 1 = 1 and 1 ^ 0 = 1.
        if (plane + 1 < planes) bit ^= (value >> (plane + 1)) & 1;
        bits.Set(column, row, bit);
      }
    encoder.Bitmap(bits, 0, NominalAdaptivePixels(0), false);
  }
  TBytes coded = encoder.Finish();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}
