/*
 * Evaluates functions given as a table of samples over a grid with one dimension per input.
 * Reading checks the grid and the bit width, limits the table size and keeps the samples packed as
 * they are in the stream. Evaluation maps each input to a grid position, blends the surrounding
 * samples through SampleAt and maps the blend to the output range. A table with too little data is
 * kept as empty, with FSampleCount 0, and evaluation then works from a raw value of 0.
 */
#include "pdf/document/resources/functions/sampled_function.h"

#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"

namespace {

bool IsSupportedBitCount(int64_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 12 || bits == 16 ||
         bits == 24 || bits == 32;
}

}  // namespace

// Samples follow one another from the high bit down, with no padding between them. Each pass takes
// what the current byte can still give: at 12 bits, the bytes AB CD EF yield ABC (8 bits, then 4)
// and DEF (4 bits, then 8).
std::vector<int64_t> TdxPDFSampledFunction::UnpackSamples(const TBytes& data, int bitsPerSample,
                                                          int64_t count) {
  std::vector<int64_t> samples;
  if (count <= 0 || !IsSupportedBitCount(bitsPerSample)) return samples;
  // Too little data leaves the table empty.
  if ((count * bitsPerSample + 7) / 8 > static_cast<int64_t>(data.size())) return samples;
  samples.reserve(static_cast<size_t>(count));
  uint64_t bitPosition = 0;
  for (int64_t i = 0; i < count; ++i) {
    uint64_t value = 0;
    for (int taken = 0; taken < bitsPerSample;) {
      uint8_t byte = data[bitPosition / 8];
      int offset = static_cast<int>(bitPosition % 8);
      int available = 8 - offset;
      int take = std::min(available, bitsPerSample - taken);
      uint8_t bits = static_cast<uint8_t>((byte >> (available - take)) & ((1u << take) - 1));
      value = (value << take) | bits;
      taken += take;
      bitPosition += static_cast<uint64_t>(take);
    }
    samples.push_back(static_cast<int64_t>(value));
  }
  return samples;
}

std::vector<int64_t> TdxPDFSampledFunction::Samples() const {
  return UnpackSamples(FPacked, FBitsPerSample, FSampleCount);
}

// Has no bounds check: the index must be below FSampleCount.
uint32_t TdxPDFSampledFunction::SampleAt(size_t index) const {
  const uint8_t* data = FPacked.data();
  switch (FBitsPerSample) {
    case 8:
      return data[index];
    case 12: {
      // Two samples share three bytes. An even index does not touch p[2], so an odd number of
      // samples can end after the second byte.
      const uint8_t* p = data + index / 2 * 3;
      return index % 2 == 0 ? (uint32_t(p[0]) << 4) | (p[1] >> 4)
                            : (uint32_t(p[1] & 0x0F) << 8) | p[2];
    }
    case 16:
    case 24:
    case 32: {
      const size_t width = static_cast<size_t>(FBitsPerSample / 8);
      const uint8_t* p = data + index * width;
      uint32_t value = 0;
      for (size_t k = 0; k < width; ++k) value = (value << 8) | p[k];
      return value;
    }
    default: {
      // 1, 2 or 4 bits: a sample never straddles a byte.
      const uint64_t position = static_cast<uint64_t>(index) * uint64_t(FBitsPerSample);
      // At 2 bits, index 5 starts at bit 10, which is bit 2 of byte 1; the shift is 8 - 2 - 2 = 4.
      const int shift = 8 - static_cast<int>(position % 8) - FBitsPerSample;
      return (data[position / 8] >> shift) & ((1u << FBitsPerSample) - 1);
    }
  }
}

