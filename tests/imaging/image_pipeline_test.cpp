#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/imaging/image_test_support.h"

namespace {

// Samples of a 4 × 1 image per component: zero, the largest, a middle value and one.
std::vector<int> Samples(int bits) {
  int largest = (1 << bits) - 1;
  return {0, largest, largest / 2, 1};
}

// The byte the sample decoder gives for a sample.
int Scaled(int sample, int bits) {
  if (bits == 16) return sample >> 8;
  if (bits == 8) return sample;
  return sample * (255 / ((1 << bits) - 1));
}

// 255 × (min + b / 255 × (max − min)), rounded half to even, clamped.
int Decoded(int byte, double min, double max) {
  double value = std::nearbyint(255 * (min + byte / 255.0 * (max - min)));
  return int(std::fmin(255, std::fmax(0, value)));
}

struct TDecodeCase {
  const char* Name;
  double Min, Max;  // per component (the same for each)
};

const TDecodeCase kDecodes[] = {
    {"default", 0, 1}, {"inverted", 1, 0}, {"half", 0, 0.5}, {"extreme", -99999, 99999}};

std::string DecodeArray(const TDecodeCase& decode, int components) {
  if (decode.Min == 0 && decode.Max == 1) return {};
  std::string text = "/Decode [";
  for (int i = 0; i < components; ++i)
    text += std::to_string(decode.Min) + " " + std::to_string(decode.Max) + " ";
  return text + "]";
}

class ImagePipelineTable : public testing::TestWithParam<int> {};

// Bit depths × Gray and RGB × Decode arrays: the chain's rows against the
// arithmetic of the sample decoder and the Decode link.
TEST_P(ImagePipelineTable, GrayAndRGBRowsFollowTheDecodeArithmetic) {
  const int bits = GetParam();
  for (const TDecodeCase& decode : kDecodes)
    for (int components : {1, 3}) {
      SCOPED_TRACE(std::string(decode.Name) + " components " + std::to_string(components));
      std::vector<int> base = Samples(bits), values;
      for (int x = 0; x < 4; ++x)
        for (int c = 0; c < components; ++c) values.push_back(base[size_t((x + c) % 4)]);
      TImageRepository files;
      files.AddImage(
          1,
          std::string("/Width 4 /Height 1 /BitsPerComponent ") + std::to_string(bits) +
              (components == 1 ? " /ColorSpace /DeviceGray " : " /ColorSpace /DeviceRGB ") +
              DecodeArray(decode, components),
          PackSamples(values, bits, 4 * components));
      std::vector<int> expected;
      for (int x = 0; x < 4; ++x)
        for (int k = 0; k < 3; ++k) {
          int sample = base[size_t((x + (components == 1 ? 0 : k)) % 4)];
          expected.push_back(Decoded(Scaled(sample, bits), decode.Min, decode.Max));
        }
      EXPECT_EQ(ChainPixels(files.Image(1).get(), {4, 1}), expected);
    }
}

// CMYK samples at the cube's corners give the corner colours (K = 1 is black).
TEST_P(ImagePipelineTable, CMYKCornersGiveTheCornerColours) {
  const int bits = GetParam();
  const int m = (1 << bits) - 1;
  struct TCase {
    std::vector<int> Ink;
    std::vector<int> RGB, InvertedRGB;
  };
  const TCase cases[] = {
      {{0, 0, 0, 0}, {255, 255, 255}, {0, 0, 0}}, {{m, 0, 0, 0}, {0, 172, 239}, {0, 0, 0}},
      {{m, m, m, 0}, {54, 54, 56}, {0, 0, 0}},    {{0, 0, 0, m}, {0, 0, 0}, {54, 54, 56}},
      {{m, m, m, m}, {0, 0, 0}, {255, 255, 255}}, {{0, m, m, m}, {0, 0, 0}, {0, 172, 239}},
  };
  // Each corner also starts the row: the converter remembers the last colour.
  for (bool inverted : {false, true})
    for (size_t first = 0; first < std::size(cases); ++first) {
      std::vector<int> values, expected;
      for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[(first + i) % std::size(cases)];
        values.insert(values.end(), c.Ink.begin(), c.Ink.end());
        const std::vector<int>& rgb = inverted ? c.InvertedRGB : c.RGB;
        expected.insert(expected.end(), rgb.begin(), rgb.end());
      }
      TImageRepository files;
      files.AddImage(1,
                     "/Width 6 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent " +
                         std::to_string(bits) + (inverted ? " /Decode [1 0 1 0 1 0 1 0]" : ""),
                     PackSamples(values, bits, 24));
      EXPECT_EQ(ChainPixels(files.Image(1).get(), {6, 1}), expected)
          << "inverted " << inverted << ", first " << first;
    }
}

