/*
 * Turns colour components into RGB bytes or alternate colours for the device spaces, and reads and
 * writes the pattern and raw colour space arrays. The device constructors set the component count,
 * and the row methods rely on it for the layout of the floats they are given. A pattern space
 * hands its components to the alternate space named in its array, if there is one. A raw space
 * works out a component count when it is read, and keeps the array for writing back.
 */
#include "pdf/document/resources/device_color_spaces.h"

#include <algorithm>
#include <array>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/repository_objects.h"

std::vector<double> TdxPDFCustomDeviceColorSpace::Transform(
    const std::vector<double>& components) const {
  // Works for a vector of any length: the count is not compared with FComponentCount. For example
  // {1.2, 0.5, -0.1} gives {1, 0.5, 0}.
  std::vector<double> result = components;
  for (double& value : result) value = std::clamp(value, 0.0, 1.0);
  return result;
}

TdxPDFGrayDeviceColorSpace::TdxPDFGrayDeviceColorSpace(TdxPDFObject* parent)
    : TdxPDFCustomDeviceColorSpace(parent) {
  FComponentCount = 1;
}

// Goes through an ARGB colour to get the components, and carries the pattern over so that a
// pattern colour keeps it.
TdxPDFColor TdxPDFGrayDeviceColorSpace::AlternateTransform(const TdxPDFColor& color) const {
  return TdxPDFColor::Create(color.FPattern,
                             TdxPDFARGBColor::Convert(TdxPDFARGBColor::Create(color)).FComponents);
}

// One float makes three equal bytes, so rgb must hold pixelCount * 3 bytes: pixel 2 reads
// components[2] and writes bytes 6 to 8.
void TdxPDFGrayDeviceColorSpace::TransformRowToRGB(const float* components, size_t pixelCount,
                                                   uint8_t* rgb) const {
  for (size_t i = 0; i < pixelCount; ++i, rgb += 3)
    rgb[0] = rgb[1] = rgb[2] = dxPDFColorChannelToByte(components[i]);
}

TdxPDFRGBDeviceColorSpace::TdxPDFRGBDeviceColorSpace(TdxPDFObject* parent)
    : TdxPDFCustomDeviceColorSpace(parent) {
  FComponentCount = 3;
}

void TdxPDFRGBDeviceColorSpace::TransformRowToRGB(const float* components, size_t pixelCount,
                                                  uint8_t* rgb) const {
  // Input and output have the same interleaved layout, so the row is walked channel by channel: 2
  // pixels are 6 floats and 6 bytes.
  for (size_t i = 0; i < pixelCount * 3; ++i) rgb[i] = dxPDFColorChannelToByte(components[i]);
}

TdxPDFCMYKDeviceColorSpace::TdxPDFCMYKDeviceColorSpace(TdxPDFObject* parent)
    : TdxPDFCustomDeviceColorSpace(parent) {
  FComponentCount = 4;
}

TdxPDFColor TdxPDFCMYKDeviceColorSpace::AlternateTransform(const TdxPDFColor& color) const {
  return TdxPDFColor::Create(color.FPattern,
                             TdxPDFARGBColor::Convert(TdxPDFARGBColor::Create(color)).FComponents);
}

// Each channel is rounded to a byte before the conversion, which therefore works on 8-bit values.
// Pixel 2 reads floats 8 to 11 and writes bytes 6 to 8.
void TdxPDFCMYKDeviceColorSpace::TransformRowToRGB(const float* components, size_t pixelCount,
                                                   uint8_t* rgb) const {
  for (size_t i = 0; i < pixelCount; ++i, components += 4, rgb += 3) {
    std::array<uint8_t, 3> color = TdxPDFARGBColor::ConvertToBytes(
        dxPDFColorChannelToByte(components[0]), dxPDFColorChannelToByte(components[1]),
        dxPDFColorChannelToByte(components[2]), dxPDFColorChannelToByte(components[3]));
    rgb[0] = color[0];
    rgb[1] = color[1];
    rgb[2] = color[2];
  }
}

void TdxPDFPatternColorSpace::ReadFromArray(TdxPDFArray* array) {
  // Without a second element there is no base space, and the alternate space stays as it was.
  if (!array || array->Count() < 2) return;
  FAlternateColorSpace = TdxPDFRepositoryObjects::CreateColorSpace(
      GetRepository(), array->GetElement(1), nullptr, this);
}

void TdxPDFPatternColorSpace::WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) {
  // The base class writes first, so that the alternate space follows it, where ReadFromArray looks
  // for it.
  TdxPDFCustomColorSpace::WriteToArray(helper, array);
  if (FAlternateColorSpace) array.Add(helper.PrepareToWrite(FAlternateColorSpace.get()));
}

std::vector<double> TdxPDFPatternColorSpace::Transform(
    const std::vector<double>& components) const {
  return FAlternateColorSpace ? FAlternateColorSpace->Transform(components) : components;
}

namespace {

// The families kept raw, by full and inline name, with the component count of
// the ones that have a fixed count (0: taken from the array).
struct TRawFamily {
  std::string_view Name;
  uint32_t Components;
};
constexpr TRawFamily kRawFamilies[] = {{"CalGray", 1},    {"CalRGB", 3},  {"Lab", 3},
                                       {"ICCBased", 0},   {"Indexed", 1}, {"I", 1},
                                       {"Separation", 1}, {"DeviceN", 0}, {"NChannel", 0}};

}  // namespace

// Compares whole names, case included.
bool TdxPDFRawColorSpace::IsRawFamily(std::string_view family) {
  return std::any_of(std::begin(kRawFamilies), std::end(kRawFamilies),
                     [family](const TRawFamily& f) { return f.Name == family; });
}

void TdxPDFRawColorSpace::ReadFromArray(TdxPDFArray* array) {
  FArray = array;
  FFamily.clear();
  // An empty array is still kept for writing, but the family stays empty and the component count
  // is not touched.
  if (!array || array->IsEmpty()) return;
  FFamily = TdxPDFUtils::ConvertToStr(array->GetElement(0));
  // A family that is not in the table counts as one component.
  uint32_t count = 1;
  for (const TRawFamily& family : kRawFamilies)
    if (family.Name == FFamily) count = family.Components;
  TdxPDFDocumentRepository* repository = GetRepository();
  // Families with a fixed count never look at the second element. An array too short to have one
  // leaves the count 0, which becomes 1 at the end.
  if (count == 0 && array->Count() > 1) {
    TdxPDFBase* second = TdxPDFRepositoryObjects::Resolve(repository, array->GetElement(1));
    if (FFamily == "ICCBased") {
      TdxPDFDictionary* dictionary = TdxPDFRepositoryObjects::ResolveDictionary(repository, second);
      int64_t n = dictionary ? dictionary->GetInteger("N", 0) : 0;
      // A missing N, or one outside 1..32, falls back to 3: N = 4 gives 4, N = 0 or 40 gives 3.
      count = n > 0 && n <= 32 ? static_cast<uint32_t>(n) : 3;
    } else if (auto* names = PDFCast<TdxPDFArray>(second)) {
      // One component for each colorant name: two names give 2, an empty list gives 1.
      count = static_cast<uint32_t>(std::max(names->Count(), 1));
    }
  }
  SetComponentCount(std::max<uint32_t>(count, 1));
}

void TdxPDFRawColorSpace::WriteToArray(TdxPDFWriterHelper&, TdxPDFWriterArray& array) {
  if (!FArray) return;
  for (const auto& element : FArray->ElementList()) array.Add(element);
}
