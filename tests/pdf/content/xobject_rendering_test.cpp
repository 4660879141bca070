// Images and forms on tiny pages, probed at pixels. At zoom 0.75 one PDF unit
// is one pixel; the page's y runs up, the bitmap's down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "tests/support/pdf_file_builder.h"

namespace {

constexpr TdxAlphaColor kXobjectRenderingWhite = 0xFFFFFFFF, kXobjectRenderingRed = 0xFFFF0000,
                        kXobjectRenderingGreen = 0xFF00FF00, kXobjectRenderingBlue = 0xFF0000FF;

struct TXobjectRenderingObject {
  int Number;
  std::string Entries;  // a stream's dictionary entries, or the whole object
  std::string Data;     // a stream's data; empty for plain objects
  bool IsStream = true;
};

// A 100 × 100 page with the content, the resources and the other objects (numbered from 10).
std::unique_ptr<TdxGPBitmap> XobjectRenderingRender(
    const std::string& content, const std::string& resources,
    const std::vector<TXobjectRenderingObject>& objects) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources " +
                           resources + " /Contents 4 0 R >>");
  builder.AddStream(4, "", content);
  for (const TXobjectRenderingObject& object : objects) {
    if (object.IsStream)
      builder.AddStream(object.Number, object.Entries, object.Data);
    else
      builder.AddObject(object.Number, object.Entries);
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());
  return TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
}

bool XobjectRenderingNear(TdxAlphaColor actual, TdxAlphaColor expected, int tolerance = 8) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Red, green / blue, white: a 2 × 2 RGB image.
const TXobjectRenderingObject kQuadrants{
    10,
    "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
    std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12)};
const std::string kImageResources = "<< /XObject << /Im 10 0 R >> >>";

// The device pixel at the centre of the image pixel (column, row) of a 2 × 2 image under the
// matrix.
TdxAlphaColor ImagePixel(const TdxGPBitmap& bitmap, const double m[6], int column, int row) {
  double u = (column + 0.5) / 2, v = 1 - (row + 0.5) / 2;
  double x = m[0] * u + m[2] * v + m[4], y = m[1] * u + m[3] * v + m[5];
  return bitmap.GetPixel(int(std::floor(x)), int(std::floor(100 - y)));
}

TEST(XObjectRendering, ImagesGoThroughTheirParallelogram) {
  const double matrices[][6] = {
      {80, 0, 0, 80, 10, 10},   // upright
      {0, 80, -80, 0, 90, 10},  // turned a quarter
      {60, 0, 30, 80, 5, 10},   // skewed
      {-80, 0, 0, -80, 90, 90}  // upside down
  };
  for (const auto& m : matrices) {
    char cm[128];
    std::snprintf(cm, sizeof cm, "q %g %g %g %g %g %g cm /Im Do Q", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    auto bitmap = XobjectRenderingRender(cm, kImageResources, {kQuadrants});
    ASSERT_TRUE(bitmap) << cm;
    EXPECT_TRUE(XobjectRenderingNear(ImagePixel(*bitmap, m, 0, 0), kXobjectRenderingRed)) << cm;
    EXPECT_TRUE(XobjectRenderingNear(ImagePixel(*bitmap, m, 1, 0), kXobjectRenderingGreen)) << cm;
    EXPECT_TRUE(XobjectRenderingNear(ImagePixel(*bitmap, m, 0, 1), kXobjectRenderingBlue)) << cm;
    EXPECT_TRUE(XobjectRenderingNear(ImagePixel(*bitmap, m, 1, 1), kXobjectRenderingWhite)) << cm;
    EXPECT_EQ(bitmap->GetPixel(1, 1), kXobjectRenderingWhite) << cm;
  }
}

TEST(XObjectRendering, ColourModelsAndMasks) {
  const double m[6] = {80, 0, 0, 80, 10, 10};
  const std::string cm = "q 80 0 0 80 10 10 cm ";
  struct TCase {
    const char* Name;
    std::string Content;
    TXobjectRenderingObject Image;
    TdxAlphaColor Expected[4];  // top-left, top-right, bottom-left, bottom-right
  } cases[] = {
      {"indexed palette",
       cm + "/Im Do Q",
       {10,
        "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
        "/ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF000000FF>]",
        std::string("\x00\x01\x02\x00", 4)},
       {kXobjectRenderingRed, kXobjectRenderingGreen, kXobjectRenderingBlue, kXobjectRenderingRed}},
      // Samples 0 paint, in the fill colour; 1 leaves the page as it was.
      {"image mask in the fill colour",
       "0 0 1 rg " + cm + "/Im Do Q",
       {10, "/Subtype /Image /Width 2 /Height 2 /ImageMask true", std::string("\x40\x80", 2)},
       {kXobjectRenderingBlue, kXobjectRenderingWhite, kXobjectRenderingWhite,
        kXobjectRenderingBlue}},
      {"inverted image mask",
       "0 1 0 rg " + cm + "/Im Do Q",
       {10, "/Subtype /Image /Width 2 /Height 2 /ImageMask true /Decode [1 0]",
        std::string("\x40\x80", 2)},
       {kXobjectRenderingWhite, kXobjectRenderingGreen, kXobjectRenderingGreen,
        kXobjectRenderingWhite}},
      {"inline image",
       cm + "BI /W 2 /H 2 /BPC 8 /CS /RGB ID " +
           std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12) + " EI Q",
       {11, "", "", true},
       {kXobjectRenderingRed, kXobjectRenderingGreen, kXobjectRenderingBlue,
        kXobjectRenderingWhite}},
      // Half a black image over white is the middle gray.
      {"constant alpha",
       "/G gs " + cm + "/Im Do Q",
       {10, "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
        std::string(4, '\0')},
       {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080}},
  };
  for (const TCase& c : cases) {
    auto bitmap = XobjectRenderingRender(
        c.Content, "<< /XObject << /Im 10 0 R >> /ExtGState << /G << /ca 0.5 >> >> >>", {c.Image});
    ASSERT_TRUE(bitmap) << c.Name;
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(XobjectRenderingNear(ImagePixel(*bitmap, m, i % 2, i / 2), c.Expected[i], 10))
          << c.Name << " pixel " << i << ": " << std::hex << ImagePixel(*bitmap, m, i % 2, i / 2);
  }
}

