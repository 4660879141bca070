#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/document/pdf_object.h"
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
