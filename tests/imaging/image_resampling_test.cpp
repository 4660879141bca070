#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "imaging/image_resampling.h"
#include "imaging/image_scanline_source_factory.h"
#include "pdf/base/filters/flate_lzw_filters.h"

namespace {

// Rows of interleaved components from a table; counts the rows read.
class TTableSource : public IdxPDFImageScanlineSource {
 public:
  TTableSource(std::vector<std::vector<int>> rows, int components = 1)
      : FRows(std::move(rows)), FComponents(components) {}
  int GetComponentCount() const override { return FComponents; }
  bool HasAlpha() const override { return false; }
  void ReadNextScanline(std::span<uint8_t> buffer) override {
    const std::vector<int>& row = FRows[std::min(FRead, FRows.size() - 1)];
    for (size_t i = 0; i < buffer.size() && i < row.size(); ++i) buffer[i] = uint8_t(row[i]);
    ++FRead;
  }
  std::vector<std::vector<int>> FRows;
  int FComponents;
  size_t FRead = 0;
};

// The same, counting the rows read past without being made.
class TCountingSource : public TTableSource {
 public:
  using TTableSource::TTableSource;
  void SkipScanlines(int64_t count, size_t) override {
    FRead += size_t(count);
    FSkipped += size_t(count);
  }
  size_t Built() const { return FRead - FSkipped; }
  size_t FSkipped = 0;
};

// Exact area average of the source cells under target cell t.
double Area(const std::vector<double>& source, int t, int target) {
  const double scale = double(source.size()) / target, start = t * scale, end = (t + 1) * scale;
  double sum = 0;
  for (size_t k = 0; k < source.size(); ++k) {
    double overlap = std::fmin(end, double(k + 1)) - std::fmax(start, double(k));
    if (overlap > 0) sum += overlap * source[k];
  }
  return sum / scale;
}

// Linear interpolation at t × S / T, the last sample repeated past the end.
double Linear(const std::vector<double>& source, int t, int target) {
  const double x = t * double(source.size()) / target;
  const size_t b = size_t(std::floor(x));
  if (b + 1 >= source.size()) return source.back();
  return source[b] + (x - double(b)) * (source[b + 1] - source[b]);
}

double Exact(const std::vector<double>& source, int t, int target) {
  if (target < int(source.size())) return Area(source, t, target);
  if (target > int(source.size())) return Linear(source, t, target);
  return source[size_t(t)];
}

std::vector<std::vector<int>> Grid(int width, int height) {
  std::vector<std::vector<int>> rows(static_cast<size_t>(height),
                                     std::vector<int>(static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rows[size_t(y)][size_t(x)] = (x * 37 + y * 91 + x * y * 13) % 256;
  return rows;
}

// The factory's two passes against exact separable arithmetic (one rounding
// per pass, so within one unit), for shrinking, enlarging and mixed sizes,
// with interpolation asked for (without it, enlarging repeats pixels).
TEST(ImageResampling, BothPassesMatchExactArithmetic) {
  struct TCase {
    int SourceWidth, SourceHeight, TargetWidth, TargetHeight;
  };
  const TCase cases[] = {{4, 4, 2, 2}, {3, 3, 2, 2},    {7, 5, 3, 2},   {3, 2, 8, 5}, {5, 5, 5, 2},
                         {9, 1, 4, 3}, {13, 11, 5, 17}, {100, 3, 7, 1}, {1, 1, 3, 3}, {6, 6, 6, 6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SourceWidth << "x" << c.SourceHeight << " -> "
                                    << c.TargetWidth << "x" << c.TargetHeight);
    auto rows = Grid(c.SourceWidth, c.SourceHeight);
    auto table = std::make_shared<TTableSource>(rows);
    TdxPDFImageScanlineSourcePtr source =
        TdxPDFImageScanlineSourceFactory::Instance().CreateInterpolator(
            table, c.TargetWidth, c.TargetHeight, c.SourceWidth, c.SourceHeight, true);
    // Exact: rows first horizontally, then columns vertically.
    std::vector<std::vector<double>> horizontal;
    for (const auto& row : rows) {
      std::vector<double> in(row.begin(), row.end()), out;
      for (int t = 0; t < c.TargetWidth; ++t) out.push_back(Exact(in, t, c.TargetWidth));
      horizontal.push_back(out);
    }
    std::vector<uint8_t> row(size_t(c.TargetWidth));
    for (int y = 0; y < c.TargetHeight; ++y) {
      source->ReadNextScanline(row);
      for (int x = 0; x < c.TargetWidth; ++x) {
        std::vector<double> column;
        for (const auto& r : horizontal) column.push_back(r[size_t(x)]);
        double expected = Exact(column, y, c.TargetHeight);
        EXPECT_NEAR(row[size_t(x)], expected, 1.0) << "at " << x << "," << y;
      }
    }
    // Every source row is read once.
    EXPECT_EQ(table->FRead, size_t(c.SourceHeight));
  }
}

// Shrinking rows of every component count keeps each component to itself:
// each one is the area average of its own samples (within one unit), in
// both passes.
TEST(ImageResampling, ShrinkingKeepsEachComponentApart) {
  for (int components = 1; components <= 5; ++components) {
    SCOPED_TRACE(components);
    const int width = 11, height = 7, targetWidth = 4, targetHeight = 3;
    auto grid = Grid(width * components, height);
    auto table = std::make_shared<TTableSource>(grid, components);
    TdxPDFImageScanlineSourcePtr source =
        TdxPDFImageScanlineSourceFactory::Instance().CreateInterpolator(
            table, targetWidth, targetHeight, width, height, false);
    std::vector<uint8_t> row(size_t(targetWidth * components));
    for (int y = 0; y < targetHeight; ++y) {
      source->ReadNextScanline(row);
      for (int c = 0; c < components; ++c)
        for (int x = 0; x < targetWidth; ++x) {
          std::vector<double> column;
          for (const auto& r : grid) {
            std::vector<double> samples;
            for (int k = 0; k < width; ++k) samples.push_back(r[size_t(k * components + c)]);
            column.push_back(Exact(samples, x, targetWidth));
          }
          EXPECT_NEAR(row[size_t(x * components + c)], Exact(column, y, targetHeight), 1.0)
              << "component " << c << " at " << x << "," << y;
        }
    }
  }
}

// Resident memory of the process in bytes.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Rows of one value; notes the memory in use when the first is read, by
// which time the reader's tables are built.
class TThinSource : public IdxPDFImageScanlineSource {
 public:
  int GetComponentCount() const override { return 1; }
  bool HasAlpha() const override { return false; }
  void ReadNextScanline(std::span<uint8_t> buffer) override {
    if (FResidentAtFirstRead == 0) FResidentAtFirstRead = ResidentBytes();
    std::fill(buffer.begin(), buffer.end(), uint8_t(77));
  }
  int64_t FResidentAtFirstRead = 0;
};

// An image 1 pixel wide and millions high (or the other way round) drawn a
// few pixels large: the tables grow with the output, not with the long side,
// and the source rows are read one at a time.
TEST(ImageResampling, ThinImagesCostWhatLandsOnThePage) {
  constexpr int kLong = 1 << 24, kShort = 4;
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "tall" : "wide");
    auto source = std::make_shared<TThinSource>();
    const int64_t before = ResidentBytes();
    std::unique_ptr<IdxPDFImageScanlineSource> reader;
    if (vertical)
      reader = std::make_unique<TdxPDFSuperSamplingVerticalInterpolator>(source, 1, kShort, kLong);
    else
      reader = std::make_unique<TdxPDFSuperSamplingHorizontalInterpolator>(source, kShort, kLong);
    std::vector<uint8_t> row(vertical ? 1 : kShort);
    reader->ReadNextScanline(row);
    EXPECT_EQ(row[0], 77);
    // The one source row of the wide image is 16 MB; the tables are bytes.
    EXPECT_LT(source->FResidentAtFirstRead - before, int64_t(48) << 20);
  }
}

TEST(ImageResampling, WindowsOfSmallCases) {
  auto source = std::make_shared<TTableSource>(Grid(3, 1));
  TdxPDFSuperSamplingHorizontalInterpolator three(source, 2, 3);
  const auto& windows = three.PixelInfo();
  ASSERT_EQ(windows.size(), 2u);
  ASSERT_EQ(windows[0].FPixelInfo.size(), 2u);
  EXPECT_NEAR(windows[0].FPixelInfo[0].FWeight.FValue / 4194304.0, 2.0 / 3, 1e-6);
  EXPECT_EQ(windows[1].FPixelInfo[0].FIndex, 1);
  EXPECT_NEAR(windows[1].FPixelInfo[1].FWeight.FValue / 4194304.0, 2.0 / 3, 1e-6);

  TdxPDFBilinearUpsamplingHorizontalInterpolator two(source, 4, 2);
  const auto& linear = two.Windows();
  ASSERT_EQ(linear.size(), 4u);
  EXPECT_EQ(linear[2].FStartPosition, 1);
  EXPECT_EQ(linear[2].FWeights.size(), 1u);  // the last positions take pixel 1 alone
  EXPECT_EQ(linear[3].FWeights.size(), 1u);

  // Enlarging one row vertically repeats it.
  auto single = std::make_shared<TTableSource>(std::vector<std::vector<int>>{{9, 200}});
  TdxPDFBilinearUpsamplingVerticalInterpolator rows(single, 2, 3, 1);
  std::vector<uint8_t> row(2);
  for (int y = 0; y < 3; ++y) {
    rows.ReadNextScanline(row);
    EXPECT_EQ(row, (std::vector<uint8_t>{9, 200}));
  }
}

// A window of the target is that part of the whole, row for row and byte
// for byte, and the source rows above it are read past, not made: shrinking,
// enlarging (smooth and sharp), one side kept, both kept, several components.
TEST(ImageResampling, AWindowIsThatPartOfTheWholeAndTheRowsAboveAreReadPast) {
  struct TCase {
    int SourceWidth, SourceHeight, TargetWidth, TargetHeight;
    TdxRect Window;
    bool Interpolate;
    int Components;
  } cases[] = {
      {40, 300, 7, 50, {2, 20, 6, 30}, true, 1}, {1, 5000, 1, 500, {0, 240, 1, 250}, true, 1},
      {5, 6, 17, 40, {3, 20, 12, 33}, true, 1},  {5, 6, 17, 40, {3, 20, 12, 33}, false, 3},
      {9, 100, 9, 10, {2, 3, 5, 7}, true, 1},    {6, 60, 6, 60, {1, 41, 4, 45}, true, 1},
      {3000, 2, 30, 2, {10, 1, 20, 2}, true, 3}, {4, 1000, 9, 100, {0, 97, 9, 100}, false, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.SourceWidth << "x" << c.SourceHeight << " -> " << c.TargetWidth << "x"
                 << c.TargetHeight << " window " << c.Window.Left << "," << c.Window.Top << " to "
                 << c.Window.Right << "," << c.Window.Bottom);
    const auto grid = Grid(c.SourceWidth * c.Components, c.SourceHeight);
    auto& factory = TdxPDFImageScanlineSourceFactory::Instance();
    auto all = std::make_shared<TTableSource>(grid, c.Components);
    TdxPDFImageScanlineSourcePtr whole = factory.CreateInterpolator(
        all, c.TargetWidth, c.TargetHeight, c.SourceWidth, c.SourceHeight, c.Interpolate);
    auto counted = std::make_shared<TCountingSource>(grid, c.Components);
    TdxPDFImageScanlineSourcePtr part =
        factory.CreateInterpolator(counted, c.TargetWidth, c.TargetHeight, c.SourceWidth,
                                   c.SourceHeight, c.Interpolate, c.Window);
    const size_t components = size_t(c.Components);
    std::vector<uint8_t> row(size_t(c.TargetWidth) * components);
    std::vector<uint8_t> piece(size_t(c.Window.Right - c.Window.Left) * components);
    for (int y = 0; y < c.Window.Bottom; ++y) {
      whole->ReadNextScanline(row);
      if (y < c.Window.Top) continue;
      part->ReadNextScanline(piece);
      const auto from = row.begin() + ptrdiff_t(size_t(c.Window.Left) * components);
      EXPECT_EQ(piece, std::vector<uint8_t>(from, from + ptrdiff_t(piece.size()))) << "row " << y;
    }
    // Only the rows under the window (and a neighbour each way) are made.
    const int rows = c.Window.Bottom - c.Window.Top;
    const size_t under =
        size_t((int64_t(rows) * c.SourceHeight + c.TargetHeight - 1) / c.TargetHeight) + 3;
    EXPECT_LE(counted->Built(), under);
  }
}

// An image described by its size and samples (8-bit gray unless told).
class TSizedImage : public IdxPDFDocumentImage {
 public:
  TSizedImage(int width, int height, int bits = 8, int components = 1)
      : FWidth(width), FHeight(height), FBits(bits), FComponents(components) {}
  int GetBitsPerComponent() const override { return FBits; }
  int GetComponentCount() const override { return FComponents; }
  int GetHeight() const override { return FHeight; }
  int GetWidth() const override { return FWidth; }
  bool GetSMaskInData() const override { return false; }
  bool HasMask() const override { return false; }

