#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/resources/color_space.h"

// The device families: their components are device components already.
class TdxPDFCustomDeviceColorSpace : public TdxPDFCustomColorSpace {
 public:
  using TdxPDFCustomColorSpace::TdxPDFCustomColorSpace;
  // Unchanged when all lie in 0..1, else each clamped.
  std::vector<double> Transform(const std::vector<double>& components) const override;
  using TdxPDFCustomColorSpace::Transform;
};

class TdxPDFGrayDeviceColorSpace : public TdxPDFCustomDeviceColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "DeviceGray";
  explicit TdxPDFGrayDeviceColorSpace(TdxPDFObject* parent);
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetShortTypeName() const override { return "G"; }
  TdxPDFColor AlternateTransform(const TdxPDFColor& color) const override;
  void TransformRowToRGB(const float* components, size_t pixelCount, uint8_t* rgb) const override;
};

class TdxPDFRGBDeviceColorSpace : public TdxPDFCustomDeviceColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "DeviceRGB";
  explicit TdxPDFRGBDeviceColorSpace(TdxPDFObject* parent);
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetShortTypeName() const override { return "RGB"; }
  void TransformRowToRGB(const float* components, size_t pixelCount, uint8_t* rgb) const override;
};

class TdxPDFCMYKDeviceColorSpace : public TdxPDFCustomDeviceColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "DeviceCMYK";
  explicit TdxPDFCMYKDeviceColorSpace(TdxPDFObject* parent);
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetShortTypeName() const override { return "CMYK"; }
  TdxPDFColor AlternateTransform(const TdxPDFColor& color) const override;
  void TransformRowToRGB(const float* components, size_t pixelCount, uint8_t* rgb) const override;
};

// Pattern colours: no components of their own; [/Pattern base] gives the
// space of an uncoloured pattern's components as the alternate space.
class TdxPDFPatternColorSpace : public TdxPDFCustomColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "Pattern";
  using TdxPDFCustomColorSpace::TdxPDFCustomColorSpace;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  void ReadFromArray(TdxPDFArray* array) override;
  void WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) override;
  std::vector<double> Transform(const std::vector<double>& components) const override;
  using TdxPDFCustomColorSpace::Transform;
};

// A colour space array whose family's own reading failed (a malformed
// Indexed, Separation, ICCBased, ... array): kept as read, so that saving
// loses nothing, and written back as it is; its components pass unchanged.
// The component count is what the family gives for the array.
class TdxPDFRawColorSpace : public TdxPDFCustomColorSpace {
 public:
  using TdxPDFCustomColorSpace::TdxPDFCustomColorSpace;
  // Whether the family (full or inline name) is one this class stands for.
  static bool IsRawFamily(std::string_view family);

  std::string GetTypeName() const override { return FFamily; }
  void ReadFromArray(TdxPDFArray* array) override;
  void WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) override;
  TdxPDFArray* Array() const { return FArray.get(); }

 private:
  RefPtr<TdxPDFArray> FArray;
  std::string FFamily;
};
