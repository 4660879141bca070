/*
 * Tests the JPEG 2000 reader on codestreams built by hand or written by OpenJPEG. TCodestream
 * writes a valid one-tile gray image whose fields a test changes before calling Bytes, so that a
 * refusal comes from that change. IsInvalidFormat sends the bytes through the parser and on
 * through the tiles, where packet errors show. The filter and row source tests check that their
 * callers see a failure as EdxPDFAbortException. Tests that need OpenJPEG's encoder skip
 * themselves when it is not installed.
 */
#include <gtest/gtest.h>

#include "imaging/image_filters.h"
#include "imaging/jpx_codestream.h"
#include "imaging/jpx_color_transformation.h"
#include "imaging/jpx_exception.h"
#include "imaging/jpx_image.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/imaging/jpx_test_support.h"

namespace {

// A small codestream written field by field, so that each test changes one value.
struct TCodestream {
  // The defaults fit together: one tile, one component, no decomposition and one layer make
  // exactly one packet, which Body supplies. Changing one of these can call for another Body.
  uint32_t Width = 8, Height = 8, TileWidth = 8, TileHeight = 8;
  int Components = 1, Separation = 1, Levels = 0;
  int BlockWidth = 4, BlockHeight = 4;  // coded exponents (+2)
  int Order = 0, Layers = 1;
  int TileIndex = 0;
  int64_t Psot = -1;  // -1: the tile-part's real length
  // Added to the written SIZ length only; the fields that follow stay whole.
  int SizLengthDelta = 0;
  bool Quantization = true;
  TBytes Body = {0x00};  // one empty packet

