/*
 * Builds colours from arrays, system colours, CIE values or plain numbers and turns them into red,
 * green and blue. A colour stores bare components, and their count alone later decides whether
 * they are read as gray, RGB or CMYK. The overloads taking separate doubles apply the sRGB
 * transfer curve on creation, while those taking a vector, an array or a TColor do not. ToColor
 * goes through TdxPDFARGBColor and then rounds each channel to a byte.
 */
#include "pdf/base/geometry/pdf_color.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_value.h"

namespace {

// Red, green, blue at each corner of the CMYK cube, indexed by the bits C M Y K (C highest).
constexpr double CMYKCorners[16][3] = {
    {1, 1, 1},                 // 0 0 0 0
    {0.1373, 0.1216, 0.1255},  // 0 0 0 1
    {1, 0.949, 0},             // 0 0 1 0
    {0.1098, 0.102, 0},        // 0 0 1 1
    {0.9255, 0, 0.549},        // 0 1 0 0
    {0.1412, 0, 0},            // 0 1 0 1
    {0.9294, 0.1098, 0.1412},  // 0 1 1 0
    {0.1333, 0, 0},            // 0 1 1 1
    {0, 0.6784, 0.9373},       // 1 0 0 0
    {0, 0.0588, 0.1412},       // 1 0 0 1
    {0, 0.651, 0.3137},        // 1 0 1 0
    {0, 0.0745, 0},            // 1 0 1 1
    {0.1804, 0.1922, 0.5725},  // 1 1 0 0
    {0, 0, 0.0078},            // 1 1 0 1
    {0.2118, 0.2119, 0.2235},  // 1 1 1 0
    {0, 0, 0},                 // 1 1 1 1
};

// Blends the 16 corner colours linearly in each of the four inks. The weight of a corner is the
// product of the ink amounts it contains and the remainders of those it lacks, so the weights add
// up to 1. With black at 0.5 and no other ink, corners 0 and 1 weigh 0.5 each and red is 0.5 * 1 +
// 0.5 * 0.1373 = 0.56865.
std::array<double, 3> InterpolateCMYK(double c, double m, double y, double k) {
  const double values[4] = {c, m, y, k};
  std::array<double, 3> result = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    double weight = 1;
    for (int i = 0; i < 4; ++i) {
      // The shift tests C first, matching the order of values: corner 10 is binary 1010 and has C
      // and Y.
      bool one = corner & (8 >> i);
      weight *= one ? values[i] : 1 - values[i];
    }
    for (int channel = 0; channel < 3; ++channel)
      result[channel] += weight * CMYKCorners[corner][channel];
  }
  return result;
}

}  // namespace

uint8_t dxPDFColorChannelToByte(double value) {
  double scaled = std::nearbyint(value * 255);
  // NaN fails both tests and gives 0 too.
  if (!(scaled > 0)) return 0;
  // The upper bound is tested before the cast, since converting a double too large for uint8_t is
  // undefined. An input of 0.5 scales to 127.5 and gives 128.
  return scaled >= 255 ? 255 : static_cast<uint8_t>(scaled);
}

TdxPDFColor TdxPDFColor::Null() {
  TdxPDFColor result;
  result.FIsNull = true;
  return result;
}

TdxPDFColor TdxPDFColor::Create(const std::vector<double>& components) {
  TdxPDFColor result;
  result.FComponents = components;
  return result;
}

TdxPDFColor TdxPDFColor::Create(TdxPDFCustomPattern* pattern,
                                const std::vector<double>& components) {
  TdxPDFColor result = Create(components);
  result.FPattern = pattern;
  return result;
}

TdxPDFColor TdxPDFColor::Create(const TdxPDFArray* array) {
  TdxPDFColor result;
  // Without an array the colour has no components but is not null, so ToColor gives black and not
  // clNone.
  if (!array) return result;
  result.FComponents.reserve(static_cast<size_t>(array->Count()));
  // A non-number still adds a component, which keeps the count, and with it the reading as gray,
  // RGB or CMYK, equal to that of the array.
  for (const auto& element : array->ElementList()) {
    auto* number = PDFCast<TdxPDFNumericObject>(element.get());
    result.FComponents.push_back(
        ClipColorComponent(number ? number->AsDouble() : dxPDFUndefinedNumber));
  }
  return result;
}

TdxPDFColor TdxPDFColor::Create(TColor color) {
  if (color == clNone) return Null();
  // The explicit vector selects the overload that stores values as given; three plain doubles
  // would select the one that applies the transfer curve.
  return Create(std::vector<double>{GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                                    GetBValue(color) / 255.0});
}

TdxPDFColor TdxPDFColor::Create(const TdxPDFColor& color) {
  return Create(color.FPattern, color.FComponents);
}

TdxPDFColor TdxPDFColor::Create(double c1) {
  // The vector matters here as well: passing the bare double would call this same overload again
  // without end.
  return Create(std::vector<double>{ColorComponentTransferFunction(c1)});
}

TdxPDFColor TdxPDFColor::Create(double c1, double c2, double c3) {
  TdxPDFColor result;
  result.AssignAndTransferComponents({c1, c2, c3});
  return result;
}

// Four separate doubles mean X, Y, Z and the white point, not CMYK; CMYK components have to come
// in a vector. GetComponents has already applied the transfer curve.
TdxPDFColor TdxPDFColor::Create(double x, double y, double z, double whitePointZ) {
  return Create(GetComponents(x, y, z, whitePointZ));
}

// Replaces the components only; the pattern and the null flag keep their values.
void TdxPDFColor::AssignAndTransferComponents(const std::vector<double>& components) {
  FComponents.resize(components.size());
  std::transform(components.begin(), components.end(), FComponents.begin(),
                 ColorComponentTransferFunction);
}

