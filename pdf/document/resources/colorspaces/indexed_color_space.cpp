/*
 * Turns a single index into a colour of a base space by way of a byte table. Reading brings the
 * highest index into 0..255 and sizes the table to match, and the lookups rely on both. One colour
 * is converted by scaling its table bytes to the base's ranges and letting the base transform
 * them. Rows use a table of finished RGB colours that is built on first use.
 */
#include "pdf/document/resources/colorspaces/indexed_color_space.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/repository_objects.h"

TdxPDFIndexedColorSpace::TdxPDFIndexedColorSpace(TdxPDFObject* parent)
    : TdxPDFCustomColorSpace(parent), FMaxIndex(dxPDFUndefinedNumber) {
  FComponentCount = 1;
}

void TdxPDFIndexedColorSpace::ReadFromArray(TdxPDFArray* array) {
  if (!array || array->Count() < 4) TdxPDFUtils::Abort();
  TdxPDFDocumentRepository* repository = GetRepository();
  FAlternateColorSpace =
      TdxPDFRepositoryObjects::CreateColorSpace(repository, array->GetElement(1), nullptr, this);
  if (!FAlternateColorSpace || FAlternateColorSpace->ComponentCount() == 0) TdxPDFUtils::Abort();
  auto* hival = PDFCast<TdxPDFNumericObject>(
      TdxPDFRepositoryObjects::Resolve(repository, array->GetElement(2)));
  if (!hival) TdxPDFUtils::Abort();
  double value = hival->AsDouble();
  // 300 becomes 255, -3 becomes 0 and 15.7 becomes 15. The upper limit keeps every index within
  // the 256 entries of FColors.
  FMaxIndex = value > 255 ? 255 : value > 0 ? static_cast<int>(value) : 0;
  TdxPDFBase* lookup = TdxPDFRepositoryObjects::Resolve(repository, array->GetElement(3));
  // The table may be a string or a stream. Its length need not fit: with an RGB base and a highest
  // index of 15 it is brought to 3 * 16 = 48 bytes.
  if (auto* text = PDFCast<TdxPDFString>(lookup))
    FLookupTable = ToBytes(text->Value());
  else if (auto* stream = PDFCast<TdxPDFStream>(lookup))
    FLookupTable = stream->UncompressedData();
  else
    TdxPDFUtils::Abort();
  // Cut or padded with black to exactly one entry per index.
  FLookupTable.resize(static_cast<size_t>(FAlternateColorSpace->ComponentCount()) *
                      static_cast<size_t>(FMaxIndex + 1));
}

int TdxPDFIndexedColorSpace::IndexOf(double component) const {
  int top = FMaxIndex < 0 ? 0 : FMaxIndex;
  // Written as a negation so that NaN also gives 0. Together with the next test it keeps
  // unrepresentable values away from the cast to int.
  if (!(component > 0)) return 0;
  if (component >= top) return top;
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(component));
}

std::vector<double> TdxPDFIndexedColorSpace::Transform(
    const std::vector<double>& components) const {
  if (components.size() != 1 || !FAlternateColorSpace) return components;
  size_t n = FAlternateColorSpace->ComponentCount();
  // Entries lie back to back: with three base components, index 2 starts at byte 6.
  size_t start = static_cast<size_t>(IndexOf(components[0])) * n;
  // Table bytes span the base's ranges: 0..1, or 0..100 and the a*, b*
  // ranges of a Lab base, or an ICCBased base's Range.
  std::vector<TdxDoubleRange> ranges = FAlternateColorSpace->CreateDefaultDecodeArray(8);
  std::vector<double> base(n, 0);
  for (size_t j = 0; j < n && start + j < FLookupTable.size(); ++j) {
    TdxDoubleRange range = j < ranges.size() ? ranges[j] : TdxDoubleRange{0, 1};
    // Byte 51 in a range of -100..100 gives -100 + 51 / 255 * 200 = -60; in 0..1 it gives 0.2.
    base[j] = range.Min + FLookupTable[start + j] / 255.0 * (range.Max - range.Min);
  }
  return FAlternateColorSpace->Transform(base);
}

void TdxPDFIndexedColorSpace::TransformRowToRGB(const float* components, size_t pixelCount,
                                                uint8_t* rgb) const {
  // Built from the table as it is at the first row, so reading must come first. Entries above
  // FMaxIndex stay zero and are not reached, because IndexOf clamps to it.
  std::call_once(FColorsBuilt, [this] {
    for (int index = 0; index <= std::max(FMaxIndex, 0) && index < 256; ++index) {
      double component = index;
      TransformToRGB(&component, &FColors[static_cast<size_t>(index) * 3]);
    }
  });
  for (size_t i = 0; i < pixelCount; ++i, rgb += 3) {
    const uint8_t* color = &FColors[static_cast<size_t>(IndexOf(components[i])) * 3];
    rgb[0] = color[0];
    rgb[1] = color[1];
    rgb[2] = color[2];
  }
}

bool TdxPDFIndexedColorSpace::GetLookupTable(TBytes& table, int& maxIndex) const {
  // Before reading there is no table; both outputs are then left untouched.
  if (!FAlternateColorSpace || FMaxIndex < 0) return false;
  size_t n = FAlternateColorSpace->ComponentCount();
  table = FLookupTable;
  table.resize(256 * n);
  // Repeats the last entry up to index 255, so a raw 8-bit sample above the maximum finds the same
  // colour that clamping would give. With FMaxIndex 15 and three components, bytes 45 to 47 fill
  // entries 16 to 255. The bytes remain in the base space and are not converted to RGB.
  for (size_t index = static_cast<size_t>(FMaxIndex) + 1; index < 256; ++index)
    std::copy_n(FLookupTable.begin() + static_cast<ptrdiff_t>(FMaxIndex * n), n,
                table.begin() + static_cast<ptrdiff_t>(index * n));
  maxIndex = FMaxIndex;
  return true;
}

std::vector<TdxDoubleRange> TdxPDFIndexedColorSpace::CreateDefaultDecodeArray(
    int bitsPerComponent) const {
  // A depth outside 1..16 is treated as 8, giving 0..255; 4 bits give 0..15.
  int bits = bitsPerComponent > 0 && bitsPerComponent <= 16 ? bitsPerComponent : 8;
  return {{0, static_cast<double>((1 << bits) - 1)}};
}

void TdxPDFIndexedColorSpace::WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) {
  TdxPDFCustomColorSpace::WriteToArray(helper, array);
  array.Add(helper.PrepareToWrite(FAlternateColorSpace.get()));
  // The limited index and the resized table are written, so they agree with each other even if the
  // source's did not. The table goes out as a string even when it was read from a stream.
  array.Add(static_cast<int64_t>(FMaxIndex));
  array.Add(MakeRef<TdxPDFString>(BytesToString(FLookupTable)));
}
