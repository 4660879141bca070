/*
 * Supplies the default behaviour that concrete colour spaces override: components pass through
 * unchanged and any array length is accepted. Reading finds the array stored under the space's
 * name and hands it to ReadFromArray; writing creates an array and lets WriteToArray fill it.
 */
#include "pdf/document/color_space.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/writer_dictionary.h"
#include "pdf/document/writer_helper.h"

void TdxPDFCustomColorSpace::SetComponentCount(uint32_t value) {
  if (value == FComponentCount) return;
  FComponentCount = value;
  // Runs after the new count is stored, so an override sees the new value; if it throws, that
  // value stays.
  CheckComponentCount();
}

bool TdxPDFCustomColorSpace::IsValidArrayLength(int) const {
  return true;
}

void TdxPDFCustomColorSpace::ReadFromArray(TdxPDFArray*) {}

void TdxPDFCustomColorSpace::WriteToArray(TdxPDFWriterHelper&, TdxPDFWriterArray& array) {
  array.AddName(FIsInlineWriting ? GetShortTypeName() : GetTypeName());
}

TdxPDFColor TdxPDFCustomColorSpace::AlternateTransform(const TdxPDFColor& color) const {
  return Transform(color);
}

std::vector<TdxDoubleRange> TdxPDFCustomColorSpace::CreateDefaultDecodeArray(int) const {
  // Three components give three (0, 1) ranges; the bit depth plays no part here.
  return std::vector<TdxDoubleRange>(ComponentCount(), TdxDoubleRange{0, 1});
}

std::vector<double> TdxPDFCustomColorSpace::Transform(const std::vector<double>& components) const {
  return components;
}

TdxPDFColor TdxPDFCustomColorSpace::Transform(const TdxPDFColor& color) const {
  // Calls the virtual overload, so a kind that overrides only the component version also changes
  // this one and AlternateTransform.
  return TdxPDFColor::Create(color.FPattern, Transform(color.FComponents));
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
  // The name must be set before reading. Without it, or with a rejected length, ReadFromArray is
  // skipped without an error.
  if (!FName.empty() && dictionary->TryGetArray(FName, array) && array &&
      IsValidArrayLength(array->Count()))
    ReadFromArray(array);
}