void TdxPDFSampledFunction::DoReadFunction(TdxPDFDictionary* dictionary, const TBytes& data) {
  FSizes.clear();
  if (TdxPDFArray* sizes = GetResolvedArray(dictionary, "Size"))
    for (const auto& element : sizes->ElementList())
      if (auto* size = PDFCast<TdxPDFInteger>(element.get())) {
        // A dimension without samples has nothing to interpolate.
        if (size->Value() < 1) TdxPDFUtils::Abort();
        FSizes.push_back(size->Value());
      }
  if (FSizes.empty() ||
      static_cast<int>(FSizes.size()) > TdxPDFDocumentLimits::SampledFunctionMaxInputs)
    TdxPDFUtils::Abort();
  auto* bits = PDFCast<TdxPDFInteger>(GetResolved(dictionary, "BitsPerSample"));
  if (!bits || bits->Value() == dxPDFUndefinedNumber) TdxPDFUtils::Abort();
  if (!IsSupportedBitCount(bits->Value())) TdxPDFUtils::Abort();
  FBitsPerSample = static_cast<int>(bits->Value());
  auto* order = PDFCast<TdxPDFInteger>(GetResolved(dictionary, "Order"));
  // A missing Order stays undefined, so Write leaves it out.
  FOrder = order ? order->Value() : dxPDFUndefinedNumber;

  std::vector<double> encode = ReadNumbers(GetResolvedArray(dictionary, "Encode"));
  FEncode.clear();
  // Without Encode, the inputs cover the whole grid, 0 to size - 1. An array of the wrong length
  // leaves FEncode empty, and evaluation then returns undefined values.
  if (!GetResolvedArray(dictionary, "Encode")) {
    for (int64_t size : FSizes) FEncode.push_back({0, static_cast<double>(size - 1)});
  } else if (encode.size() == 2 * FSizes.size()) {
    FEncode = ToRanges(encode, false);
  }
  std::vector<double> decode = ReadNumbers(GetResolvedArray(dictionary, "Decode"));
  FDecode.clear();
  // Without Decode, the Range serves. An array of the wrong length leaves FDecode empty, and
  // evaluation falls back to 0..1 for each output.
  if (!GetResolvedArray(dictionary, "Decode"))
    FDecode = FRanges;
  else if (decode.size() == 2 * FRanges.size())
    FDecode = ToRanges(decode, false);

  // The sample count in 64 bits, refused past the limit before any allocation.
  int64_t count = static_cast<int64_t>(FRanges.size());
  for (int64_t size : FSizes) {
    // Dividing the limit instead of multiplying the count keeps the test itself from overflowing.
    // Three outputs on a 16 by 16 grid make 768 samples. An empty Range makes count 0, which must
    // not be a divisor.
    if (count != 0 && size > TdxPDFDocumentLimits::SampledFunctionMaxSamples / count)
      TdxPDFUtils::Abort();
    count *= size;
  }
  if (count > TdxPDFDocumentLimits::SampledFunctionMaxSamples) TdxPDFUtils::Abort();
  // The table stays packed as stored (a sample is read when evaluated): unpacked
  // to 64 bits it took eight times the memory of 8-bit samples.
  FPacked.clear();
  FSampleCount = 0;
  // Rounds up to whole bytes: five 12-bit samples are 60 bits, so 8 bytes, and only the high 4
  // bits of the last one are kept below.
  const int64_t packedSize = (count * FBitsPerSample + 7) / 8;
  // Too little data leaves the table empty.
  if (packedSize > static_cast<int64_t>(data.size())) return;
  FPacked.assign(data.begin(), data.begin() + packedSize);
  // Bits past the last sample are no sample: cleared, so equal tables compare equal.
  if (int used = static_cast<int>((count * FBitsPerSample) % 8); used != 0)
    FPacked.back() &= static_cast<uint8_t>(0xFF << (8 - used));
  FSampleCount = count;
}

