#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

class TdxPDFArray;
class TdxPDFWriterArray;

// Base of every colour space kind. A colour space converts the components of
// a colour into device components and writes itself as a colour space array
// (or, for the kinds without parameters, as the bare family name).
class TdxPDFCustomColorSpace : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  // The family name under which the kind is registered.
  std::string GetTypeName() const override { return {}; }
  // The inline-image abbreviation; the family name for kinds without one.
  virtual std::string GetShortTypeName() const { return GetTypeName(); }

  virtual uint32_t ComponentCount() const { return FComponentCount; }
  // Stores a changed count, then checks it.
  void SetComponentCount(uint32_t value);
  virtual bool IsValidArrayLength(int length) const;
  virtual void CheckComponentCount() {}
  // Reads the colour space array (element 0 is the family name).
  virtual void ReadFromArray(TdxPDFArray* array);
  // Appends the family name (the short one while written inline).
  virtual void WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array);
  virtual TdxPDFColor AlternateTransform(const TdxPDFColor& color) const;
  // One (0, 1) range per component.
  virtual std::vector<TdxDoubleRange> CreateDefaultDecodeArray(int bitsPerComponent) const;
  // The components converted to device components; unchanged here.
  virtual std::vector<double> Transform(const std::vector<double>& components) const;
  // A new colour with the transformed components and the colour's pattern.
  TdxPDFColor Transform(const TdxPDFColor& color) const;

  // Many pixels at once, for image rows and shadings: pixelCount pixels of
  // ComponentCount() values each (decoded, interleaved) become red, green,
  // blue bytes, three per pixel. Safe from several threads at once. Here:
  // each pixel through Transform and the device conversion; the kinds give
  // faster ways.
  virtual void TransformRowToRGB(const float* components, size_t pixelCount, uint8_t* rgb) const;
  // One pixel the same way: the displayed red, green and blue bytes.
  void TransformToRGB(const double* components, uint8_t* rgb) const;
  // True for a space that paints nothing (a Separation or DeviceN whose
  // colorants are all /None): fills, strokes and images in it mark no pixel.
  virtual bool MarksNothing() const { return false; }
  // An indexed space's colour table (its base space is the alternate colour
  // space), 256 entries long with the entries past hival repeating the last
  // one, so that an index beyond hival is clamped; false for the other kinds.
  virtual bool GetLookupTable(TBytes& table, int& maxIndex) const;

  TdxPDFCustomColorSpace* AlternateColorSpace() const { return FAlternateColorSpace.get(); }
  void SetAlternateColorSpace(TdxPDFCustomColorSpace* value) { FAlternateColorSpace = value; }
  const std::string& Name() const { return FName; }
  void SetName(std::string value) { FName = std::move(value); }

  void BeginInlineWriting() { FIsInlineWriting = true; }
  void EndInlineWriting() { FIsInlineWriting = false; }
  bool IsInlineWriting() const { return FIsInlineWriting; }

  // An array filled by WriteToArray.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;
  // Colour spaces are arrays: raises.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

  RefPtr<TdxPDFCustomColorSpace> FAlternateColorSpace;
  uint32_t FComponentCount = 0;
  bool FIsInlineWriting = false;
  std::string FName;
};

using TdxPDFCustomColorSpacePtr = RefPtr<TdxPDFCustomColorSpace>;