// Indexed images select their table entry, also after a Decode that reverses the indexes.
TEST_P(ImagePipelineTable, IndexedSamplesSelectTheirEntry) {
  const int bits = GetParam();
  if (bits > 8) GTEST_SKIP() << "indexed images have at most 8 bits";
  const int largest = (1 << bits) - 1;
  std::string table;
  for (int i = 0; i <= largest; ++i) {
    table += char(i);
    table += char(255 - i);
    table += char((i * 7) & 0xFF);
  }
  std::string hex;
  for (unsigned char c : table) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", c);
    hex += digits;
  }
  for (bool reversed : {false, true}) {
    TImageRepository files;
    files.AddImage(1,
                   "/Width 4 /Height 1 /BitsPerComponent " + std::to_string(bits) +
                       " /ColorSpace [/Indexed /DeviceRGB " + std::to_string(largest) + " <" + hex +
                       ">]" + (reversed ? " /Decode [" + std::to_string(largest) + " 0]" : ""),
                   PackSamples(Samples(bits), bits, 4));
    std::vector<int> expected;
    for (int sample : Samples(bits)) {
      int index = reversed ? largest - sample : sample;
      expected.insert(expected.end(), {index, 255 - index, (index * 7) & 0xFF});
    }
    EXPECT_EQ(ChainPixels(files.Image(1).get(), {4, 1}), expected) << "reversed " << reversed;
  }
}

INSTANTIATE_TEST_SUITE_P(BitDepths, ImagePipelineTable, testing::Values(1, 2, 4, 8, 16));

// Truncated and empty sample data read as all bits set; nothing is read past the data.
TEST(ImagePipeline, MissingSamplesReadAsLargest) {
  TImageRepository files;
  files.AddImage(1, "/Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x10\x20");
  EXPECT_EQ(ChainPixels(files.Image(1).get(), {3, 2}),
            (std::vector<int>{16, 16, 16, 32, 32, 32, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                              255, 255, 255}));
  files.AddImage(2, "/Width 10 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray", "");
  EXPECT_EQ(ChainPixels(files.Image(2).get(), {10, 1}), std::vector<int>(30, 255));
}

// A 1-bit row of width 10 takes two bytes: the second row starts on a byte boundary.
TEST(ImagePipeline, NonByteAlignedRowsStartOnAByte) {
  TImageRepository files;
  files.AddImage(1, "/Width 10 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray",
                 std::string("\xA0\x40\x00\xC0", 4));
  std::vector<int> pixels = ChainPixels(files.Image(1).get(), {10, 2});
  std::vector<int> gray;
  for (size_t i = 0; i < pixels.size(); i += 3) gray.push_back(pixels[i]);
  EXPECT_EQ(gray, (std::vector<int>{255, 0, 255, 0, 0, 0, 0, 0, 0,   255,  //
                                    0,   0, 0,   0, 0, 0, 0, 0, 255, 255}));
}

}  // namespace

namespace {

// The colour spaces beyond the device ones convert rows through their own
// conversion: Lab (its Decode step maps bytes into the ranges), ICC through
// its alternate, Separation through its tint transform, CalGray.
TEST(ImagePipeline, OtherColourSpacesConvertRows) {
  struct TCase {
    const char* Name;
    std::string Entries;
    std::string Data;
    std::vector<int> Expected;
  };
  const TCase cases[] = {
      {"Lab",
       "/ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]",
       std::string("\xFF\x80\x80\x00\x80\x80", 6),
       {255, 255, 255, 0, 0, 0}},
      {"Lab with L reversed",
       "/ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] "
       "/Decode [100 0 -128 127 -128 127]",
       std::string("\xFF\x80\x80\x00\x80\x80", 6),
       {0, 0, 0, 255, 255, 255}},
      {"ICC through its alternate",
       "/ColorSpace [/ICCBased 7 0 R]",
       std::string("\x10\x20\x30\xF0\xE0\xD0", 6),
       {16, 32, 48, 240, 224, 208}},
      {"Separation",
       "/ColorSpace [/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] "
       "/C1 [0] /N 1 >>]",
       std::string("\x00\xFF", 2),
       {255, 255, 255, 0, 0, 0}},
      {"CalGray",
       "/ColorSpace [/CalGray << /WhitePoint [0.9505 1 1.089] >>]",
       std::string("\x00\xFF", 2),
       {0, 0, 0, 255, 255, 255}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TImageRepository files;
    files.Add(7, "<< /N 3 /Alternate /DeviceRGB /Length 0 >>\nstream\n\nendstream");
    files.AddImage(1, "/Width 2 /Height 1 /BitsPerComponent 8 " + c.Entries, c.Data);
    std::vector<int> pixels = ChainPixels(files.Image(1).get(), {2, 1});
    ASSERT_EQ(pixels.size(), c.Expected.size());
    for (size_t i = 0; i < pixels.size(); ++i) EXPECT_NEAR(pixels[i], c.Expected[i], 2) << i;
  }
}

}  // namespace