void TdxPDFSampledFunction::PerformTransformation(const std::vector<double>& arguments,
                                                  std::vector<double>& results) const {
  size_t n = static_cast<size_t>(RangeCount());
  size_t m = arguments.size();
  // The loops below index all three lists by input, so their lengths must agree; otherwise every
  // output is undefined.
  if (m != FDomain.size() || m != FSizes.size() || FEncode.size() != m) {
    results.assign(n, dxPDFUndefinedNumber);
    return;
  }
  results.assign(n, 0);
  // m equals FSizes.size(), which reading caps at SampledFunctionMaxInputs. That limit has to stay
  // below 32, for these arrays and for the shift 1u << m.
  int64_t floors[32];
  double fractions[32];
  for (size_t i = 0; i < m; ++i) {
    double e =
        Interpolate(arguments[i], FDomain[i].Min, FDomain[i].Max, FEncode[i].Min, FEncode[i].Max);
    double top = static_cast<double>(FSizes[i] - 1);
    // Written as a negation so that NaN also becomes 0, before the conversion to an integer.
    if (!(e >= 0)) e = 0;
    if (e > top) e = top;
    // With four samples, Domain 0..1 and the default Encode, x = 0.5 gives e = 1.5: floor 1 and
    // fraction 0.5, so samples 1 and 2 each weigh half.
    floors[i] = static_cast<int64_t>(e);
    fractions[i] = e - static_cast<double>(floors[i]);
  }
  std::vector<double> raw(n, 0);
  // Each corner is one combination of lower and upper neighbours; bit i set means the upper one in
  // dimension i. The weights of all corners add up to 1.
  for (uint32_t corner = 0; corner < (1u << m); ++corner) {
    double weight = 1;
    int64_t index = 0;
    int64_t stride = 1;
    for (size_t i = 0; i < m; ++i) {
      if (corner & (1u << i)) {
        weight *= fractions[i];
        index += stride * (floors[i] + 1);
      } else {
        weight *= 1 - fractions[i];
        index += stride * floors[i];
      }
      // The first dimension varies fastest: sizes 4 and 3 with floors 1 and 2 give index 1 + 4 * 2
      // = 9.
      stride *= FSizes[i];
    }
    // Corners of weight 0 are skipped, so an input at the top of its range
    // never reads past the samples.
    if (!(weight > 0)) continue;
    // The n outputs of a grid point lie side by side, so with three outputs index 9 starts at
    // sample 27.
    size_t base = static_cast<size_t>(index) * n;
    if (base + n > static_cast<size_t>(FSampleCount)) continue;
    for (size_t j = 0; j < n; ++j) raw[j] += weight * static_cast<double>(SampleAt(base + j));
  }
  double maxValue = std::ldexp(1.0, FBitsPerSample) - 1;
  for (size_t j = 0; j < n; ++j) {
    // Rounding in the weights can push the blend slightly past the largest sample. At 8 bits, a
    // blend of 127.5 with Decode 0..1 gives 0.5.
    double r = std::clamp(raw[j], 0.0, maxValue);
    TdxDoubleRange decode = j < FDecode.size() ? FDecode[j] : TdxDoubleRange{0, 1};
    double y = Interpolate(r, 0, maxValue, decode.Min, decode.Max);
    // Range pairs may be reversed, and std::clamp needs its low bound no higher than its high one,
    // hence the inner maximum.
    if (j < FRanges.size())
      y = std::clamp(y, FRanges[j].Min, std::max(FRanges[j].Min, FRanges[j].Max));
    results[j] = y;
  }
}

bool TdxPDFSampledFunction::IsSame(const TdxPDFCustomFunction* function) const {
  auto* other = dynamic_cast<const TdxPDFSampledFunction*>(function);
  // Comparing the packed bytes is enough because the bit width is equal and the unused tail bits
  // were cleared on reading.
  return other && TdxPDFCustomFunction::IsSame(function) &&
         other->FBitsPerSample == FBitsPerSample && other->FOrder == FOrder &&
         other->FEncode == FEncode && other->FDecode == FDecode && other->FSizes == FSizes &&
         other->FSampleCount == FSampleCount && other->FPacked == FPacked;
}

void TdxPDFSampledFunction::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomFunction::Write(helper, dictionary);
  auto sizes = MakeRef<TdxPDFArray>();
  for (int64_t size : FSizes) sizes->Add(size);
  dictionary.Add("Size", sizes);
  dictionary.Add("BitsPerSample", static_cast<int64_t>(FBitsPerSample));
  if (FOrder != dxPDFUndefinedNumber) dictionary.Add("Order", FOrder);
  if (!FEncode.empty()) dictionary.Add("Encode", MakeRef<TdxPDFArray>(FromRanges(FEncode)));
  if (!FDecode.empty()) dictionary.Add("Decode", MakeRef<TdxPDFArray>(FromRanges(FDecode)));
  // FPacked already has the layout of the stream, so nothing is repacked; a copy is handed over
  // and the function keeps its table.
  dictionary.SetStreamData(TBytes(FPacked));
}