 private:
  int FWidth, FHeight, FBits, FComponents;
};

// The rows of a source, whole rows only.
class TWholeRows : public IdxPDFImageScanlineSource {
 public:
  explicit TWholeRows(TdxPDFImageScanlineSourcePtr source) : FSource(std::move(source)) {}
  int GetComponentCount() const override { return FSource->GetComponentCount(); }
  bool HasAlpha() const override { return FSource->HasAlpha(); }
  void ReadNextScanline(std::span<uint8_t> buffer) override { FSource->ReadNextScanline(buffer); }
  TdxPDFImageScanlineSourcePtr FSource;
};

// Rows reduced from pieces are those reduced from whole rows: windows inside
// one piece, across two, one window over several, windows of one or two cells.
TEST(ImageResampling, PiecesGiveTheBytesOfWholeRows) {
  struct TCase {
    int Width, Height, TargetWidth, Bits, Components;
  } cases[] = {{4958, 3, 297, 8, 3},    {4958, 3, 297, 1, 1},  {40000, 2, 333, 8, 1},
               {40000, 2, 7, 8, 3},     {33000, 2, 297, 4, 1}, {4958, 2, 4957, 8, 4},
               {40000, 2, 39999, 8, 3}, {20000, 2, 1, 8, 3},   {16385, 2, 2, 8, 1},
               {5000, 2, 2500, 8, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " -> " << c.TargetWidth << ", " << c.Bits
                                    << " bits, " << c.Components << " components");
    TSizedImage image(c.Width, c.Height, c.Bits, c.Components);
    const size_t rowBytes = (size_t(c.Width) * size_t(c.Components * c.Bits) + 7) / 8;
    TBytes raw(rowBytes * size_t(c.Height));
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 + i / 13 + i * i / 101);
    auto pieces =
        TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(raw, &image, c.Components);
    auto whole = std::make_shared<TWholeRows>(
        TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(raw, &image, c.Components));
    ASSERT_TRUE(pieces->ReadsPixelParts());
    TdxPDFSuperSamplingHorizontalInterpolator fromPieces(pieces, c.TargetWidth, c.Width);
    TdxPDFSuperSamplingHorizontalInterpolator fromRows(whole, c.TargetWidth, c.Width);
    for (int y = 0; y < c.Height; ++y) {
      std::vector<uint8_t> a(size_t(c.TargetWidth * c.Components)), b(a.size());
      fromPieces.ReadNextScanline(a);
      fromRows.ReadNextScanline(b);
      ASSERT_EQ(a, b) << "row " << y;
    }
  }
}