// The quadrants image masked by the /Mask stream: an image mask paints where
// its samples are 0; a 1-bit gray image (no /ImageMask) is read as other
// readers read it, painting where it is white.
TEST(XObjectRendering, ExplicitMasks) {
  const double m[6] = {80, 0, 0, 80, 10, 10};
  const std::string rgb =
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 "
      "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 11 0 R";
  const std::string gray = "/Subtype /Image /BitsPerComponent 1 /ColorSpace /DeviceGray ";
  struct TCase {
    const char* Name;
    std::string Mask;
    std::string Samples;
    TdxAlphaColor Expected[4];  // top-left, top-right, bottom-left, bottom-right
  } cases[] = {
      {"image mask",
       "/Subtype /Image /Width 2 /Height 2 /ImageMask true",
       "\x40\x80",
       {kXobjectRenderingRed, kXobjectRenderingWhite, kXobjectRenderingWhite,
        kXobjectRenderingWhite}},
      {"1-bit gray image",
       gray + "/Width 2 /Height 2",
       "\x40\x80",
       {kXobjectRenderingWhite, kXobjectRenderingGreen, kXobjectRenderingBlue,
        kXobjectRenderingWhite}},
      {"1-bit gray image decoded inverted",
       gray + "/Width 2 /Height 2 /Decode [1 0]",
       "\x40\x80",
       {kXobjectRenderingRed, kXobjectRenderingWhite, kXobjectRenderingWhite,
        kXobjectRenderingWhite}},
  };
  for (const TCase& c : cases) {
    auto bitmap = XobjectRenderingRender("q 80 0 0 80 10 10 cm /Im Do Q", kImageResources,
                                         {{10, rgb, kQuadrants.Data}, {11, c.Mask, c.Samples}});
    ASSERT_TRUE(bitmap) << c.Name;
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(XobjectRenderingNear(ImagePixel(*bitmap, m, i % 2, i / 2), c.Expected[i], 10))
          << c.Name << " pixel " << i << ": " << std::hex << ImagePixel(*bitmap, m, i % 2, i / 2);
  }
}

// An image is drawn at its mask's finer grid: its pixels are repeated there,
// not smoothed, as both peers draw them (smoothing blended the quadrants
// across the whole image), unless the image asks for interpolation.
TEST(XObjectRendering, ImagesEnlargedToAFinerMaskStaySharp) {
  const std::string rgb =
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
      "/ColorSpace /DeviceRGB ";
  const TXobjectRenderingObject softMask{11,
                                         "/Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 "
                                         "/ColorSpace /DeviceGray",
                                         std::string(256, '\xFF')};
  const TXobjectRenderingObject stencil{11, "/Subtype /Image /Width 16 /Height 16 /ImageMask true",
                                        std::string(32, '\0')};
  const TdxAlphaColor quadrants[4] = {kXobjectRenderingRed, kXobjectRenderingGreen,
                                      kXobjectRenderingBlue, kXobjectRenderingWhite};
  struct TCase {
    const char* Name;
    std::string Entries;
    TXobjectRenderingObject Mask;
  } cases[] = {{"soft mask", rgb + "/SMask 11 0 R", softMask},
               {"stencil mask", rgb + "/Mask 11 0 R", stencil}};
  for (const TCase& c : cases) {
    auto bitmap = XobjectRenderingRender("q 80 0 0 80 10 10 cm /Im Do Q", kImageResources,
                                         {{10, c.Entries, kQuadrants.Data}, c.Mask});
    ASSERT_TRUE(bitmap) << c.Name;
    // Device pixels near the middle of the image and near its corners.
    for (double u : {0.08, 0.42, 0.58, 0.92})
      for (double v : {0.08, 0.42, 0.58, 0.92}) {
        const int x = int(std::floor(10 + 80 * u)), y = int(std::floor(10 + 80 * v));
        const TdxAlphaColor expected = quadrants[(u < 0.5 ? 0 : 1) + (v < 0.5 ? 0 : 2)];
        EXPECT_TRUE(XobjectRenderingNear(bitmap->GetPixel(x, y), expected, 10))
            << c.Name << " at " << x << "," << y << ": " << std::hex << bitmap->GetPixel(x, y);
      }
  }
}