  TBytes Bytes() const {
    TBytes out;
    auto put = [&out](uint64_t value, int bytes) {
      for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
    };
    put(0xFF4F, 2);
    put(0xFF51, 2);
    // The length counts itself but not the marker: 38 fixed bytes and 3 per component, so 41 for
    // one.
    put(38 + 3 * Components + SizLengthDelta, 2);
    put(0, 2);
    for (uint32_t value : {Width, Height, 0u, 0u, TileWidth, TileHeight, 0u, 0u}) put(value, 4);
    put(uint32_t(Components), 2);
    for (int c = 0; c < Components; ++c) {
      put(7, 1);
      put(uint32_t(Separation), 1);
      put(uint32_t(Separation), 1);
    }
    put(0xFF52, 2);
    put(12, 2);
    for (int value : {0, Order}) put(uint32_t(value), 1);
    put(uint32_t(Layers), 2);
    // In order: no component transform, the levels, the two block exponents, the block style, and
    // 1 for the reversible 5-3 wavelet.
    for (int value : {0, Levels, BlockWidth, BlockHeight, 0, 1}) put(uint32_t(value), 1);
    if (Quantization) {
      // Three bands per level and the one low-pass band: 2 levels give 7, each with a single
      // exponent byte as nothing is quantized.
      const int bands = 3 * Levels + 1;
      put(0xFF5C, 2);
      put(uint32_t(3 + bands), 2);
      put(0x40, 1);
      for (int b = 0; b < bands; ++b) put(uint32_t(10 << 3), 1);
    }
    put(0xFF90, 2);
    put(10, 2);
    put(uint32_t(TileIndex), 2);
    // Psot counts from the SOT marker on: 12 bytes of SOT, 2 of SOD and the body, so 15 with the
    // default body.
    put(Psot >= 0 ? uint64_t(Psot) : 14 + Body.size(), 4);
    put(0, 1);
    put(1, 1);
    put(0xFF93, 2);
    out.insert(out.end(), Body.begin(), Body.end());
    put(0xFFD9, 2);
    return out;
  }
};

// Reads the data and builds every tile, as the row source does.
bool IsInvalidFormat(const TBytes& data) {
  // Only an EdxJPXException saying exactly "Invalid format" gives true. Another message gives
  // false, and an exception of another type leaves the function and fails the test.
  try {
    auto image = TdxJPXImage::DecodeImage(data);
    auto* codestream = dynamic_cast<TdxJPXCodestreamImage*>(image.get());
    // DecodeImage does not report packet errors; building the tile does, so each tile has to be
    // asked for.
    for (int64_t i = 0; i < codestream->Header().TileCount(); ++i)
      codestream->CreateTile(i)->ColorTransformation();
  } catch (const EdxJPXException& error) {
    return std::string(error.what()) == "Invalid format";
  }
  return false;
}

// An empty packet leaves the coefficients at 0, and the level shift of 8-bit samples turns 0 into
// 128. The refusals below rely on this unchanged fixture being accepted.
TEST(JPXCodestream, ValidFixtureDecodesToMidGray) {
  TCodestream stream;
  JPXTestSupport::TPixels pixels = JPXTestSupport::Decode(stream.Bytes());
  ASSERT_EQ(pixels.Width, 8);
  ASSERT_EQ(pixels.Components, 1);
  for (uint8_t value : pixels.Data) EXPECT_EQ(value, 128);
}

// Header values beyond what the codestream allows, or beyond the decoder's
// bounds, are "Invalid format", never an allocation or a read outside.
TEST(JPXCodestream, HeaderBreachesAreInvalidFormat) {
  struct TCase {
    const char* Name;
    void (*Change)(TCodestream&);
  };
  // Some cases move several fields to reach one bound: 70000 tiles come from tiles one column
  // wide, while 2^20 on all four sides keeps a single tile, so that the samples and not the tiles
  // are too many.
  const TCase cases[] = {
      {"no components", [](TCodestream& s) { s.Components = 0; }},
      {"two components", [](TCodestream& s) { s.Components = 2; }},
      {"separation 0", [](TCodestream& s) { s.Separation = 0; }},
      {"Lsiz one short", [](TCodestream& s) { s.SizLengthDelta = -1; }},
      {"33 decomposition levels", [](TCodestream& s) { s.Levels = 33; }},
      {"code-block 2^7 x 2^7", [](TCodestream& s) { s.BlockWidth = s.BlockHeight = 5; }},
      {"PCRL progression", [](TCodestream& s) { s.Order = 3; }},
      {"CPRL progression", [](TCodestream& s) { s.Order = 4; }},
      {"tile index beyond the tiles", [](TCodestream& s) { s.TileIndex = 1; }},
      {"70000 tiles", [](TCodestream& s) { s.Width = 70000, s.TileWidth = 1; }},
      {"2^40 samples",
       [](TCodestream& s) { s.Width = s.Height = s.TileWidth = s.TileHeight = 1u << 20; }},
      {"no QCD", [](TCodestream& s) { s.Quantization = false; }},
      {"zero width", [](TCodestream& s) { s.Width = 0; }},
      {"zero layers", [](TCodestream& s) { s.Layers = 0; }},
      {"a second packet the order has not",
       [](TCodestream& s) {
         // Each 0x00 is a whole empty packet, and this tile has just one.
         s.Body = {0x00, 0x00};
       }},
      // Lblock counting past 32 bits: included, no zero planes, one pass,
      // then 1-bits (0xFF leaves 7 bits in the next byte).
      {"Lblock beyond 32",
       [](TCodestream& s) {
         // 0xEF holds the first four fields and four 1-bits; the next bytes add 8, 7, 8 and 7.
         // These 34 increments on the starting value of 3 make 37.
         s.Body = {0xEF, 0xFF, 0x7F, 0xFF, 0x7F};
       }},
      // Included, no zero planes, 164 passes (1111 11111 1111111): more
      // bit-planes than 32-bit magnitudes hold.
      {"164 coding passes",
       [](TCodestream& s) {
         // The sixteen 1-bits are five of 0xFF, seven of 0x7F, whose top bit is stuffing, and four
         // of 0xF0. This is the highest pass count the code can give, 37 + 127.
         s.Body = {0xFF, 0x7F, 0xF0, 0, 0};
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCodestream stream;
    c.Change(stream);
    EXPECT_TRUE(IsInvalidFormat(stream.Bytes()));
  }
  // With a single packet these three orders visit the same sequence, so the default body fits
  // each.
  for (int order : {0, 1, 2}) {
    TCodestream stream;
    stream.Order = order;
    EXPECT_FALSE(IsInvalidFormat(stream.Bytes())) << "order " << order;
  }
}

TEST(JPXCodestream, BoxesAreCheckedAsTheFileFormatBoundsThem) {
  // A given length replaces the written size but not the content, so a box can misstate its size;
  // -1 writes the real one. The type must have four characters, hence the two spaces after jP.
  auto box = [](const char* type, TBytes content, int64_t length = -1) {
    TBytes out;
    const uint32_t size = length >= 0 ? uint32_t(length) : uint32_t(8 + content.size());
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), content.begin(), content.end());
    return out;
  };
  auto concat = [](std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const TBytes signature = box("jP  ", {0x0D, 0x0A, 0x87, 0x0A});
  // The header has to agree with the fixture: 8 x 8, one component, 7 for 8 bits, and colour space
  // 17 for greyscale.
  const TBytes header = box("jp2h", concat({box("ihdr", {0, 0, 0, 8, 0, 0, 0, 8, 0, 1, 7, 7, 0, 0}),
                                            box("colr", {1, 0, 0, 0, 0, 0, 17})}));
  const TBytes codestream = box("jp2c", TCodestream().Bytes());
  EXPECT_FALSE(IsInvalidFormat(concat({signature, header, codestream})));
  // Bytes after the last box too few for a box's header (Ghostscript ends
  // its JPEG 2000 streams with a carriage return) are no box.
  for (const TBytes& tail : {TBytes{0x0D}, TBytes{0x0D, 0x0A}, TBytes(7, 0)}) {
    SCOPED_TRACE(tail.size());
    EXPECT_FALSE(IsInvalidFormat(concat({signature, header, codestream, tail})));
  }
  struct TCase {
    const char* Name;
    TBytes Data;
  };
  // A box length of 5 is less than the 8 bytes of the box's own header, and 100 runs past the 10
  // bytes present. The lone 0x0D accepted after the last box is refused inside jp2h.
  const TCase cases[] = {
      {"wrong signature", concat({box("jP  ", {0x0D, 0x0A, 0x87, 0x0B}), header, codestream})},
      {"file type of 10 bytes", concat({signature, box("ftyp", TBytes(10, 0)), codestream})},
      {"header without colour",
       concat({signature, box("jp2h", box("ihdr", {0, 0, 0, 8, 0, 0, 0, 8, 0, 1, 7, 7, 0, 0})),
               codestream})},
      {"box length 5", concat({signature, box("free", {}, 5), codestream})},
      {"box longer than the data", concat({signature, box("free", {1, 2}, 100)})},
      {"a header box ending in a short tail",
       concat({signature,
               box("jp2h", concat({box("ihdr", {0, 0, 0, 8, 0, 0, 0, 8, 0, 1, 7, 7, 0, 0}),
                                   box("colr", {1, 0, 0, 0, 0, 0, 17}), TBytes{0x0D}})),
               codestream})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(IsInvalidFormat(c.Data));
  }
}

// A Psot of 0 is a last tile-part running to the end of the codestream.
TEST(JPXCodestream, PsotZeroRunsToTheEnd) {
  if (!JPXTestSupport::OpenJpegAvailable()) GTEST_SKIP() << "opj_compress not installed";
  const TBytes data = JPXTestSupport::Encode(JPXTestSupport::MakePicture(40, 30, 1), "-n 2");
  ASSERT_FALSE(data.empty());
  TBytes patched = data;
  size_t sot = 0;
  while (sot + 10 < patched.size() && !(patched[sot] == 0xFF && patched[sot + 1] == 0x90)) ++sot;
  ASSERT_LT(sot + 10, patched.size());
  // Psot starts 6 bytes after the start of the marker, behind the marker, the length and the tile
  // index. Encoded without a tile size the picture is one tile, so its tile-part is the last, as a
  // 0 requires.
  for (int i = 6; i < 10; ++i) patched[sot + size_t(i)] = 0;
  EXPECT_EQ(JPXTestSupport::Decode(patched).Data, JPXTestSupport::Decode(data).Data);
}

// An image as the JPX filter sees it.
class TJpxCodestreamFakeImage : public IdxPDFDocumentImage {
 public:
  TJpxCodestreamFakeImage(int width, int height, int components)
      : W(width), H(height), C(components) {}
  int GetBitsPerComponent() const override { return 8; }
  int GetComponentCount() const override { return C; }
  int GetHeight() const override { return H; }
  int GetWidth() const override { return W; }
  bool GetSMaskInData() const override { return false; }
  bool HasMask() const override { return false; }
  int W, H, C;
};

TEST(JPXFilter, RefusesCodestreamsThatDisagreeWithTheImage) {
  TdxPDFJPXDecodeFilter filter;
  const TBytes data = TCodestream().Bytes();
  struct TCase {
    const char* Name;
    int Width, Height, Components;
    bool Accepted;
  };
  // Each refused case changes one value of the agreeing one. An image without a colour space
  // reports 0 components, which leaves nothing to disagree with.
  const TCase cases[] = {{"agrees", 8, 8, 1, true},
                         {"wider image", 9, 8, 1, false},
                         {"shorter image", 8, 7, 1, false},
                         {"RGB colour space", 8, 8, 3, false},
                         {"no colour space", 8, 8, 0, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TJpxCodestreamFakeImage image(c.Width, c.Height, c.Components);
    if (c.Accepted) {
      auto result = filter.CreateScanlineSource(&image, c.Components ? c.Components : 1, data);
      ASSERT_FALSE(result.IsNull());
      EXPECT_EQ(result.FPixelFormat, pfGray8bit);
    } else {
      EXPECT_THROW(filter.CreateScanlineSource(&image, c.Components, data), EdxPDFAbortException);
    }
  }
}

TEST(JPXRowSource, FailedRowAbortsAndLaterReadsAbortToo) {
  TCodestream stream;
  stream.Body = {0x00, 0x00};  // a packet beyond the tile's order list
  // Neither parsing nor making the source meets the extra packet; the first row read does. The
  // second read has to throw again, not hand out an unfilled row.
  auto source =
      TdxJPXImage::CreateScanlineSource(TdxJPXImage::DecodeImage(stream.Bytes()), false, 1);
  std::vector<uint8_t> row(8);
  EXPECT_THROW(source->ReadNextScanline(row), EdxPDFAbortException);
  EXPECT_THROW(source->ReadNextScanline(row), EdxPDFAbortException);
}

TEST(JPXRowSource, WritesStayInsideShortBuffersAndTileIndexesAreChecked) {
  TCodestream stream;
  // 20 columns in tiles of 8 make 3 tiles, the last 4 wide, so the valid indexes are 0 to 2.
  stream.Width = 20;
  stream.TileWidth = 8;  // three tile columns
  TCodestream valid = stream;
  auto image = TdxJPXImage::DecodeImage(valid.Bytes());
  auto* codestream = dynamic_cast<TdxJPXCodestreamImage*>(image.get());
  ASSERT_NE(codestream, nullptr);
  EXPECT_EQ(codestream->Header().FNumXTiles, 3);
  EXPECT_THROW(codestream->CreateTile(3), EdxJPXException);
  EXPECT_THROW(codestream->CreateTile(-1), EdxJPXException);
  // The source takes the image over, so codestream is used only before this line.
  auto source = TdxJPXImage::CreateScanlineSource(std::move(image), false, 1);
  // The 7 differs from the expected 128, so a byte left unwritten would show.
  std::vector<uint8_t> row(5, 7);
  source->ReadNextScanline(row);  // tiles 1 and 2 lie beyond the buffer
  EXPECT_EQ(row, std::vector<uint8_t>(5, 128));
}

}  // namespace

namespace {

// A file cut anywhere after its main header still reads: the tile-parts
// before the cut decode and a cut in a packet's data gives what is there; a
// cut inside a packet header is that tile's error, the row source's silent
// abort. Nothing reads outside the data.
TEST(JPXCodestream, TruncatedDataDecodesWhatIsThere) {
  if (!JPXTestSupport::OpenJpegAvailable()) GTEST_SKIP() << "opj_compress not installed";
  const TBytes data =
      JPXTestSupport::Encode(JPXTestSupport::MakePicture(48, 40, 3), "-t 16,16 -n 2 -r 10,1");
  ASSERT_FALSE(data.empty());
  size_t sot = 0;
  while (sot + 1 < data.size() && !(data[sot] == 0xFF && data[sot + 1] == 0x90)) ++sot;
  ASSERT_LT(sot + 1, data.size());
  int cuts = 0, decoded = 0;
  // Starting at the first SOT keeps the main header whole; the first cut leaves no tile-part at
  // all.
  for (size_t cut = sot; cut < data.size(); cut += 7, ++cuts) {
    SCOPED_TRACE(cut);
    const TBytes part(data.begin(), data.begin() + ptrdiff_t(cut));
    try {
      decoded += JPXTestSupport::Decode(part).Width == 48;
    } catch (const EdxPDFAbortException&) {
    }
  }
  // Without this bound a decoder that aborted on every cut would pass.
  EXPECT_GT(decoded, cuts / 2);
}

}  // namespace
