/*
 * Reads an ICC-based space from its stream, settles on an alternate space and hands colours over
 * to it. The component count N drives the reading: it sizes the default ranges, decides whether
 * the given alternate fits and fixes the length of Range. Writing builds a new stream from the
 * stored profile bytes and the values in use.
 */
#include "pdf/document/resources/colorspaces/icc_based_color_space.h"

#include <algorithm>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/device_color_spaces.h"

void TdxPDFICCBasedColorSpace::ReadFromArray(TdxPDFArray* array) {
  if (!array || array->Count() != 2) TdxPDFUtils::Abort();
  TdxPDFDocumentRepository* repository = GetRepository();
  auto* stream =
      PDFCast<TdxPDFStream>(TdxPDFRepositoryObjects::Resolve(repository, array->GetElement(1)));
  if (!stream || !stream->Dictionary()) TdxPDFUtils::Abort();
  TdxPDFDictionary* dictionary = stream->Dictionary();
  FData = stream->UncompressedData();
  auto* n = PDFCast<TdxPDFInteger>(
      TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue("N")));
  if (!n || n->Value() < 1 || n->Value() > TdxPDFDocumentLimits::ColorSpaceMaxComponents)
    TdxPDFUtils::Abort();
  uint32_t count = static_cast<uint32_t>(n->Value());
  SetComponentCount(count);
  // Each component spans 0..1 unless a Range entry replaces it below.
  FRanges.assign(count, TdxDoubleRange{0, 1});
  if (TdxPDFBase* alternate = dictionary->GetValue("Alternate"))
    FAlternateColorSpace =
        TdxPDFRepositoryObjects::CreateColorSpace(repository, alternate, nullptr, this);
  // An alternate of another component count could not take these components.
  if (!FAlternateColorSpace || FAlternateColorSpace->ComponentCount() != count) {
    // Reached without an alternate or with an unfitting one: N of 3 with a DeviceCMYK alternate
    // ends up with DeviceRGB. Any count besides 1 and 4 gets RGB, so for 2 or 5 components the
    // counts still differ, which TransformRowToRGB tests for.
    if (count == 1)
      FAlternateColorSpace = TdxPDFObject::Create<TdxPDFGrayDeviceColorSpace>(this);
    else if (count == 4)
      FAlternateColorSpace = TdxPDFObject::Create<TdxPDFCMYKDeviceColorSpace>(this);
    else
      FAlternateColorSpace = TdxPDFObject::Create<TdxPDFRGBDeviceColorSpace>(this);
  }
  if (auto* range = PDFCast<TdxPDFArray>(
          TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue("Range")))) {
    // A minimum and a maximum for each component, so three components need six numbers.
    if (range->Count() != static_cast<int>(2 * count)) TdxPDFUtils::Abort();
    for (uint32_t i = 0; i < count; ++i) {
      double a = TdxPDFUtils::ConvertToDouble(range->GetElement(static_cast<int>(2 * i)));
      double b = TdxPDFUtils::ConvertToDouble(range->GetElement(static_cast<int>(2 * i + 1)));
      // A reversed pair is put in order: 1 0 becomes 0..1, so Min never exceeds Max for ordinary
      // numbers.
      FRanges[i] = {std::min(a, b), std::max(a, b)};
    }
  }
}

std::vector<double> TdxPDFICCBasedColorSpace::Transform(
    const std::vector<double>& components) const {
  if (!FAlternateColorSpace) return components;
  // FRanges is not applied here; the components are passed on as given.
  return FAlternateColorSpace->AlternateTransform(TdxPDFColor::Create(components)).FComponents;
}

void TdxPDFICCBasedColorSpace::TransformRowToRGB(const float* components, size_t pixelCount,
                                                 uint8_t* rgb) const {
  // The alternate steps through the row by its own component count. With another count it would
  // read pixels at the wrong offsets, so the general path is taken instead.
  if (FAlternateColorSpace && FAlternateColorSpace->ComponentCount() == ComponentCount())
    FAlternateColorSpace->TransformRowToRGB(components, pixelCount, rgb);
  else
    TdxPDFCustomColorSpace::TransformRowToRGB(components, pixelCount, rgb);
}

std::vector<TdxDoubleRange> TdxPDFICCBasedColorSpace::CreateDefaultDecodeArray(int) const {
  // The ranges do not depend on the sample depth, so the parameter is ignored. An Indexed space
  // over this one scales its table bytes to them.
  return FRanges;
}

void TdxPDFICCBasedColorSpace::WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) {
  TdxPDFCustomColorSpace::WriteToArray(helper, array);
  // A fresh dictionary: entries of the source stream other than N, Alternate and Range are not
  // carried over.
  RefPtr<TdxPDFWriterDictionary> dictionary = helper.CreateDictionary();
  dictionary->Add("N", static_cast<int64_t>(ComponentCount()));
  // This is the alternate in use, so a device space chosen as fallback is written even if the
  // source named none.
  if (FAlternateColorSpace)
    dictionary->Add("Alternate", helper.PrepareToWrite(FAlternateColorSpace.get()));
  if (!FRanges.empty()) {
    auto range = MakeRef<TdxPDFArray>();
    for (const TdxDoubleRange& pair : FRanges) range->Add(pair);
    dictionary->Add("Range", range);
  }
  array.AddReference(helper.CreateStream(dictionary.get(), FData));
}
