/*
 * Declares three CIE-based colour spaces and the small value types that hold their parameters. The
 * shared base class takes over reading and writing the array and keeps the white and black points.
 * Each kind then overrides ReadParameters and WriteParameters for its own entries, and Transform
 * for its own conversion. The value types compare exactly, without a tolerance, when they report
 * an empty or default state.
 */
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "pdf/document/resources/color_space.h"

class TdxPDFArray;

// A CIE X, Y, Z triple (white and black points).
struct TdxPDFCIEColor {
  double X = 0;
  double Y = 0;
  double Z = 0;
  // Exactly three numbers, each raised to at least 0; all 0 otherwise.
  static TdxPDFCIEColor Create(const std::vector<double>& values);
  // Create also returns all zeros for a list of the wrong length, so a malformed triple and an
  // explicit 0 0 0 look the same here.
  bool IsEmpty() const { return X == 0 && Y == 0 && Z == 0; }
};

// One value per channel. Used as an exponent, 1 leaves a component as it is, which is why 1 is the
// default.
struct TdxPDFGamma {
  double FRed = 1;
  double FGreen = 1;
  double FBlue = 1;
  static TdxPDFGamma Create(const std::vector<double>& values);
  bool IsDefault() const { return FRed == 1 && FGreen == 1 && FBlue == 1; }
};

// Nine numbers in array order; the identity by default.
struct TdxPDFColorSpaceMatrix {
  std::array<double, 9> FValues{1, 0, 0, 0, 1, 0, 0, 0, 1};
  static TdxPDFColorSpaceMatrix Create(const std::vector<double>& values);
  // Compares with a freshly built default, so the identity is spelled out only in the initializer
  // of FValues. The comparison is exact: 1.0000001 on the diagonal is not the identity.
  bool IsIdentity() const { return FValues == TdxPDFColorSpaceMatrix().FValues; }
};

// The CIE-based families: [/CalGray dict], [/CalRGB dict], [/Lab dict]. They
// convert to sRGB themselves (ICC profiles are not used).
class TdxPDFCIEBasedColorSpace : public TdxPDFCustomColorSpace {
 public:
  using TdxPDFCustomColorSpace::TdxPDFCustomColorSpace;
  void ReadFromArray(TdxPDFArray* array) override;
  void WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) override;
  const TdxPDFCIEColor& WhitePoint() const { return FWhitePoint; }
  const TdxPDFCIEColor& BlackPoint() const { return FBlackPoint; }

 protected:
  // The parameter dictionary: white and black points, then the kind's entries.
  virtual void ReadParameters(TdxPDFDictionary* dictionary);
  virtual void WriteParameters(TdxPDFWriterDictionary& dictionary) const;
  std::vector<double> ReadNumbers(TdxPDFDictionary* dictionary, std::string_view key) const;

  // Both points start as 0 0 0, so IsEmpty holds for them until they are set.
  TdxPDFCIEColor FBlackPoint;
  TdxPDFCIEColor FWhitePoint;
};

// Deriving from the CIE base also makes a space acceptable as the alternate of a DeviceN space,
// whose CheckAlternate tests for that base with dynamic_cast.
class TdxPDFCalGrayColorSpace : public TdxPDFCIEBasedColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "CalGray";
  explicit TdxPDFCalGrayColorSpace(TdxPDFObject* parent);
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // This override would hide any other Transform overloads of the base; the using-declaration
  // below keeps them callable.
  std::vector<double> Transform(const std::vector<double>& components) const override;
  using TdxPDFCustomColorSpace::Transform;
  double Gamma() const { return FGammaValue; }

 protected:
  void ReadParameters(TdxPDFDictionary* dictionary) override;
  void WriteParameters(TdxPDFWriterDictionary& dictionary) const override;

 private:
  double FGammaValue = 1;
};

class TdxPDFCalRGBColorSpace : public TdxPDFCIEBasedColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "CalRGB";
  explicit TdxPDFCalRGBColorSpace(TdxPDFObject* parent);
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::vector<double> Transform(const std::vector<double>& components) const override;
  using TdxPDFCustomColorSpace::Transform;
  const TdxPDFGamma& Gamma() const { return FGamma; }
  const TdxPDFColorSpaceMatrix& Matrix() const { return FMatrix; }

 protected:
  void ReadParameters(TdxPDFDictionary* dictionary) override;
  void WriteParameters(TdxPDFWriterDictionary& dictionary) const override;

 private:
  TdxPDFGamma FGamma;
  TdxPDFColorSpaceMatrix FMatrix;
};

// L* a* b*; a* and b* are used as given, within their Range.
class TdxPDFLabColorSpace : public TdxPDFCIEBasedColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "Lab";
  explicit TdxPDFLabColorSpace(TdxPDFObject* parent);
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::vector<double> Transform(const std::vector<double>& components) const override;
  using TdxPDFCustomColorSpace::Transform;
  // Lab components do not run over 0..1, so a caller that scales bytes needs these ranges. An
  // Indexed space with a Lab base spreads its table bytes over them: with a* in -100..100, byte 0
  // becomes -100 and byte 255 becomes 100.
  std::vector<TdxDoubleRange> CreateDefaultDecodeArray(int bitsPerComponent) const override;
  const TdxDoubleRange& RangeA() const { return FRangeA; }
  const TdxDoubleRange& RangeB() const { return FRangeB; }

 protected:
  void ReadParameters(TdxPDFDictionary* dictionary) override;
  void WriteParameters(TdxPDFWriterDictionary& dictionary) const override;

 private:
  TdxDoubleRange FRangeA{-100, 100};
  TdxDoubleRange FRangeB{-100, 100};
};
