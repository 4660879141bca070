#include "platform/gp_bitmap.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The PPM of every row width around the four-pixel steps of the writer
// carries each premultiplied pixel over white, channel + 255 - alpha, in
// red, green, blue order, and nothing of the row's neighbours.
TEST(GPBitmap, PPMRowsOfEveryWidthAreThePixelsOverWhite) {
  std::string path =
      (std::filesystem::temp_directory_path() / ("qv-ppm-" + std::to_string(::getpid()) + ".ppm"))
          .string();
  for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17}) {
    SCOPED_TRACE(width);
    TdxGPBitmap bitmap(width, 3);
    uint32_t seed = 12345u + static_cast<uint32_t>(width);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        bitmap.SetPixel(x, y, seed | (x % 3 == 0 ? 0xFF000000u : 0));
      }
    ASSERT_TRUE(bitmap.SaveToPPM(path));
    std::vector<uint8_t> file = ReadFile(path);
    std::string header = "P6\n" + std::to_string(width) + " 3\n255\n";
    ASSERT_EQ(file.size(), header.size() + static_cast<size_t>(width) * 3 * 3);
    EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<long>(header.size())), header);
    bitmap.Flush();
    const unsigned char* data = cairo_image_surface_get_data(bitmap.Surface());
    int stride = cairo_image_surface_get_stride(bitmap.Surface());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
        uint32_t a = p >> 24;
        const uint8_t* rgb = &file[header.size() + (static_cast<size_t>(y) * width + x) * 3];
        EXPECT_EQ(rgb[0], ((p >> 16 & 0xFF) + 255 - a) & 0xFF) << x << "," << y;
        EXPECT_EQ(rgb[1], ((p >> 8 & 0xFF) + 255 - a) & 0xFF) << x << "," << y;
        EXPECT_EQ(rgb[2], ((p & 0xFF) + 255 - a) & 0xFF) << x << "," << y;
      }
  }
  std::remove(path.c_str());
}

// The painted bounds hold every pixel that is not wholly transparent, at
// the corners and edges too, and are empty for a transparent bitmap.
TEST(GPBitmap, PaintedBoundsHoldEveryPaintedPixel) {
  struct TCase {
    std::vector<std::pair<int, int>> Painted;
    TdxRect Bounds;
  } cases[] = {{{}, {}},
               {{{0, 0}}, {0, 0, 1, 1}},
               {{{36, 8}}, {36, 8, 37, 9}},
               {{{20, 6}, {5, 3}}, {5, 3, 21, 7}},
               {{{0, 4}, {36, 4}}, {0, 4, 37, 5}},
               {{{9, 0}, {3, 8}, {30, 2}}, {3, 0, 31, 9}}};
  for (const TCase& c : cases) {
    TdxGPBitmap bitmap(37, 9);
    for (auto [x, y] : c.Painted) bitmap.SetPixel(x, y, dxMakeAlphaColor(1, 0, 0, 0));
    EXPECT_EQ(bitmap.PaintedBounds(), c.Bounds) << c.Painted.size() << " pixels";
  }
}

}  // namespace
