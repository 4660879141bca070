#pragma once

#include <string_view>
#include <vector>

#include "pdf/document/resources/color_space.h"
#include "platform/bytes.h"

// [/ICCBased stream]: converted through its alternate space (the stream's
// /Alternate, else DeviceGray, DeviceRGB or DeviceCMYK by /N); the profile
// is kept for writing only.
class TdxPDFICCBasedColorSpace : public TdxPDFCustomColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "ICCBased";
  using TdxPDFCustomColorSpace::TdxPDFCustomColorSpace;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  void ReadFromArray(TdxPDFArray* array) override;
  void WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) override;
  std::vector<double> Transform(const std::vector<double>& components) const override;
  using TdxPDFCustomColorSpace::Transform;
  void TransformRowToRGB(const float* components, size_t pixelCount, uint8_t* rgb) const override;
  std::vector<TdxDoubleRange> CreateDefaultDecodeArray(int bitsPerComponent) const override;
  const std::vector<TdxDoubleRange>& Ranges() const { return FRanges; }
  const TBytes& Data() const { return FData; }

 private:
  TBytes FData;
  std::vector<TdxDoubleRange> FRanges;
};