void TdxPDFColor::Assign(const TdxPDFColor& color) {
  FPattern = color.FPattern;
  FComponents = color.FComponents;
}

double TdxPDFColor::ClipColorComponent(double x) {
  // NaN fails both comparisons and comes back as NaN; dxPDFColorChannelToByte later makes it 0.
  return x < 0 ? 0 : x > 1 ? 1 : x;
}

// Clips first so that std::pow never gets a negative base, and again afterwards to catch rounding
// beyond 1. Small values take the linear part, 0.002 giving 0.02584, and the others the power
// part, 0.5 giving about 0.735.
double TdxPDFColor::ColorComponentTransferFunction(double x) {
  x = ClipColorComponent(x);
  x = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
  return ClipColorComponent(x);
}

std::vector<double> TdxPDFColor::GetComponents(double x, double y, double z, double whitePointZ) {
  double r, g, b;
  // A D50 white point has Z near 0.825 and a D65 one near 1.089, so 1 separates the two.
  if (whitePointZ < 1) {
    r = 3.1339 * x - 1.617 * y - 0.4906 * z;
    g = -0.9785 * x + 1.916 * y + 0.0333 * z;
    b = 0.072 * x - 0.229 * y + 1.4057 * z;
  } else {
    r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    b = 0.0557 * x - 0.204 * y + 1.057 * z;
  }
  // Colours outside the sRGB range give channels below 0 or above 1, which the transfer function
  // clips.
  return {ColorComponentTransferFunction(r), ColorComponentTransferFunction(g),
          ColorComponentTransferFunction(b)};
}

TColor TdxPDFColor::ToColor() const {
  // Has to be tested here, because the null TdxPDFARGBColor has channels of 0 and would come out
  // as black.
  if (IsNull()) return clNone;
  TdxPDFARGBColor c = TdxPDFARGBColor::Create(*this);
  return dxRGB(dxPDFColorChannelToByte(c.FRed), dxPDFColorChannelToByte(c.FGreen),
               dxPDFColorChannelToByte(c.FBlue));
}

TdxPDFARGBColor TdxPDFARGBColor::Create(double red, double green, double blue, uint8_t alpha) {
  TdxPDFARGBColor result;
  result.FAlpha = alpha;
  result.FRed = red;
  result.FGreen = green;
  result.FBlue = blue;
  return result;
}

TdxPDFARGBColor TdxPDFARGBColor::Create(const TdxPDFColor& color) {
  if (color.IsNull()) return Null();
  const std::vector<double>& c = color.FComponents;
  // Gray and RGB components are passed on unclipped, whereas the CMYK result is clipped. The
  // pattern plays no part, so a pattern colour without components is black.
  switch (c.size()) {
    case 1:
      return Create(c[0], c[0], c[0], 1);
    case 3:
      return Create(c[0], c[1], c[2], 1);
    case 4: {
      TdxPDFARGBColor result = CreateFromCMYK(c[0], c[1], c[2], c[3]);
      result.FAlpha = 1;
      return result;
    }
    default:
      return Create(0, 0, 0, 1);
  }
}

TdxPDFARGBColor TdxPDFARGBColor::Create(TColor color) {
  // The detour through TdxPDFColor makes clNone a null colour.
  return Create(TdxPDFColor::Create(color));
}

TdxPDFARGBColor TdxPDFARGBColor::CreateFromCMYK(double cyan, double magenta, double yellow,
                                                double black) {
  auto rgb = InterpolateCMYK(cyan, magenta, yellow, black);
  // Inks outside 0..1 extrapolate beyond the cube: cyan 1.2 alone weighs white by -0.2 and cyan by
  // 1.2, so red is -0.2 and is clipped to 0.
  return Create(TdxPDFColor::ClipColorComponent(rgb[0]), TdxPDFColor::ClipColorComponent(rgb[1]),
                TdxPDFColor::ClipColorComponent(rgb[2]), 1);
}

std::array<uint8_t, 3> TdxPDFARGBColor::ConvertToBytes(uint8_t cyan, uint8_t magenta,
                                                       uint8_t yellow, uint8_t black) {
  // Full black is pure black here, whatever the other inks. The corner for black alone would give
  // 35, 31, 32, which is what CreateFromCMYK is based on.
  if (black == 255) return {0, 0, 0};
  auto rgb = InterpolateCMYK(cyan / 255.0, magenta / 255.0, yellow / 255.0, black / 255.0);
  // Inputs within the cube keep every channel within 0..1.
  return {dxPDFColorChannelToByte(rgb[0]), dxPDFColorChannelToByte(rgb[1]),
          dxPDFColorChannelToByte(rgb[2])};
}

TBytes TdxPDFARGBColor::ConvertToRGB(const TBytes& data, TdxPDFPixelFormat pixelFormat) {
  if (pixelFormat == pfGray1bit) return {};
  if (pixelFormat != pfGray8bit) return data;
  TBytes result;
  result.reserve(data.size() * 3);
  for (uint8_t gray : data) result.insert(result.end(), {gray, gray, gray});
  return result;
}

// Drops the alpha and the null flag, so a null colour turns into black.
TdxPDFColor TdxPDFARGBColor::Convert(const TdxPDFARGBColor& color) {
  return TdxPDFColor::Create(std::vector<double>{color.FRed, color.FGreen, color.FBlue});
}

TdxPDFARGBColor TdxPDFARGBColor::Null() {
  TdxPDFARGBColor result;
  result.FIsNull = true;
  return result;
}
