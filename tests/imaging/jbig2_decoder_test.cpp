/*
 * Codes small JBIG2 streams in memory, decodes them with TdxJBIG2Image::Decode and compares the
 * packed rows with bitmaps the tests draw themselves. Pattern supplies the pixels, the stream
 * builder wraps coded regions and dictionaries into numbered segments, and DecodedRows turns a
 * bitmap into the form the decoder returns. Where jbig2dec is installed, three of the tests also
 * have it read the same stream, which guards against a coder and decoder that share one mistake.
 * The last two tests work from tables of streams with unusual or damaged structure, where an empty
 * expected result means that the decoder refuses the page.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "imaging/imaging_limits.h"
#include "imaging/jbig2_image.h"
#include "pdf/base/filters/image_decoder_services.h"
#include "tests/imaging/jbig2_stream_builder.h"
#include "tests/imaging/jbig2_test_support.h"
#include "tests/support/process.h"

namespace {

// Segment type numbers as they stand in a JBIG2 segment header.
constexpr int kPageInformation = 48, kImmediateGeneric = 38, kIntermediateGeneric = 36,
              kSymbolDictionary = 0, kImmediateText = 6, kEndOfPage = 49;

// Draws the same bitmap for the same arguments on each run: the sequence of std::mt19937 is fixed
// by the C++ standard, and the plain remainder avoids library distributions, whose results may
// differ between platforms. Only "noise" depends on the seed, and a kind not listed below leaves
// the bitmap white.
TTestBitmap Pattern(int width, int height, const char* kind, uint32_t seed) {
  TTestBitmap bitmap(width, height);
  std::mt19937 random(seed);
  std::string name = kind;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // About a third of the noise is black. The disc of "shapes" has its centre at (20, 12) and a
      // radius just under 9, its bar fills rows 21 to 25 from x = 6 on. "columns" alternates three
      // black and three white pixels and blanks rows 0, 11, 22 and so on.
      int value = 0;
      if (name == "noise")
        value = int(random() % 3 == 0);
      else if (name == "shapes")  // a disc and a bar, with blank and repeated rows
        value = ((x - 20) * (x - 20) + (y - 12) * (y - 12) < 80) || (y > 20 && y < 26 && x > 5);
      else if (name == "columns")
        value = (x / 3) % 2 == 0 && y % 11 != 0;
      bitmap.Set(x, y, value);
    }
  return bitmap;
}

// A stream of two segments: the page information, with the page as large as the region, and the
// region at its top left corner. There is no end-of-page segment, so the decoder must return the
// page when the data ends.
TBytes OnePage(const TTestBitmap& region, int generic, bool typical,
               std::vector<TTestAdaptivePixel> at = {}) {
  TJBIG2StreamBuilder stream;
  stream.Segment(0, kPageInformation, {},
                 PageInformation(uint32_t(region.Width), uint32_t(region.Height)));
  stream.Segment(1, kImmediateGeneric, {}, GenericRegion(region, generic, typical, 0, 0, 0, at));
  return stream.Bytes();
}

// jbig2dec's page for an embedded stream; 0 × 0 when it has none.
TJBIG2Page Jbig2decPage(const TBytes& page, const TBytes* globals = nullptr) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qv-jbig2-unit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The temporary ofstream is destroyed at the end of its statement, so the file is flushed and
  // closed before jbig2dec opens it.
  auto write = [&](const char* name, const TBytes& bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return (folder / name).string();
  };
  // jbig2dec takes the globals file ahead of the page file.
  std::string arguments = globals ? write("globals.bin", *globals) + " " : "";
  arguments += write("page.bin", page);
  TestProcess::Run("timeout 20 jbig2dec -q -e -t pbm -o " + (folder / "out.pbm").string() + " " +
                   arguments + " 2>/dev/null");
  TJBIG2Page result = ReadPBM((folder / "out.pbm").string());
  // Removing the folder after each call also means that a failed run can't find an earlier
  // out.pbm.
  std::filesystem::remove_all(folder);
  return result;
}

// Describes one bitmap and the way its region is coded.
struct TGenericCase {
  const char* Name;
  int Template;
  bool Typical;
  const char* Pattern;
  int Width, Height;
  std::vector<TTestAdaptivePixel> Adaptive;  // empty: the nominal ones
};

// Regions coded here decode to the bitmap they were made from, and jbig2dec
// reads the same page from the same stream.
TEST(JBIG2Decoder, GenericRegionsDecodeToWhatWasCoded) {
  // Most widths are not multiples of 8, so the padding at the end of a row is tested too. Cases
  // with typical prediction use patterns with equal neighbouring rows, the ones it can skip.
  // Adaptive pixels are offsets from the pixel being coded; template 0 takes four of them, the
  // others one.
  const TGenericCase cases[] = {
      {"template 0", 0, false, "noise", 61, 17, {}},
      {"template 0, typical prediction", 0, true, "shapes", 40, 30, {}},
      {"template 0, narrower than its context", 0, false, "noise", 3, 12, {}},
      {"template 0, own adaptive pixels",
       0,
       false,
       "columns",
       33,
       20,
       {{-5, -1}, {4, -2}, {-1, -3}, {-7, 0}}},
      {"template 1", 1, false, "noise", 16, 9, {}},
      {"template 1, typical prediction", 1, true, "shapes", 41, 31, {}},
      {"template 2", 2, false, "shapes", 40, 28, {}},
      {"template 2, adaptive pixel at (3, -1)", 2, true, "columns", 29, 23, {{3, -1}}},
      {"template 3", 3, false, "noise", 9, 40, {}},
      {"template 3, own adaptive pixel, typical", 3, true, "shapes", 40, 30, {{-2, -2}}},
  };
  // jbig2dec is optional: without it the decoded rows are still compared with the source bitmap.
  bool haveOracle = TestProcess::Run("jbig2dec --version").Status == 0;
  for (const TGenericCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestBitmap bitmap = Pattern(c.Width, c.Height, c.Pattern, 7);
    TBytes stream = OnePage(bitmap, c.Template, c.Typical, c.Adaptive);
    TBytes decoded = TdxJBIG2Image::Decode(stream, nullptr, TdxSize{c.Width, c.Height});
    EXPECT_EQ(decoded, bitmap.DecodedRows());
    if (!haveOracle) continue;
    TJBIG2Page oracle = Jbig2decPage(stream);
    // Stops here if jbig2dec gave no page, whose width would be 0.
    ASSERT_EQ(oracle.Width, c.Width);
    EXPECT_EQ(CountDifferingPixels(decoded, c.Width, c.Height, oracle), 0);
  }
}

// Puts the dictionary in the globals and the text region in the page, so the region's reference to
// segment 1 has to be resolved across the two streams.
TEST(JBIG2Decoder, SymbolsPlacedByATextRegion) {
  TTestBitmap a = Pattern(7, 9, "noise", 1), b = Pattern(12, 9, "shapes", 2);
  TJBIG2StreamBuilder globals;
  globals.Segment(1, kSymbolDictionary, {}, SymbolDictionary({a, b}));
  TJBIG2StreamBuilder page;
  page.Segment(2, kPageInformation, {}, PageInformation(40, 30));
  // The 2 is the number of symbols on offer. Each triple is a symbol's index in the dictionary and
  // the x and y of its top left corner, so {0, 20, 15} places a at (20, 15).
  page.Segment(3, kImmediateText, {1},
               TextRegion(40, 30, 2, {{1, 3, 2}, {0, 20, 15}, {1, 30, 25}}));
  TTestBitmap expected(40, 30);
  // Only black pixels are copied, as symbols are combined with the page by OR, and those beyond
  // the 40 × 30 page are dropped.
  auto place = [&](const TTestBitmap& s, int x0, int y0) {
    for (int y = 0; y < s.Height; ++y)
      for (int x = 0; x < s.Width; ++x)
        if (s.Get(x, y) && x0 + x < 40 && y0 + y < 30) expected.Set(x0 + x, y0 + y, 1);
  };
  place(b, 3, 2), place(a, 20, 15), place(b, 30, 25);
  TBytes decoded = TdxJBIG2Image::Decode(page.Bytes(), &globals.Bytes(), TdxSize{40, 30});
  EXPECT_EQ(decoded, expected.DecodedRows());
  if (TestProcess::Run("jbig2dec --version").Status == 0) {
    EXPECT_EQ(CountDifferingPixels(decoded, 40, 30, Jbig2decPage(page.Bytes(), &globals.Bytes())),
              0);
  }
}

// Pattern dictionaries and halftone regions are not decoded: they are read
// and skipped, and the regions that are decoded still draw. The halftone
// region's place on the page stays white; the generic region beside it is
// what jbig2dec draws there.
TEST(JBIG2Decoder, HalftoneRegionsSkippedBesideAGenericRegion) {
  constexpr int kPatternDictionary = 16, kImmediateHalftone = 22;
  TTestBitmap shapes = Pattern(40, 30, "shapes", 5);
  // Two 4 x 4 patterns (white, a dot), a grid of 6 x 7 cells of both.
  TTestBitmap white(4, 4), dot(4, 4);
  dot.Set(1, 1, 1), dot.Set(2, 1, 1), dot.Set(1, 2, 1), dot.Set(2, 2, 1);
  // A cell of 1 selects the dot. Of the 6 columns in a row, two have a sum with the row number
  // divisible by 3, which makes 2 × 7 = 14 dots.
  TTestBitmap grid(6, 7);
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 6; ++column) grid.Set(column, row, (row + column) % 3 == 0);
  TJBIG2StreamBuilder stream;
  stream.Segment(0, kPageInformation, {}, PageInformation(70, 30));
  stream.Segment(1, kImmediateGeneric, {}, GenericRegion(shapes, 0, false, 0, 0, 0));
  stream.Segment(2, kPatternDictionary, {}, PatternDictionary({white, dot}));
  // The region measures 6 × 4 = 24 by 7 × 4 = 28 pixels and starts at (44, 1). It lies wholly to
  // the right of the generic region, which ends at column 39, so the two can be told apart by x
  // alone.
  stream.Segment(3, kImmediateHalftone, {2}, HalftoneRegion(24, 28, 44, 1, grid, 2, 4));
  stream.Segment(4, kEndOfPage, {}, {});
  // Columns 40 to 69 stay white in the expected page, the halftone's place included.
  TTestBitmap expected(70, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) expected.Set(x, y, shapes.Get(x, y));
  TBytes decoded = TdxJBIG2Image::Decode(stream.Bytes(), nullptr, TdxSize{70, 30});
  EXPECT_EQ(decoded, expected.DecodedRows());
  if (TestProcess::Run("jbig2dec --version").Status != 0) return;
  // jbig2dec draws the halftone too: its page, cut to the generic region.
  TJBIG2Page oracle = Jbig2decPage(stream.Bytes());
  ASSERT_EQ(oracle.Width, 70);
  ASSERT_EQ(oracle.Height, 30);
  int halftonePixels = 0, differing = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 70; ++x) {
      // A row of 70 pixels takes 9 bytes, with the leftmost pixel in the highest bit: x = 10 is in
      // byte 1, shifted down by 5.
      const int black = oracle.Rows[size_t(y) * 9 + x / 8] >> (7 - x % 8) & 1;
      if (x >= 40)
        halftonePixels += black;
      else
        differing += black != shapes.Get(x, y);
    }
  EXPECT_EQ(differing, 0);
  // The fixture's halftone is one jbig2dec decodes: 14 dots of 4 pixels.
  EXPECT_EQ(halftonePixels, 14 * 4);
}

// The structure of the stream: forms of headers and the segments that draw nothing.
TEST(JBIG2Decoder, SegmentHeaderFormsAndNonDrawingSegments) {
  TTestBitmap white(64, 2);
  TTestBitmap shapes = Pattern(40, 30, "shapes", 3);
  struct TCase {
    const char* Name;
    TBytes Stream;
    TdxSize Size;
    TBytes Expected;
  };
  // Lets each table entry add its own segments in place. The bytes are returned by value, so they
  // outlive the builder.
  auto build = [](auto&& add) {
    TJBIG2StreamBuilder stream;
    add(stream);
    return stream.Bytes();
  };
  // The three header variants: a page number of 4 bytes, the long form of the referred-to list,
  // and the length 0xFFFFFFFF, which JBIG2 reserves for data whose length was not known when the
  // header was written.
  TJBIG2StreamBuilder::TOptions longPage, longReferred, unknownLength;
  longPage.LongPageAssociation = true;
  longReferred.LongReferredForm = true;
  unknownLength.DeclaredLength = 0xFFFFFFFF;
  // Decoded rows have white as set bits, so a white page of 64 × 2 pixels is 2 rows of 8 bytes
  // 0xFF.
  const TCase cases[] = {
      {"all-white region over a 64 × 2 page", OnePage(white, 0, false), {64, 2}, TBytes(16, 0xFF)},
      {"4-byte page association",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30), longPage);
         s.Segment(1, kImmediateGeneric, {}, GenericRegion(shapes, 0, true, 0, 0, 0), longPage);
       }),
       {40, 30},
       shapes.DecodedRows()},
      {"long-form referred-to list of 9 with 2 retention bytes",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         // The long form holds one retention bit for each referred-to segment and one for the
         // segment itself: 9 + 1 = 10 bits, thus 2 bytes. The segment is numbered 10 because it
         // may only refer to lower numbers.
         s.Segment(10, kImmediateGeneric, {0, 1, 2, 3, 4, 5, 6, 7, 8},
                   GenericRegion(shapes, 1, false, 0, 0, 0), longReferred);
       }),
       {40, 30},
       shapes.DecodedRows()},
      {"data length not known, last segment",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         // With no length to go by, the region's data runs to the end of the stream.
         s.Segment(1, kImmediateGeneric, {}, GenericRegion(shapes, 2, false, 0, 0, 0),
                   unknownLength);
       }),
       {40, 30},
       shapes.DecodedRows()},
      {"an intermediate region leaves the page",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         // An intermediate region is kept for other segments to use and is not drawn by itself, so
         // the page stays white.
         s.Segment(1, kIntermediateGeneric, {}, GenericRegion(shapes, 0, false, 0, 0, 0));
       }),
       {40, 30},
       TTestBitmap(40, 30).DecodedRows()},
      {"segments after the end of the page are not drawn",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         s.Segment(1, kEndOfPage, {}, {});
         s.Segment(2, kImmediateGeneric, {}, GenericRegion(shapes, 0, false, 0, 0, 0));
       }),
       {40, 30},
       TTestBitmap(40, 30).DecodedRows()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TdxJBIG2Image::Decode(c.Stream, nullptr, c.Size), c.Expected);
  }
}

// Hostile and damaged streams: bounded work, a clear empty result, and no
// more lost than the damage.
TEST(JBIG2Decoder, DamagedAndHostileStreams) {
  // The limit is shared by the whole process, so it is saved here and put back at the end. The
  // loop uses EXPECT, not ASSERT, so that a failing case does not return before that.
  int64_t savedWork = TdxImagingLimits::JBIG2WorkPerDataByte;
  TdxImagingLimits::JBIG2WorkPerDataByte = int64_t(1) << 10;
  TTestBitmap shapes = Pattern(40, 30, "shapes", 3);
  TTestBitmap a = Pattern(7, 9, "noise", 1);
  auto build = [](auto&& add) {
    TJBIG2StreamBuilder stream;
    add(stream);
    return stream.Bytes();
  };
  TJBIG2StreamBuilder::TOptions beyondData;
  beyondData.DeclaredLength = 100000;
  // The zeros follow the coded data and make the segment 1,000,001 bytes long. The region after it
  // is found only if the reader steps over the full declared length.
  TBytes padded = GenericRegion(shapes, 0, false, 0, 0, 0);
  padded.resize(1000001, 0);
  TBytes twoRegions = shapes.DecodedRows();
  twoRegions.insert(twoRegions.end(), twoRegions.begin(), twoRegions.end());
  TBytes dictionary = SymbolDictionary({a, a, a});
  TBytes huffmanDictionary = dictionary;
  // The lowest bit of the dictionary's two flag bytes marks Huffman coding. Only the flag changes,
  // so the decoder has to refuse on the flag, not on the data.
  huffmanDictionary[1] |= 1;
  TBytes mmrRegion = GenericRegion(shapes, 0, false, 0, 0, 0);
  // Byte 17 holds the generic region's own flags: the region information before it has four 4-byte
  // numbers and one byte. Its lowest bit marks MMR coding.
  mmrRegion[17] |= 1;
  TBytes oversizedList = {0, 0, 0, 1, kImmediateGeneric, 0xE0, 0, 3, 0xE8};  // 1000 numbers
  // The list of 1000 needs 1001 retention bits, thus 126 bytes. The 20 bytes after them are far
  // too few for 1000 segment numbers, even at one byte each.
  oversizedList.resize(oversizedList.size() + 126 + 20, 0);
  // The top three bits mark the long form and the other 29 are the count: 536,870,911 segments,
  // with three bytes left. The reader must turn this down before it makes room for such a list.
  TBytes hugeList = {0, 0, 0, 1, kImmediateGeneric, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
  // A height of 0xFFFFFFFF stands for one not known in advance.
  TBytes stripedPage = PageInformation(40, 0xFFFFFFFF);
  TBytes lastRow;
  // An end-of-stripe segment carries the number of the stripe's last row, so 29 makes the page 30
  // rows high.
  PutInteger(lastRow, 29, 4);
  // 16000 × 16000 pixels, template 0, then a few coded bytes.
  TBytes hugeRegion = RegionInformation(16000, 16000, 0, 0, 0);
  hugeRegion.insert(hugeRegion.end(), {0, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE, 0x12, 0x34});
  struct TCase {
    const char* Name;
    TBytes Stream, Globals;
    TdxSize Size;
    TBytes Expected;
  };
  // An empty Globals is passed as no globals, and a Size of {} as an image size that is not known.
  const TCase cases[] = {
      {"a page far larger than the image is cropped to it",
       build([&](TJBIG2StreamBuilder& s) {
         // The image's size bounds the bitmap, not the page's: storing the declared page would
         // take 2^62 pixels.
         s.Segment(0, kPageInformation, {}, PageInformation(0x7FFFFFFF, 0x7FFFFFFF));
         s.Segment(1, kImmediateGeneric, {}, GenericRegion(shapes, 0, false, 0, 0, 0));
       }),
       {},
       {40, 30},
       shapes.DecodedRows()},
      {"the same page without the image's size is refused",
       build([&](TJBIG2StreamBuilder& s) {
         // Without an image size only the declared one is left, and it is too large to accept.
         s.Segment(0, kPageInformation, {}, PageInformation(0x7FFFFFFF, 0x7FFFFFFF));
       }),
       {},
       {},
       {}},
      {"a huge region from a few bytes runs out of work",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         // At 1024 units of work a data byte, a stream of a few dozen bytes gets tens of
         // thousands, against 256,000,000 pixels in the region. The decoder gives up with no
         // image, not with a part of one.
         s.Segment(1, kImmediateGeneric, {}, hugeRegion);
       }),
       {},
       {40, 30},
       {}},
      {"a segment over 1,000,000 bytes keeps its declared length",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 60));
         s.Segment(1, kImmediateGeneric, {}, padded);
         // This region starts at row 30, directly below the first.
         s.Segment(2, kImmediateGeneric, {}, GenericRegion(shapes, 0, false, 0, 30, 0));
       }),
       {},
       {40, 60},
       twoRegions},
      {"a length beyond the data takes what is there",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         s.Segment(1, kImmediateGeneric, {}, GenericRegion(shapes, 0, true, 0, 0, 0), beyondData);
       }),
       {},
       {40, 30},
       shapes.DecodedRows()},
      {"a symbol identifier beyond the symbols",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         s.Segment(1, kSymbolDictionary, {}, dictionary);
         // Three symbols need identifiers of 2 bits, which can also express 3, one past the last
         // symbol.
         s.Segment(2, kImmediateText, {1}, TextRegion(40, 30, 3, {{3, 0, 0}}));
       }),
       {},
       {40, 30},
       {}},
      {"a referred-to segment that does not exist adds no symbols",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(7, 9));
         s.Segment(1, kSymbolDictionary, {}, dictionary);
         // Segment 4 does not exist and segment 1 brings three copies of a, so index 2 is still
         // the last of them. The page has the size of a, so the result is a itself.
         s.Segment(5, kImmediateText, {4, 1}, TextRegion(7, 9, 3, {{2, 0, 0}}));
       }),
       {},
       {7, 9},
       a.DecodedRows()},
      {"a referred-to list longer than the data", oversizedList, {}, {40, 30}, {}},
      {"a long-form count beyond the data", hugeList, {}, {40, 30}, {}},
      {"a Huffman-coded dictionary in the globals fails the page",
       build([&](TJBIG2StreamBuilder& s) {
         // Nothing in the page refers to the dictionary, yet the refusal covers the whole page.
         s.Segment(2, kPageInformation, {}, PageInformation(40, 30));
         s.Segment(3, kImmediateGeneric, {}, GenericRegion(shapes, 0, false, 0, 0, 0));
       }),
       build(
           [&](TJBIG2StreamBuilder& s) { s.Segment(1, kSymbolDictionary, {}, huffmanDictionary); }),
       {40, 30},
       {}},
      {"a damaged global header ends the globals only",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(2, kPageInformation, {}, PageInformation(7, 9));
         s.Segment(3, kImmediateText, {1}, TextRegion(7, 9, 3, {{0, 0, 0}}));
       }),
       [&] {
         TJBIG2StreamBuilder s;
         s.Segment(1, kSymbolDictionary, {}, dictionary);
         TBytes bytes = s.Bytes();
         // The start of a further segment header whose list count goes far beyond the data. The
         // dictionary read before it must stay usable by the page's text region.
         bytes.insert(bytes.end(), {0, 0, 0, 9, 0, 0xFF, 0xFF, 0xFF, 0xFF});
         return bytes;
       }(),
       {7, 9},
       a.DecodedRows()},
      {"a page segment numbered like a global one",
       build([&](TJBIG2StreamBuilder& s) {
         // Segment numbers have to be unique across globals and page, since references are
         // resolved over both; a number used twice gives no image.
         s.Segment(1, kPageInformation, {}, PageInformation(40, 30));
       }),
       build([&](TJBIG2StreamBuilder& s) { s.Segment(1, kSymbolDictionary, {}, dictionary); }),
       {40, 30},
       {}},
      {"a Huffman-coded dictionary in the page",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         // No region uses this dictionary, but a segment that can't be decoded still fails the
         // page.
         s.Segment(1, kSymbolDictionary, {}, huffmanDictionary);
       }),
       {},
       {40, 30},
       {}},
      {"an MMR-coded region",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, PageInformation(40, 30));
         s.Segment(1, kImmediateGeneric, {}, mmrRegion);
       }),
       {},
       {40, 30},
       {}},
      {"a page of unknown height grows with its stripes",
       build([&](TJBIG2StreamBuilder& s) {
         s.Segment(0, kPageInformation, {}, stripedPage);
         s.Segment(1, kImmediateGeneric, {}, GenericRegion(shapes, 0, false, 0, 0, 0));
         // Type 50 ends a stripe. As the image size is not given either, the height of 30 can come
         // only from this segment.
         s.Segment(2, 50, {}, lastRow);
       }),
       {},
       {},
       shapes.DecodedRows()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TdxJBIG2Image::Decode(c.Stream, c.Globals.empty() ? nullptr : &c.Globals, c.Size),
              c.Expected);
  }
  // Later tests in the same process need the usual limit.
  TdxImagingLimits::JBIG2WorkPerDataByte = savedWork;
}

}  // namespace
