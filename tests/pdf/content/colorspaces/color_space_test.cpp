/*
 * Checks that colour spaces read from PDF syntax convert colours, refuse bad input and are written
 * back in the right shape. Text is parsed against the fixture's repository and then goes one of
 * two ways: Create uses the repository's factory, which may keep a malformed array as a raw space,
 * while Read calls the class's own ReadFromArray and lets its abort through. Streams named by a
 * reference such as 20 0 R are added to the repository before the space is created. Expected CIE
 * colours are computed here, whereas the CMYK ones come from the engine's own conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/colorspaces/cie_based_color_spaces.h"
#include "pdf/document/resources/colorspaces/colorant_color_spaces.h"
#include "pdf/document/resources/colorspaces/icc_based_color_space.h"
#include "pdf/document/resources/colorspaces/indexed_color_space.h"
#include "pdf/document/resources/device_color_spaces.h"
#include "tests/pdf/content/content_test_support.h"

namespace {

// Builds the body of a stream object without its number. /Length counts the data alone, so "{0}"
// gives 3; counting the line breaks around it would make them part of the data.
std::string Stream(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// sRGB of CIE XYZ (D65 white), written out here independently of the engine.
std::vector<double> ExpectedSRGB(double x, double y, double z) {
  // Rows of the matrix from XYZ to linear sRGB. The white 0.9505, 1, 1.089 gives a red of about
  // 1.00001, so the values need clamping even for colours that should fit.
  double linear[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                      0.0557 * x - 0.2040 * y + 1.0570 * z};
  std::vector<double> result;
  for (double v : linear) {
    v = std::min(std::max(v, 0.0), 1.0);
    // A straight line near black and a power curve above it: a linear 0.5 becomes about 0.735.
    v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    result.push_back(std::min(std::max(v, 0.0), 1.0));
  }
  return result;
}

// CIE L*a*b* to XYZ under a white point, the textbook way.
std::vector<double> ExpectedLab(double l, double a, double b, double wx, double wy, double wz) {
  // For 50, 20, -30 this gives fy = 0.569, fx = 0.609 and fz = 0.719.
  double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  auto g = [](double t) {
    // The cube is undone above 6/29, the value fy has at L = 8. Darker colours take the straight
    // line, which meets the cube at that point.
    return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29);
  };
  return ExpectedSRGB(wx * g(fx), wy * g(fy), wz * g(fz));
}

// Numbers the objects written, as a save does.
class TNumberingContext : public TdxPDFWritingContext {
 public:
  // Returns the count after the push, so numbering starts at 1. Nothing is looked up, so an object
  // registered twice would get two numbers. The RefPtr keeps the object alive as long as the
  // context.
  int32_t RegisterObject(TdxPDFObject* object) override {
    FObjects.push_back(RefPtr<TdxPDFObject>(object));
    return static_cast<int32_t>(FObjects.size());
  }
  std::vector<RefPtr<TdxPDFObject>> FObjects;
};

// GoogleTest makes a new fixture object for each test, so what one test adds to the repository
// does not reach another. That is why number 20 can stand for a different stream from test to
// test.
class ColorSpaceTest : public ::testing::Test {
 protected:
  RefPtr<TdxPDFCustomColorSpace> Create(const std::string& text) {
    RefPtr<TdxPDFBase> raw = ContentTest::ParseObject(text, &FRepository);
    return TdxPDFRepositoryObjects::CreateColorSpace(&FRepository, raw.get(), nullptr, nullptr);
  }
  // Reads the array into a new space of the class; aborts pass through.
  template <class T>
  RefPtr<T> Read(const std::string& text) {
    RefPtr<TdxPDFBase> raw = ContentTest::ParseObject(text, &FRepository);
    RefPtr<T> space = TdxPDFObject::Create<T>(FRepository.Parent());
    // Called directly so that an EdxPDFAbortException reaches EXPECT_THROW; through Create the
    // same malformed array can come back as a raw space instead.
    space->ReadFromArray(PDFCast<TdxPDFArray>(raw.get()));
    return space;
  }
  TdxPDFDocumentRepository FRepository;
};

struct TConversion {
  const char* Name;
  std::string Space;
  std::vector<double> Components;
  std::vector<double> Expected;
};

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                const std::string& name, double tolerance = 1e-6) {
  // Leaves just this function when the sizes differ, which keeps the loop within both vectors. The
  // caller still goes on to its next case.
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << name << " component " << i;
}

}  // namespace

TEST_F(ColorSpaceTest, FamiliesConvertTheirComponents) {
  const std::string d65 = "/WhitePoint [0.9505 1 1.089]";
  // Holds the RGB colour that CMYK 0.1, 0.2, 0.3, 0.4 turns into, taken from the engine. The cases
  // that use it or magenta therefore check that a colour reaches that conversion with the right
  // components, not the CMYK arithmetic itself.
  std::vector<double> cmykWhite =
      TdxPDFARGBColor::Convert(TdxPDFARGBColor::CreateFromCMYK(0.1, 0.2, 0.3, 0.4)).FComponents;
  std::vector<double> magenta =
      TdxPDFARGBColor::Convert(TdxPDFARGBColor::CreateFromCMYK(0, 1, 0, 0)).FComponents;
  // Holds X, Y and Z for one component after another: 0.4124, 0.2126, 0.0193 belong to red. The
  // sum for X in the CalRGB case therefore takes every third number: 0.4124, 0.3576, 0.1805.
  const std::string rgbMatrix =
      "/Matrix [0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505]";
  // An index is rounded with ties to even and held between 0 and hival: with hival 1, 0.5 becomes
  // 0, 7 becomes 1 and -3 becomes 0. Over Lab a table byte is stretched across the base's range,
  // so 128 under the default -100 to 100 gives about 0.39. CalGray yields L* / 100 in three equal
  // channels: 0.5 with gamma 2.2 is Y = 0.218, L* = 53.8, result 0.538. CalRGB without a matrix
  // passes 0.5 through as it is, without the sRGB curve.
  const TConversion cases[] = {
      {"DeviceRGB clamps", "/DeviceRGB", {1.2, -0.1, 0.5}, {1, 0, 0.5}},
      {"DeviceGray", "/G", {0.25}, {0.25}},
      {"Indexed entry 1", "[/Indexed /DeviceRGB 1 <FF00000000FF>]", {1}, {0, 0, 1}},
      {"Indexed half rounds to even", "[/Indexed /DeviceRGB 1 <FF00000000FF>]", {0.5}, {1, 0, 0}},
      {"Indexed above hival clamps", "[/Indexed /DeviceRGB 1 <FF00000000FF>]", {7}, {0, 0, 1}},
      {"Indexed negative clamps", "[/Indexed /DeviceRGB 1 <FF00000000FF>]", {-3}, {1, 0, 0}},
      {"Indexed short table padded black", "[/Indexed /DeviceRGB 2 <FF0000>]", {2}, {0, 0, 0}},
      {"Indexed over Lab: table bytes span the base's ranges",
       "[/Indexed [/Lab << " + d65 + " >>] 0 <FF8040>]",
       {0},
       ExpectedLab(100, -100 + 128 / 255.0 * 200, -100 + 64 / 255.0 * 200, 0.9505, 1, 1.089)},
      {"Indexed long table cut", "[/Indexed /DeviceGray 0 <80FFFF>]", {0}, {128 / 255.0}},
      {"ICCBased without Alternate, N 4", "[/ICCBased 20 0 R]", {0.1, 0.2, 0.3, 0.4}, cmykWhite},
      {"ICCBased with Alternate", "[/ICCBased 21 0 R]", {0.5}, {0.5, 0.5, 0.5}},
      {"Separation",
       "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
       "/C1 [0 1 0 0] /N 1 >>]",
       {1},
       magenta},
      {"DeviceN calculator",
       "[/DeviceN [/A /B] /DeviceRGB " +
           Stream("/FunctionType 4 /Domain [0 1 0 1] "
                  "/Range [0 1 0 1 0 1]",
                  "{0}") +
           "]",
       {0.25, 0.5},
       {0.25, 0.5, 0}},
      {"Pattern underlying space", "[/Pattern /DeviceGray]", {2}, {1}},
      {"CalGray white", "[/CalGray << " + d65 + " >>]", {1}, {1, 1, 1}},
      {"CalGray black", "[/CalGray << " + d65 + " >>]", {0}, {0, 0, 0}},
      {"CalGray gamma",
       "[/CalGray << " + d65 + " /Gamma 2.2 >>]",
       {0.5},
       std::vector<double>(3, (116 * std::cbrt(std::pow(0.5, 2.2)) - 16) / 100)},
      {"CalRGB matrix",
       "[/CalRGB << " + d65 + " /Gamma [2.2 2.2 2.2] " + rgbMatrix + " >>]",
       {0.2, 0.5, 0.8},
       ExpectedSRGB(
           0.4124 * std::pow(0.2, 2.2) + 0.3576 * std::pow(0.5, 2.2) + 0.1805 * std::pow(0.8, 2.2),
           0.2126 * std::pow(0.2, 2.2) + 0.7152 * std::pow(0.5, 2.2) + 0.0722 * std::pow(0.8, 2.2),
           0.0193 * std::pow(0.2, 2.2) + 0.1192 * std::pow(0.5, 2.2) +
               0.9505 * std::pow(0.8, 2.2))},
      {"CalRGB without matrix is sRGB", "[/CalRGB << " + d65 + " >>]", {1, 1, 1}, {1, 1, 1}},
      {"CalRGB without matrix keeps a mid gray",
       "[/CalRGB << " + d65 + " >>]",
       {0.5, 0.5, 0.5},
       {0.5, 0.5, 0.5}},
      {"Lab white", "[/Lab << " + d65 + " >>]", {100, 0, 0}, {1, 1, 1}},
      {"Lab colour",
       "[/Lab << " + d65 + " /Range [-128 127 -128 127] >>]",
       {50, 20, -30},
       ExpectedLab(50, 20, -30, 0.9505, 1, 1.089)},
      {"Lab a beyond its Range is clipped",
       "[/Lab << " + d65 + " /Range [-10 10 -128 127] >>]",
       {60, 40, 0},
       ExpectedLab(60, 10, 0, 0.9505, 1, 1.089)},
  };
  // Without an Alternate, the four components select CMYK. Object 21 names DeviceGray, and its
  // result has three equal channels where the plain gray space returns one.
  ContentTest::AddObject(FRepository, 20, Stream("/N 4 /Range [0 1 0 1 0 1 0 1]", "profile"));
  ContentTest::AddObject(FRepository, 21, Stream("/N 1 /Alternate /DeviceGray", "profile"));
  for (const TConversion& test : cases) {
    RefPtr<TdxPDFCustomColorSpace> space = Create(test.Space);
    ASSERT_NE(space, nullptr) << test.Name;
    // The tolerance is about half a step of an 8-bit channel, as 1 / 255 is 0.0039.
    ExpectNear(space->Transform(test.Components), test.Expected, test.Name, 2e-3);
  }
}

// Holds the row conversion to the single-pixel one, so that a faster path for rows cannot drift
// away from what one pixel gives.
TEST_F(ColorSpaceTest, RowsConvertLikeSinglePixels) {
  ContentTest::AddObject(FRepository, 20, Stream("/N 4", "profile"));
  const std::string spaces[] = {
      "/DeviceGray",
      "/DeviceRGB",
      "/DeviceCMYK",
      "[/Indexed /DeviceRGB 2 <FF000000FF000000FF>]",
      "[/ICCBased 20 0 R]",
      "[/Separation /S /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0.5 1] /N 1 "
      ">>]",
      "[/DeviceN [/A /B] /DeviceCMYK " +
          Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{0 0}") + "]",
      "[/Lab << /WhitePoint [0.9642 1 0.8249] >>]",
      "[/CalGray << /WhitePoint [0.9505 1 1.089] >>]"};
  for (const std::string& text : spaces) {
    RefPtr<TdxPDFCustomColorSpace> space = Create(text);
    ASSERT_NE(space, nullptr) << text;
    size_t n = space->ComponentCount();
    std::vector<float> row;
    const size_t pixels = 7;
    for (size_t i = 0; i < pixels * n; ++i) {
      // This is the upper bound of the component, not the width of its range, which is scale -
      // low. Lab without a Range, for example, runs from 0 to 100 and then twice from -100 to 100.
      double scale = space->CreateDefaultDecodeArray(8)[i % n].Max;
      double low = space->CreateDefaultDecodeArray(8)[i % n].Min;
      // Spreads the samples over 0 to 1 as 0, 53/255, 106/255 and so on. 53 is odd, so no value
      // comes back within 256 steps, more than a row here has.
      double t = ((i * 53) % 256) / 255.0;
      // An index must be whole, so t is rounded to 0, 1 or 2, the three table entries: 106/255
      // gives 1. Dividing by scale cancels the multiplication by the range that follows.
      if (dynamic_cast<TdxPDFIndexedColorSpace*>(space.get())) t = std::round(t * 2) / scale;
      row.push_back(static_cast<float>(low + t * (scale - low)));
    }
    row[n] = row[0];  // a repeated pixel
    std::vector<uint8_t> rgb(pixels * 3);
    space->TransformRowToRGB(row.data(), pixels, rgb.data());
    for (size_t i = 0; i < pixels; ++i) {
      std::vector<double> pixel(row.begin() + i * n, row.begin() + (i + 1) * n);
      uint8_t single[3];
      space->TransformToRGB(pixel.data(), single);
      // One level of difference is let through for rounding between the two paths.
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(rgb[i * 3 + c], single[c], 1) << text << " pixel " << i << " channel " << c;
    }
  }
}

TEST_F(ColorSpaceTest, ReadingAbortsOnMalformedArrays) {
  // The function returns two values, the length of /C0 and /C1, where DeviceCMYK takes four.
  EXPECT_THROW(Read<TdxPDFSeparationColorSpace>(
                   "[/Separation /S /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 "
                   "[1 1] /N 1 >>]"),
               EdxPDFAbortException);
  // The colorant is a number where a name belongs.
  EXPECT_THROW(Read<TdxPDFSeparationColorSpace>(
                   "[/Separation 5 /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]"),
               EdxPDFAbortException);
  // The counts agree, one function output for one index, so it is the Indexed base itself that is
  // refused.
  EXPECT_THROW(Read<TdxPDFDeviceNColorSpace>(
                   "[/DeviceN [/A] [/Indexed /DeviceRGB 0 <000000>] << /FunctionType 2 /Domain "
                   "[0 1] /N 1 >>]"),
               EdxPDFAbortException);
  EXPECT_THROW(Read<TdxPDFDeviceNColorSpace>(
                   "[/DeviceN [/A 5] /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]"),
               EdxPDFAbortException);
  EXPECT_THROW(Read<TdxPDFICCBasedColorSpace>("[/ICCBased]"), EdxPDFAbortException);
  // The profile has to be a stream; a plain dictionary is refused even with /N in it.
  EXPECT_THROW(Read<TdxPDFICCBasedColorSpace>("[/ICCBased << /N 3 >>]"), EdxPDFAbortException);
  // Three components need six range numbers, a minimum and a maximum for each, and two are given.
  ContentTest::AddObject(FRepository, 22, Stream("/N 3 /Range [0 1]", "p"));
  EXPECT_THROW(Read<TdxPDFICCBasedColorSpace>("[/ICCBased 22 0 R]"), EdxPDFAbortException);
  // The white point has no default to fall back on.
  EXPECT_THROW(Read<TdxPDFCalGrayColorSpace>("[/CalGray << >>]"), EdxPDFAbortException);
  // The middle number, Y, has to be 1.
  EXPECT_THROW(Read<TdxPDFCalGrayColorSpace>("[/CalGray << /WhitePoint [1 2 1] >>]"),
               EdxPDFAbortException);
  // The white point is good here, so the abort comes from the first range, whose minimum 10 lies
  // above its maximum -10.
  EXPECT_THROW(
      Read<TdxPDFLabColorSpace>("[/Lab << /WhitePoint [0.95 1 1.09] /Range [10 -10 0 1] >>]"),
      EdxPDFAbortException);
  // The repository keeps a malformed array of a known family as it was read.
  RefPtr<TdxPDFCustomColorSpace> kept = Create(
      "[/Separation /S /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >>]");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetTypeName(), "Separation");
  // The type name still reads Separation, so the cast is what tells the raw copy from a working
  // space.
  EXPECT_NE(dynamic_cast<TdxPDFRawColorSpace*>(kept.get()), nullptr);
}

TEST_F(ColorSpaceTest, ReadValuesAndDefaultDecodeArrays) {
  RefPtr<TdxPDFIndexedColorSpace> indexed =
      Read<TdxPDFIndexedColorSpace>("[/Indexed /DeviceRGB 300 <FF>]");
  // hival is cut from 300 to 255, so the table holds 256 entries of 3 bytes, 768 in all, although
  // one byte was given; the rest is padding.
  EXPECT_EQ(indexed->MaxIndex(), 255);
  EXPECT_EQ(indexed->LookupTable().size(), 768u);
  // Samples of an Indexed space decode to table indexes and not to 0 to 1, so the upper bound
  // follows the bit depth: 2^4 - 1 = 15.
  EXPECT_EQ(indexed->CreateDefaultDecodeArray(4), (std::vector<TdxDoubleRange>{{0, 15}}));
  // The second pair of this Range is reversed. That does not abort the reading, and the decode
  // array still has 0 to 1 four times.
  ContentTest::AddObject(FRepository, 20, Stream("/N 4 /Range [0 1 1 0 0 1 0 1]", "profile"));
  RefPtr<TdxPDFCustomColorSpace> icc = Create("[/ICCBased 20 0 R]");
  EXPECT_EQ(icc->ComponentCount(), 4u);
  EXPECT_EQ(icc->CreateDefaultDecodeArray(8), std::vector<TdxDoubleRange>(4, TdxDoubleRange{0, 1}));
  RefPtr<TdxPDFCustomColorSpace> lab =
      Create("[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -50 50] >>]");
  EXPECT_EQ(lab->CreateDefaultDecodeArray(8),
            (std::vector<TdxDoubleRange>{{0, 100}, {-128, 127}, {-50, 50}}));
  // /None still takes up a component, so the function receives three inputs and pops two to leave
  // one gray value. A and B do mark, so the space as a whole does not report that it marks
  // nothing.
  RefPtr<TdxPDFCustomColorSpace> deviceN =
      Create("[/DeviceN [/A /None /B] /DeviceGray " +
             Stream("/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1]", "{pop pop}") + "]");
  ASSERT_NE(dynamic_cast<TdxPDFDeviceNColorSpace*>(deviceN.get()), nullptr);
  EXPECT_EQ(deviceN->ComponentCount(), 3u);
  EXPECT_EQ(deviceN->CreateDefaultDecodeArray(8), std::vector<TdxDoubleRange>(3, {0, 1}));
  EXPECT_FALSE(deviceN->MarksNothing());
  RefPtr<TdxPDFCustomColorSpace> none =
      Create("[/Separation /None /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]");
  EXPECT_TRUE(none->MarksNothing());
}

TEST_F(ColorSpaceTest, RegistryKnowsFamiliesAndShortNames) {
  const std::pair<const char*, const char*> names[] = {{"CalGray", "CalGray"},
                                                       {"CalRGB", "CalRGB"},
                                                       {"DeviceCMYK", "DeviceCMYK"},
                                                       {"CMYK", "DeviceCMYK"},
                                                       {"DeviceN", "DeviceN"},
                                                       {"DeviceGray", "DeviceGray"},
                                                       {"G", "DeviceGray"},
                                                       {"ICCBased", "ICCBased"},
                                                       {"Indexed", "Indexed"},
                                                       {"I", "Indexed"},
                                                       {"Lab", "Lab"},
                                                       {"NChannel", "NChannel"},
                                                       {"Pattern", "Pattern"},
                                                       {"DeviceRGB", "DeviceRGB"},
                                                       {"RGB", "DeviceRGB"},
                                                       {"Separation", "Separation"},
                                                       {"Identity", "Identity"},
                                                       {"Default", "Default"}};
  for (const auto& [name, family] : names) {
    const TdxPDFObjectClass* cls = GetPDFObjectClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(cls->Create(nullptr)->GetTypeName(), family) << name;
  }
}

TEST_F(ColorSpaceTest, SpacesAreWrittenBackAsTheyWereRead) {
  ContentTest::AddObject(FRepository, 20, Stream("/N 1 /Alternate /DeviceGray", "profile"));
  // The expected words give the kind of each array element: ref for an object written on its own,
  // bytes for a string, and the text itself for names and integers. The Separation function goes
  // out as a ref although it was read inline, while the Lab and CalRGB dictionaries stay inside
  // the array.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"[/Indexed /DeviceRGB 1 <FF00000000FF>]", {"Indexed", "DeviceRGB", "1", "bytes"}},
      {"[/ICCBased 20 0 R]", {"ICCBased", "ref"}},
      {"[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]",
       {"Separation", "Spot", "DeviceGray", "ref"}},
      {"[/DeviceN [/A /B] /DeviceGray " +
           Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{pop}") +
           " << /Subtype /NChannel /Colorants << /A [/Separation /A /DeviceGray << /FunctionType 2 "
           "/Domain [0 1] /N 1 >>] >> >>]",
       {"DeviceN", "array", "DeviceGray", "ref", "ref"}},
      {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", {"Lab", "dict"}},
      {"[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2 2 2] >>]", {"CalRGB", "dict"}},
  };
  for (const auto& [text, expected] : cases) {
    RefPtr<TdxPDFCustomColorSpace> space = Create(text);
    ASSERT_NE(space, nullptr) << text;
    // A new context for each case restarts the numbering. It is declared before the helper that
    // points to it, and so outlives it.
    TNumberingContext context;
    TdxPDFWriterHelper helper(&context, nullptr);
    RefPtr<TdxPDFBase> written = space->CreateWriterObject(helper);
    auto* array = PDFCast<TdxPDFArray>(written.get());
    ASSERT_NE(array, nullptr) << text;
    // Stops on a different count, since the loop uses the array's index on the expected list.
    ASSERT_EQ(array->Count(), static_cast<int>(expected.size())) << text;
    for (int i = 0; i < array->Count(); ++i) {
      TdxPDFBase* element = array->GetElement(i);
      // Types without a word of their own are converted to text, which suits names. Integers go
      // through the same branch and are then replaced by their digits.
      std::string kind = element->ObjectType() == otIndirectReference ? "ref"
                         : element->ObjectType() == otArray           ? "array"
                         : element->ObjectType() == otDictionary      ? "dict"
                         : element->ObjectType() == otString          ? "bytes"
                                                             : TdxPDFUtils::ConvertToStr(element);
      if (element->ObjectType() == otInteger)
        kind = std::to_string(TdxPDFUtils::ConvertToInt(element));
      EXPECT_EQ(kind, expected[i]) << text << " element " << i;
    }
  }
  // The array starts with /DeviceN; it is /Subtype /NChannel in the fifth element that selects the
  // NChannel class.
  RefPtr<TdxPDFCustomColorSpace> process = Create(
      "[/DeviceN [/A] /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >> << /Subtype /NChannel "
      "/Process << /ColorSpace /DeviceGray /Components [/Gray] >> >>]");
  auto* nchannel = dynamic_cast<TdxPDFNChannelColorSpace*>(process.get());
  ASSERT_NE(nchannel, nullptr);
  // The list comes from /Components under /Process, hence Gray and not the colorant name A.
  EXPECT_EQ(nchannel->Components(), std::vector<std::string>{"Gray"});
}
