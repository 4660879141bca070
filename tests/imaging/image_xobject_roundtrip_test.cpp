// Pictures of each pixel format made into image XObjects, drawn into a page,
// saved, and read back by poppler's pdfimages: the pixels equal the
// picture's (within JPEG tolerance for DCT data), each soft mask equals the
// alpha channel, and qpdf finds the file sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/bitmap_data_converters.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/resources/image_xobject_converter.h"
#include "platform/gp_image_handle.h"
#include "platform/stream.h"
#include "tests/imaging/image_test_support.h"
#include "tests/support/constructed_page.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

uint32_t NextRandom(uint32_t& seed) {
  return (seed = seed * 1103515245 + 12345) >> 16;
}

TBytes RandomBytes(size_t count, uint32_t seed) {
  TBytes bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(NextRandom(seed));
  return bytes;
}

std::vector<TdxAlphaColor> RandomPalette(int count, uint32_t seed) {
  std::vector<TdxAlphaColor> palette;
  for (int i = 0; i < count; ++i)
    palette.push_back(0xFF000000u | ((NextRandom(seed) << 8 ^ NextRandom(seed)) & 0xFFFFFF));
  return palette;
}

struct TPicture {
  const char* Name;
  std::unique_ptr<TdxGPImageHandle> Image;
  int Tolerance = 0;  // per channel
  bool SoftMask = false;
};

std::vector<TPicture> Pictures() {
  std::vector<TPicture> pictures;
  auto add = [&](const char* name, std::unique_ptr<TdxGPImageHandle> image, int tolerance = 0,
                 bool softMask = false) {
    pictures.push_back({name, std::move(image), tolerance, softMask});
  };
  add("1-bit indexed",
      std::make_unique<TdxGPImageHandle>(10, 6, gipf1bppIndexed, RandomBytes(12, 1),
                                         std::vector<TdxAlphaColor>{0xFF102030, 0xFFF0E0D0}));
  add("4-bit indexed", std::make_unique<TdxGPImageHandle>(7, 5, gipf4bppIndexed, RandomBytes(20, 2),
                                                          RandomPalette(16, 3)));
  std::vector<TdxAlphaColor> keyed = RandomPalette(200, 4);
  keyed[7] &= 0x00FFFFFF;
  TBytes indexes = RandomBytes(20, 5);
  for (uint8_t& index : indexes) index %= keyed.size();
  indexes[3] = 7;
  add("8-bit indexed with a colour key",
      std::make_unique<TdxGPImageHandle>(5, 4, gipf8bppIndexed, indexes, keyed));
  std::vector<TdxAlphaColor> grays;
  for (int i = 0; i < 256; ++i) grays.push_back(dxMakeAlphaColor(255, i, i, i));
  add("8-bit gray",
      std::make_unique<TdxGPImageHandle>(9, 3, gipf8bppIndexed, RandomBytes(27, 6), grays));
  add("24-bit RGB",
      std::make_unique<TdxGPImageHandle>(6, 5, gipf24bppRGB, RandomBytes(6 * 5 * 3, 7)));
  add("32-bit ARGB with alpha",
      std::make_unique<TdxGPImageHandle>(6, 5, gipf32bppARGB, RandomBytes(6 * 5 * 4, 8)), 0, true);
  // A JPEG file's data is kept: pdfimages decodes the same data we decoded.
  TdxGPImageHandle photo(16, 16, gipf24bppRGB, RandomBytes(16 * 16 * 3, 9));
  add("JPEG", TdxGPImageHandle::LoadFromBytes(photo.SaveToJPEG(90)), 8);
  return pictures;
}

struct TImageXobjectRoundtripListed {
  int Number;
  std::string Type;
};

// The images pdfimages -list reports, in order.
std::vector<TImageXobjectRoundtripListed> ListRoundtripImages(const std::string& path) {
  std::istringstream lines(TestProcess::Run("pdfimages -list " + TestProcess::Quote(path)).Out);
  std::vector<TImageXobjectRoundtripListed> result;
  std::string line;
  bool body = false;
  while (std::getline(lines, line)) {
    if (line.rfind("----", 0) == 0) {
      body = true;
      continue;
    }
    if (!body) continue;
    std::istringstream fields(line);
    int page = 0;
    TImageXobjectRoundtripListed listed;
    if (fields >> page >> listed.Number >> listed.Type) result.push_back(listed);
  }
  return result;
}

std::string Channels(TdxAlphaColor c) {
  return std::to_string(dxGetRed(c)) + "," + std::to_string(dxGetGreen(c)) + "," +
         std::to_string(dxGetBlue(c));
}

}  // namespace