// One-bit rows reduced from their packed bits give the bytes of the rows
// reduced from their samples, whatever the widths, the windows' edges
// within bytes and words, windows read through tables (of one kind at
// whole ratios, of many near them), rows of one value (and such rows but
// for one pixel, or but for the bits past the last pixel) and missing data
// (read as set bits); inflated rows too.
TEST(ImageResampling, BitRowsGiveTheBytesOfSampleRows) {
  struct TCase {
    int Width, Height, TargetWidth, DataBytes;
    int Fill = -1;  // the rows' bytes, one pixel changed in the second row; -1 for a pattern
  } cases[] = {{8000, 3, 400, -1},       {8000, 2, 7, -1},
               {1001, 4, 333, -1},       {77, 3, 5, -1},
               {77, 3, 76, -1},          {9, 2, 1, -1},
               {1001, 3, 250, 200},      {100003, 2, 1000, -1},
               {24, 2, 23, -1},          {4096, 2, 4095, -1},
               {8000, 3, 140, -1},       {8000, 3, 125, -1},
               {8000, 3, 123, -1},       {77, 4, 5, -1, 0xFF},
               {77, 4, 5, -1, 0},        {8000, 3, 1333, -1, 0xFF},
               {8000, 3, 123, -1, 0xFF}, {1001, 3, 250, 200, 0},
               {2480, 3, 1240, -1},      {2400, 3, 800, -1},
               {600, 3, 75, -1},         {2480, 3, 1240, -1, 0xFF},
               {2401, 3, 800, 600},      {2500, 3, 1251, -1},
               {2500, 3, 1251, -1, 0}};
  for (const TCase& c : cases) {
    for (bool inflated : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Width << " -> " << c.TargetWidth << ", fill " << c.Fill
                                      << (inflated ? ", inflated" : ""));
      TSizedImage image(c.Width, c.Height, 1, 1);
      const size_t rowBytes = (size_t(c.Width) + 7) / 8;
      TBytes raw(rowBytes * size_t(c.Height));
      for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 + i / 13 + i * i / 101);
      if (c.Fill >= 0) {
        std::fill(raw.begin(), raw.end(), uint8_t(c.Fill));
        raw[rowBytes + rowBytes / 2] ^= 0x10;
        // The third row's last byte differs in its lowest bit only: past the
        // last pixel when the width is not a multiple of 8.
        raw[3 * rowBytes - 1] ^= 0x01;
      }
      if (c.DataBytes >= 0) raw.resize(size_t(c.DataBytes));
      auto make = [&]() -> TdxPDFImageScanlineSourcePtr {
        if (inflated)
          return TdxPDFInflatingImageScanlineSource::Create(TdxPDFFlateDecodeFilter::Encode(raw),
                                                            &image, 1);
        return TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(raw, &image, 1);
      };
      auto bits = make();
      ASSERT_TRUE(bits->ReadsBitRows());
      TdxPDFSuperSamplingHorizontalInterpolator fromBits(bits, c.TargetWidth, c.Width);
      TdxPDFSuperSamplingHorizontalInterpolator fromBytes(std::make_shared<TWholeRows>(make()),
                                                          c.TargetWidth, c.Width);
      for (int y = 0; y < c.Height; ++y) {
        std::vector<uint8_t> a(size_t(c.TargetWidth)), b(a.size());
        fromBits.ReadNextScanline(a);
        fromBytes.ReadNextScanline(b);
        ASSERT_EQ(a, b) << "row " << y;
      }
    }
  }
  // Several samples a pixel, or a colour key, are not bits.
  TSizedImage twoBits(64, 1, 2, 1), gray(64, 1, 1, 3);
  EXPECT_FALSE(TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(TBytes(16), &twoBits, 1)
                   ->ReadsBitRows());
  EXPECT_FALSE(TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(TBytes(24), &gray, 3)
                   ->ReadsBitRows());
}

