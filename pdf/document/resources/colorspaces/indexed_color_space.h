#pragma once

#include <array>
#include <mutex>
#include <string_view>
#include <vector>

#include "pdf/document/resources/color_space.h"
#include "platform/bytes.h"

// [/Indexed base hival lookup]: one component, an index into a table of
// colours of the base space. An index outside 0..hival is clamped into it.
class TdxPDFIndexedColorSpace : public TdxPDFCustomColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "Indexed";
  explicit TdxPDFIndexedColorSpace(TdxPDFObject* parent);
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetShortTypeName() const override { return "I"; }
  void ReadFromArray(TdxPDFArray* array) override;
  void WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) override;
  std::vector<double> Transform(const std::vector<double>& components) const override;
  using TdxPDFCustomColorSpace::Transform;
  // Through a table of the 256 possible entries' colours, made once.
  void TransformRowToRGB(const float* components, size_t pixelCount, uint8_t* rgb) const override;
  // (0, 2^b - 1): image samples are indices.
  std::vector<TdxDoubleRange> CreateDefaultDecodeArray(int bitsPerComponent) const override;
  bool GetLookupTable(TBytes& table, int& maxIndex) const override;
  const TBytes& LookupTable() const { return FLookupTable; }
  int MaxIndex() const { return FMaxIndex; }

 private:
  // The entry of the component: rounded half to even, clamped to 0..hival.
  int IndexOf(double component) const;

  TBytes FLookupTable;
  int FMaxIndex;
  mutable std::once_flag FColorsBuilt;
  mutable std::array<uint8_t, 256 * 3> FColors{};
};