TEST(ImageXObjectRoundTrip, PdfimagesReadsBackEachPixelFormat) {
  if (TestProcess::Run("pdfimages -v").Status != 0) GTEST_SKIP() << "pdfimages missing";
  std::vector<TPicture> pictures = Pictures();
  TConstructedPage page;
  for (size_t i = 0; i < pictures.size(); ++i) {
    RefPtr<TdxPDFDocumentImage> image = TdxPDFImageToXObjectConverter::Convert(*pictures[i].Image);
    const float x = float(i % 4) * 50, y = float(i / 4) * 50;
    page.Constructor().DrawImage(image.get(), TdxPDFRectangle::Create(x, y, x + 40, y + 40));
  }
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_image_xobjects.pdf";
  page.Save(path);
  if (TestProcess::QpdfAvailable()) {
    TestProcess::TResult check = TestProcess::Run("qpdf --check " + TestProcess::Quote(path));
    EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
  }

  const std::string prefix = folder + "qv_image_xobjects";
  ASSERT_EQ(TestProcess::Run("pdfimages -png " + TestProcess::Quote(path) + " " +
                             TestProcess::Quote(prefix))
                .Status,
            0);
  std::vector<TImageXobjectRoundtripListed> listed = ListRoundtripImages(path);
  size_t picture = 0;
  for (size_t i = 0; i < listed.size(); ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d.png", listed[i].Number);
    const std::string file = prefix + suffix;
    std::unique_ptr<TdxGPImageHandle> extracted;
    try {
      extracted = TdxGPImageHandle::LoadFromFile(file);
    } catch (const std::exception& e) {
      ADD_FAILURE() << file << ": " << e.what();
    }
    std::remove(file.c_str());
    if (!extracted) continue;
    const bool mask = listed[i].Type == "smask";
    // A soft mask follows the image it belongs to.
    const TPicture& source = pictures[mask ? picture - 1 : picture];
    if (!mask) ++picture;
    const TdxGPImageHandle& expected = *source.Image;
    ASSERT_EQ(extracted->Width(), expected.Width()) << source.Name;
    ASSERT_EQ(extracted->Height(), expected.Height()) << source.Name;
    if (mask) {
      EXPECT_TRUE(source.SoftMask) << source.Name;
    }
    // pdfimages writes 1-bit samples as they are, as a mono picture of its
    // own polarity, whatever their palette: compared as indexes, either way round.
    const bool bits = expected.PixelFormat() == gipf1bppIndexed && !mask;
    int matches = 0;
    if (bits) {
      for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
          matches += (dxGetRed(extracted->GetPixel(x, y)) > 127) ==
                     (expected.GetPixel(x, y) == expected.Palette()[1]);
      const int count = expected.Width() * expected.Height();
      EXPECT_TRUE(matches == 0 || matches == count) << source.Name << ": " << matches;
      continue;
    }
    int worst = 0;
    std::string where;
    for (int y = 0; y < expected.Height(); ++y)
      for (int x = 0; x < expected.Width(); ++x) {
        const TdxAlphaColor a = extracted->GetPixel(x, y), b = expected.GetPixel(x, y);
        int difference = 0;
        if (mask) {
          difference = std::abs(int(dxGetRed(a)) - int(dxGetAlpha(b)));
        } else {
          for (int shift : {0, 8, 16})
            difference =
                std::max(difference, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        }
        if (difference > worst) {
          worst = difference;
          where = std::to_string(x) + "," + std::to_string(y) + ": " + Channels(a) + " for " +
                  Channels(b);
        }
      }
    EXPECT_LE(worst, source.Tolerance)
        << source.Name << (mask ? " soft mask" : "") << " at " << where;
  }
  EXPECT_EQ(picture, pictures.size());
  std::remove(path.c_str());
}

// Pictures written as inline images (entries from the image's values, the
// colour space inline) draw as the peers draw them.
TEST(ImageXObjectRoundTrip, InlineImagesDrawLikeThePicture) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  // Red, green / blue, white; then four grays through a gray palette.
  TdxGPImageHandle rgb(2, 2, gipf24bppRGB, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
  std::vector<TdxAlphaColor> grays;
  for (int i = 0; i < 256; ++i) grays.push_back(dxMakeAlphaColor(255, i, i, i));
  TdxGPImageHandle gray(2, 2, gipf8bppIndexed, {0, 80, 160, 240}, grays);
  TConstructedPage page;
  int offset = 0;
  for (const TdxGPImageHandle* picture : {&rgb, &gray}) {
    RefPtr<TdxPDFDocumentImage> image = TdxPDFImageToXObjectConverter::Convert(*picture);
    TMemoryStream stream;
    {
      TdxPDFWriter writer(&stream, false);
      writer.WriteString(" q 100 0 0 100 " + std::to_string(offset) + " 0 cm");
      image->WriteInlineImage(writer, nullptr, {});
      writer.WriteString(" Q");
    }
    page.Constructor().AddCommands(stream.Bytes());
    offset += 100;
  }
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_inline_images.pdf";
  page.Save(path);
  RenderAgreement::TGrayImage ours =
      RenderAgreement::RenderWithTool(QV_TOOL_PATH, path, 1, 72, folder);
  ASSERT_EQ(ours.Width, TConstructedPage::Side);
  RenderAgreement::TPageResult result = RenderAgreement::ComparePeers(ours, path, 1, 72, folder);
  EXPECT_LE(result.Mutool, RenderAgreement::Tolerance);
  EXPECT_LE(result.Poppler, RenderAgreement::Tolerance);
  // Quadrant centres, page y up: the picture's top row is drawn at the top.
  struct TProbe {
    int X, Y, Gray;
  };
  const TProbe probes[] = {{25, 75, 76},   {75, 75, 150},  {25, 25, 29},
                           {75, 25, 255},  {125, 75, 0},   {175, 75, 80},
                           {125, 25, 160}, {175, 25, 240}, {100, 150, 255}};
  for (const TProbe& probe : probes) {
    EXPECT_NEAR(ours.At(probe.X, TConstructedPage::Side - 1 - probe.Y), probe.Gray, 3)
        << probe.X << "," << probe.Y;
  }
  std::remove(path.c_str());
}

// JPEG files go into the document byte for byte: pdfimages -j gives each
// file back, and the CMYK one (stored inverted, Decode 1 0) is drawn by
// MuPDF in its own colours.
TEST(ImageXObjectRoundTrip, JPEGDataPassesThroughUnchanged) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  TdxGPImageHandle photo(16, 16, gipf24bppRGB, RandomBytes(16 * 16 * 3, 11));
  std::vector<TBytes> files = {photo.SaveToJPEG(80)};
  // A CMYK file made by libjpeg itself, stored inverted (0 is full ink):
  // cyan above black.
  std::vector<uint8_t> ink;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ink.insert(ink.end(), {0, 255, 255, uint8_t(y < 8 ? 255 : 0)});
  std::string cmyk = CompressJPEG(16, 16, 4, ink);
  files.emplace_back(cmyk.begin(), cmyk.end());
  TConstructedPage page;
  for (size_t i = 0; i < files.size(); ++i) {
    auto picture = TdxGPImageHandle::LoadFromBytes(files[i]);
    RefPtr<TdxPDFDocumentImage> image = TdxPDFImageToXObjectConverter::Convert(*picture);
    const float x = float(i) * 100;
    page.Constructor().DrawImage(image.get(), TdxPDFRectangle::Create(x, 0, x + 100, 100));
  }
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_jpeg_xobjects.pdf";
  page.Save(path);
  if (TestProcess::QpdfAvailable()) {
    EXPECT_EQ(TestProcess::Run("qpdf --check " + TestProcess::Quote(path)).Status, 0);
  }
  const std::string prefix = folder + "qv_jpeg_xobjects";
  ASSERT_EQ(TestProcess::Run("pdfimages -j " + TestProcess::Quote(path) + " " +
                             TestProcess::Quote(prefix))
                .Status,
            0);
  for (size_t i = 0; i < files.size(); ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d.jpg", int(i));
    const std::string extracted = TestProcess::ReadFile(prefix + suffix);
    std::remove((prefix + suffix).c_str());
    EXPECT_TRUE(extracted == std::string(files[i].begin(), files[i].end())) << i;
  }
  // The written Decode inverts the stored CMYK once: MuPDF draws cyan above
  // black, and so do we (the JPEG rows are taken as stored; inverting them
  // as well drew this picture in negative: white below). Our cyan is
  // poppler's, which converts CMYK as we do.
  const std::string drawn = folder + "qv_jpeg_m.ppm";
  TestProcess::Run("mutool draw -q -r 72 -c rgb -o " + TestProcess::Quote(drawn) + " " +
                   TestProcess::Quote(path) + " 1");
  RenderAgreement::TGrayImage image = RenderAgreement::ReadPnm(drawn);
  std::remove(drawn.c_str());
  ASSERT_EQ(image.Width, TConstructedPage::Side);
  EXPECT_NEAR(image.At(150, TConstructedPage::Side - 1 - 75), 179, 12);
  EXPECT_LT(image.At(150, TConstructedPage::Side - 1 - 25), 20);
  RenderAgreement::TGrayImage ours =
      RenderAgreement::RenderWithTool(QV_TOOL_PATH, path, 1, 72, folder);
  ASSERT_EQ(ours.Width, TConstructedPage::Side);
  EXPECT_LT(ours.At(150, TConstructedPage::Side - 1 - 25), 20);
  EXPECT_LE(RenderAgreement::ComparePeers(ours, path, 1, 72, folder).Poppler,
            RenderAgreement::Tolerance);
  std::remove(path.c_str());
}
