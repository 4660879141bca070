#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "platform/bytes.h"
#include "platform/color.h"

class TdxPDFArray;
class TdxPDFCustomPattern;

// A colour as the components of its colour space (normally 0 to 1), with the
// pattern of a pattern colour. A default-constructed colour has no components
// and is not null; the null colour stands for no colour at all.
struct TdxPDFColor {
  std::vector<double> FComponents;
  // Not held: the resources that own the pattern outlive the colour.
  TdxPDFCustomPattern* FPattern = nullptr;
  bool FIsNull = false;

  static TdxPDFColor Create() { return {}; }
  static TdxPDFColor Null();
  bool IsNull() const { return FIsNull; }

  // The components as given.
  static TdxPDFColor Create(const std::vector<double>& components);
  static TdxPDFColor Create(TdxPDFCustomPattern* pattern, const std::vector<double>& components);
  // One component per element, each clipped to 0..1; a non-number counts as the undefined value.
  static TdxPDFColor Create(const TdxPDFArray* array);
  // Red, green, blue / 255; the null colour for clNone.
  static TdxPDFColor Create(TColor color);
  // A copy of the components and pattern that is never null.
  static TdxPDFColor Create(const TdxPDFColor& color);
  // Each component through the sRGB transfer curve.
  static TdxPDFColor Create(double c1);
  static TdxPDFColor Create(double c1, double c2, double c3);
  // CIE XYZ to sRGB.
  static TdxPDFColor Create(double x, double y, double z, double whitePointZ);

  void AssignAndTransferComponents(const std::vector<double>& components);
  // Pattern and components; the null flag stays.
  void Assign(const TdxPDFColor& color);
  void SetPattern(TdxPDFCustomPattern* pattern) { FPattern = pattern; }

  static double ClipColorComponent(double x);
  static double ColorComponentTransferFunction(double x);
  // CIE XYZ to sRGB with the D50 matrix for a white point Z below 1, else the D65 one.
  static std::vector<double> GetComponents(double x, double y, double z, double whitePointZ);

  // clNone for the null colour, else the red, green and blue of the colour.
  TColor ToColor() const;
};

// A colour as red, green and blue (0 to 1). FAlpha is 1 for colours made from
// PDF colours. A default-constructed one is black and not null.
struct TdxPDFARGBColor {
  uint8_t FAlpha = 0;
  double FBlue = 0;
  double FGreen = 0;
  double FRed = 0;
  bool FIsNull = false;

  static TdxPDFARGBColor Create(double red, double green, double blue, uint8_t alpha);
  // Gray (1 component), RGB (3) or CMYK (4); black for other counts; null stays null.
  static TdxPDFARGBColor Create(const TdxPDFColor& color);
  static TdxPDFARGBColor Create(TColor color);
  // Interpolated over the corners of the CMYK cube, each channel clamped to 0..1.
  static TdxPDFARGBColor CreateFromCMYK(double cyan, double magenta, double yellow, double black);
  // The same on bytes: red, green, blue.
  static std::array<uint8_t, 3> ConvertToBytes(uint8_t cyan, uint8_t magenta, uint8_t yellow,
                                               uint8_t black);
  // Gray bytes tripled to RGB; nothing for 1-bit gray; other formats unchanged.
  static TBytes ConvertToRGB(const TBytes& data, TdxPDFPixelFormat pixelFormat);
  // The three components red, green, blue, without the transfer curve.
  static TdxPDFColor Convert(const TdxPDFARGBColor& color);
  TdxPDFColor ToPDFColor() const { return Convert(*this); }

  static TdxPDFARGBColor Null();
  bool IsNull() const { return FIsNull; }
};

// A colour channel 0..1 as a byte: times 255, rounded half to even, clamped.
uint8_t dxPDFColorChannelToByte(double value);