// A row 16 million pixels wide inflated and reduced to 4 pixels is read in
// pieces of a fixed size: neither the inflating source nor the reduction
// holds the row (16 MB each when they did).
TEST(ImageResampling, AVeryWideRowIsReadInPieces) {
  constexpr int kWide = 1 << 24;
  TBytes compressed;
  {
    TBytes raw(size_t(kWide) * 2, 100);
    std::fill_n(raw.begin(), kWide / 2, uint8_t(0));
    std::fill_n(raw.begin() + kWide / 2, kWide / 2, uint8_t(200));
    compressed = TdxPDFFlateDecodeFilter::Encode(raw);
  }
  TSizedImage image(kWide, 2);
  const int64_t before = ResidentBytes();
  TdxPDFSuperSamplingHorizontalInterpolator reader(
      TdxPDFInflatingImageScanlineSource::Create(compressed, &image, 1), 4, kWide);
  std::vector<uint8_t> row(4);
  reader.ReadNextScanline(row);
  EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 200, 200}));
  reader.ReadNextScanline(row);
  EXPECT_EQ(row, (std::vector<uint8_t>(4, 100)));
  EXPECT_LE(reader.HeldSourceBytes(),
            size_t(TdxPDFSuperSamplingHorizontalInterpolator::kPiecePixels + 1));
  EXPECT_LT(ResidentBytes() - before, int64_t(8) << 20);
}

}  // namespace
