/*
 * Default behaviour that the colour space kinds inherit and override in parts. Both conversions to
 * RGB bytes end in the virtual Transform on a component vector, so a kind that overrides only that
 * one already gets correct pixels and rows. Reading runs from DoRead to ReadFromArray, writing
 * from CreateWriterObject to WriteToArray.
 */
#include "pdf/document/resources/color_space.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

void TdxPDFCustomColorSpace::SetComponentCount(uint32_t value) {
  if (value == FComponentCount) return;
  FComponentCount = value;
  CheckComponentCount();
}

bool TdxPDFCustomColorSpace::IsValidArrayLength(int) const {
  return true;
}

void TdxPDFCustomColorSpace::ReadFromArray(TdxPDFArray*) {}

void TdxPDFCustomColorSpace::WriteToArray(TdxPDFWriterHelper&, TdxPDFWriterArray& array) {
  // The inline flag stays set until EndInlineWriting, so the two calls must be paired around the
  // writing.
  array.AddName(FIsInlineWriting ? GetShortTypeName() : GetTypeName());
}

TdxPDFColor TdxPDFCustomColorSpace::AlternateTransform(const TdxPDFColor& color) const {
  return Transform(color);
}

std::vector<TdxDoubleRange> TdxPDFCustomColorSpace::CreateDefaultDecodeArray(int) const {
  return std::vector<TdxDoubleRange>(ComponentCount(), TdxDoubleRange{0, 1});
}

std::vector<double> TdxPDFCustomColorSpace::Transform(const std::vector<double>& components) const {
  return components;
}

TdxPDFColor TdxPDFCustomColorSpace::Transform(const TdxPDFColor& color) const {
  return TdxPDFColor::Create(color.FPattern, Transform(color.FComponents));
}

void TdxPDFCustomColorSpace::TransformRowToRGB(const float* components, size_t pixelCount,
                                               uint8_t* rgb) const {
  size_t n = ComponentCount();
  // One buffer serves the whole row; being local, it is not shared between concurrent calls.
  std::vector<double> pixel(n);
  for (size_t i = 0; i < pixelCount; ++i, components += n, rgb += 3) {
    for (size_t j = 0; j < n; ++j) pixel[j] = components[j];
    TransformToRGB(pixel.data(), rgb);
  }
}

bool TdxPDFCustomColorSpace::GetLookupTable(TBytes&, int&) const {
  return false;
}

void TdxPDFCustomColorSpace::TransformToRGB(const double* components, uint8_t* rgb) const {
  // The caller must supply at least ComponentCount() values, as the pointer carries no length.
  std::vector<double> values(components, components + ComponentCount());
  TdxPDFARGBColor color = TdxPDFARGBColor::Create(TdxPDFColor::Create(Transform(values)));
  rgb[0] = dxPDFColorChannelToByte(color.FRed);
  rgb[1] = dxPDFColorChannelToByte(color.FGreen);
  rgb[2] = dxPDFColorChannelToByte(color.FBlue);
}

RefPtr<TdxPDFBase> TdxPDFCustomColorSpace::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterArray> array = helper.CreateArray();
  WriteToArray(helper, *array);
  return array;
}

void TdxPDFCustomColorSpace::Write(TdxPDFWriterHelper&, TdxPDFWriterDictionary&) {
  RaiseWriteNotSupported();
}

void TdxPDFCustomColorSpace::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFObject::DoRead(dictionary);
  TdxPDFArray* array = nullptr;
  // Without a name, or with an array that is absent or of a refused length, ReadFromArray is not
  // called and the members keep their values.
  if (!FName.empty() && dictionary->TryGetArray(FName, array) && array &&
      IsValidArrayLength(array->Count()))
    ReadFromArray(array);
}