// Two opaque images that meet inside a pixel leave no lighter seam there.
TEST(XObjectRendering, AbuttingImagesShowNoSeam) {
  const TXobjectRenderingObject black{10,
                                      "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                                      "/ColorSpace /DeviceGray",
                                      std::string(4, '\0')};
  for (const char* content : {"q 20.5 0 0 80 10 10 cm /Im Do Q q 19.5 0 0 80 30.5 10 cm /Im Do Q",
                              "q 80 0 0 20.3 10 10 cm /Im Do Q q 80 0 0 20 10 30.3 cm /Im Do Q"}) {
    auto bitmap = XobjectRenderingRender(content, kImageResources, {black});
    ASSERT_TRUE(bitmap) << content;
    TdxAlphaColor seam = content[2] == '2' ? bitmap->GetPixel(30, 50) : bitmap->GetPixel(50, 69);
    EXPECT_TRUE(XobjectRenderingNear(seam, 0xFF000000, 10)) << content << ": " << std::hex << seam;
  }
}

TEST(XObjectRendering, FormsDrawThroughTheirMatrixAndBoundingBox) {
  // The form fills far beyond its box; only the box, moved by the matrix, shows.
  auto bitmap = XobjectRenderingRender(
      "/F Do", "<< /XObject << /F 10 0 R >> >>",
      {{10, "/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Matrix [1 0 0 1 20 30]",
        "0 0 1 rg -100 -100 300 300 re f"}});
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->GetPixel(40, 50), kXobjectRenderingBlue);  // PDF (40, 50)
  EXPECT_EQ(bitmap->GetPixel(22, 68), kXobjectRenderingBlue);
  EXPECT_EQ(bitmap->GetPixel(65, 50), kXobjectRenderingWhite);  // right of the box
  EXPECT_EQ(bitmap->GetPixel(40, 75), kXobjectRenderingWhite);  // below it
  EXPECT_EQ(bitmap->GetPixel(40, 25), kXobjectRenderingWhite);  // above it
}

// Forms that draw themselves or each other, or fan out, end in bounded time
// and keep what the page drew before them.
TEST(XObjectRendering, HostileFormsEnd) {
  std::string fanOut;
  std::vector<TXobjectRenderingObject> levels;
  for (int level = 0; level < 10; ++level) {
    std::string next;
    for (int i = 0; i < 10; ++i) next += "/N Do ";
    levels.push_back({20 + level,
                      "/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /N " +
                          std::to_string(21 + level) + " 0 R >> >>",
                      level < 9 ? next : "0 0 1 rg 0 0 10 10 re f"});
  }
  levels.push_back({30, "/Subtype /Form /BBox [0 0 100 100]", "0 0 1 rg 0 0 10 10 re f"});
  struct TCase {
    const char* Name;
    std::vector<TXobjectRenderingObject> Objects;
  } cases[] = {
      {"self-drawing form",
       {{10, "/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /N 10 0 R >> >>",
         "0 0 1 rg 0 0 10 10 re f /N Do /N Do"}}},
      {"two forms in a cycle",
       {{10, "/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /N 11 0 R >> >>",
         "/N Do 0 0 1 rg 0 0 10 10 re f"},
        {11, "/Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /N 10 0 R >> >>",
         "/N Do /N Do"}}},
      {"fan-out of ten levels", levels},
  };
  for (const TCase& c : cases) {
    std::string first = c.Objects.front().Number == 10 ? "10" : "20";
    auto bitmap = XobjectRenderingRender("1 0 0 rg 50 50 50 50 re f /F Do",
                                         "<< /XObject << /F " + first + " 0 R >> >>", c.Objects);
    ASSERT_TRUE(bitmap) << c.Name;
    EXPECT_EQ(bitmap->GetPixel(75, 25), kXobjectRenderingRed) << c.Name;
    EXPECT_EQ(bitmap->GetPixel(5, 95), kXobjectRenderingBlue) << c.Name;
  }
}

}  // namespace
