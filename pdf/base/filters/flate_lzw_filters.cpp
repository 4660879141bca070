#include "pdf/base/filters/flate_lzw_filters.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "pdf/base/filters/filter_parameters.h"
#include "pdf/base/filters/flate_lzw_predictors.h"
#include "pdf/base/filters/inflater.h"
#include "pdf/base/filters/lzw_decoder.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "platform/pixel_memory.h"

using namespace TdxPDFFilterParameters;

TdxPDFFlateLZWDecodeFilter::TdxPDFFlateLZWDecodeFilter(uint8_t predictor, int32_t columns,
                                                       int32_t bitsPerComponent, int32_t colors)
    : FBitsPerComponent(bitsPerComponent),
      FColors(colors),
      FColumns(columns),
      FPredictor(predictor) {}

void TdxPDFFlateLZWDecodeFilter::ReadDecodeParameters(const TdxPDFDictionary* parameters) {
  TdxPDFCustomStreamFilter::ReadDecodeParameters(parameters);
  FBitsPerComponent = 8;
  FColors = 1;
  FColumns = 1;
  FPredictor = 1;
  if (parameters) ReadPredictorParameters(parameters);
}

void TdxPDFFlateLZWDecodeFilter::ReadPredictorParameters(const TdxPDFDictionary* parameters) {
  FBitsPerComponent = GetInteger(parameters, "BitsPerComponent", FBitsPerComponent);
  FColors = GetInteger(parameters, "Colors", FColors);
  FColumns = GetInteger(parameters, "Columns", FColumns);
  FPredictor = static_cast<uint8_t>(GetInteger(parameters, "Predictor", 1));
}

TBytes TdxPDFFlateLZWDecodeFilter::DoDecode(TByteSpan data) {
  TBytes decompressed = Decompress(data);
  if (FPredictor == 1) return decompressed;
  return TdxPDFFlateLZWDecodeFilterPredictor::Apply(decompressed, FPredictor, FColors,
                                                    FBitsPerComponent, FColumns);
}

void TdxPDFFlateLZWDecodeFilter::Write(TdxPDFDictionary* parameters) const {
  if (FBitsPerComponent != 8) AddInteger(parameters, "BitsPerComponent", FBitsPerComponent);
  if (FColors != 1) AddInteger(parameters, "Colors", FColors);
  if (FColumns != 1) AddInteger(parameters, "Columns", FColumns);
  if (FPredictor != 1) AddInteger(parameters, "Predictor", FPredictor);
}

TdxPDFScanlineTransformationResult TdxPDFFlateDecodeFilter::CreateScanlineSource(
    IdxPDFDocumentImage* image, int componentCount, TByteSpan data) {
  if (!image || !ParametersValid())
    return TdxPDFCustomStreamFilter::CreateScanlineSource(image, componentCount, data);
  // Rows of the image's samples, with the tag byte of each row a PNG predictor adds.
  const int64_t rowBits = int64_t(std::max(image->GetWidth(), 0)) * std::max(componentCount, 1) *
                          std::max(image->GetBitsPerComponent(), 1);
  const int64_t rowBytes = (rowBits + 7) / 8 + (FPredictor >= 10 ? 1 : 0);
  const int64_t height = std::max(image->GetHeight(), 0);
  // No more than deflate can give from the data (1032 to 1), whatever the header says.
  const int64_t possible = static_cast<int64_t>(data.size()) * 1032 + 1024;
  const int64_t expected = rowBytes > 0 && height <= possible / rowBytes ? rowBytes * height : 0;
  // Samples too large for the image to keep are decoded again by each
  // drawing: samples of bytes inflated whole at once up to a size (zlib
  // copies their long matches a byte at a time), else row by row as they are
  // read (one-bit rows are reduced as bits straight from the inflate, for no
  // more time than at once).
  if (FPredictor == 1 && expected > TdxPDFBaseLimits::MaxStoredImageSamples) {
    if (expected <= TdxPDFBaseLimits::MaxWholeInflatedSamples &&
        image->GetBitsPerComponent() >= 8) {
      // In pixel memory: large pages where the kernel has them, a fault per
      // 2 MiB rather than per 4 KiB; nothing cleared first.
      const int64_t room = WholeRoom(expected);
      std::shared_ptr<void> memory(PixelMemory::Allocate(static_cast<size_t>(room)),
                                   PixelMemory::Release);
      const int64_t given =
          memory ? TdxPDFInflater::InflateWhole(
                       data, std::span<uint8_t>(static_cast<uint8_t*>(memory.get()), size_t(room)))
                 : -1;
      if (given >= 0) {
        TByteSpan samples(static_cast<const uint8_t*>(memory.get()), static_cast<size_t>(given));
        auto source = TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
            std::move(memory), samples, image, componentCount);
        if (!source) return TdxPDFScanlineTransformationResult::Null();
        return TdxPDFScanlineTransformationResult::Create(std::move(source));
      }
    }
    auto source = TdxPDFInflatingImageScanlineSource::Create(TBytes(data.begin(), data.end()),
                                                             image, componentCount);
    if (!source) return TdxPDFScanlineTransformationResult::Null();
    return TdxPDFScanlineTransformationResult::Create(std::move(source));
  }
  TBytes decoded;
  try {
    decoded = Inflate(data, expected);
    if (FPredictor != 1)
      decoded = TdxPDFFlateLZWDecodeFilterPredictor::Apply(decoded, FPredictor, FColors,
                                                           FBitsPerComponent, FColumns);
  } catch (const EdxPDFAbortException&) {
    decoded.clear();
  }
  auto source = TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(std::move(decoded),
                                                                           image, componentCount);
  if (!source) return TdxPDFScanlineTransformationResult::Null();
  return TdxPDFScanlineTransformationResult::Create(std::move(source));
}

int64_t TdxPDFFlateDecodeFilter::WholeRoom(int64_t expectedSize) {
  // A little more than expected: a stream with a few bytes over still goes at once.
  return std::min(expectedSize + expectedSize / 256 + 4096, TdxPDFBaseLimits::MaxDecodedSize);
}

bool TdxPDFFlateDecodeFilter::InflateWhole(TByteSpan data, int64_t expectedSize, TBytes& output) {
  const int64_t room = WholeRoom(expectedSize);
  if (expectedSize <= 0 || room < expectedSize) return false;
  output.resize(static_cast<size_t>(room));
  const int64_t given = TdxPDFInflater::InflateWhole(data, output);
  if (given < 0) {
    output = {};
    return false;
  }
  output.resize(static_cast<size_t>(given));
  return true;
}

TBytes TdxPDFFlateDecodeFilter::Inflate(TByteSpan data, int64_t expectedSize) {
  if (data.size() <= 2 || !TdxPDFInflater::IsZlibHeader(data[0], data[1])) return {};
  if (TBytes whole; InflateWhole(data, expectedSize, whole)) return whole;

  z_stream stream{};
  if (!TdxPDFInflater::Start(stream)) TdxPDFUtils::Abort();
  // Inflated straight into the output, which grows a step at a time inside a
  // reserved capacity: zlib finds its history there, and each step is cleared
  // just before zlib writes it, while it is still in cache. The first step is a
  // guess from the input; steps then double up to a size that still fits the cache.
  constexpr int64_t kFirstStep = 4 << 10, kLargestStep = 1 << 20;
  const int64_t budget = TdxPDFBaseLimits::MaxDecodedSize;
  TBytes output;
  output.reserve(static_cast<size_t>(std::clamp<int64_t>(
      expectedSize > 0 ? expectedSize : static_cast<int64_t>(data.size()) * 4, 0, budget)));
  size_t produced = 0;
  size_t consumed = TdxPDFInflater::HeaderSize;
  bool counted = false;
  for (;;) {
    if (produced == output.size()) {
      // Beyond the budget the whole decode fails: a bomb gives nothing, not a huge prefix.
      if (static_cast<int64_t>(produced) >= budget) {
        inflateEnd(&stream);
        TdxPDFUtils::Abort();
      }
      if (!counted && static_cast<int64_t>(produced) >= TdxPDFBaseLimits::DecodeCountAheadSize) {
        counted = true;
        const int64_t rest = TdxPDFInflater::CountRest(stream, data, consumed, budget);
        if (rest >= 0 && static_cast<int64_t>(produced) + rest > budget) {
          inflateEnd(&stream);
          TdxPDFUtils::Abort();
        }
        // One byte over, for zlib to read the end into (and a reader to add a separator).
        if (rest >= 0) output.reserve(produced + static_cast<size_t>(rest) + 1);
      }
      int64_t guess =
          produced ? static_cast<int64_t>(produced) : static_cast<int64_t>(data.size()) * 4;
      int64_t step = std::clamp<int64_t>(guess, kFirstStep, kLargestStep);
      int64_t size = std::min<int64_t>(static_cast<int64_t>(produced) + step, budget);
      // The reserved room is filled before the buffer grows beyond it.
      if (output.capacity() > produced)
        size = std::min<int64_t>(size, static_cast<int64_t>(output.capacity()));
      TdxPDFFilterLimits::Grow(output, static_cast<size_t>(size));
    }
    constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max();
    stream.next_in = const_cast<Bytef*>(data.data() + consumed);
    stream.avail_in = static_cast<uInt>(std::min(data.size() - consumed, kMaxChunk));
    stream.next_out = output.data() + produced;
    stream.avail_out = static_cast<uInt>(std::min(output.size() - produced, kMaxChunk));
    uInt inBefore = stream.avail_in;
    uInt outBefore = stream.avail_out;
    int result = inflate(&stream, Z_NO_FLUSH);
    consumed += inBefore - stream.avail_in;
    produced += outBefore - stream.avail_out;
    if (result == Z_STREAM_END) break;
    bool progress = inBefore != stream.avail_in || outBefore != stream.avail_out;
    // Damage, a wrong checksum or data that simply stops: keep what came before.
    if ((result != Z_OK && result != Z_BUF_ERROR) || !progress) break;
    if (stream.avail_out != 0 && consumed == data.size()) break;
  }
  inflateEnd(&stream);
  output.resize(produced);
  return output;
}

TBytes TdxPDFFlateDecodeFilter::Encode(TByteSpan data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  TBytes output(size);
  if (compress2(output.data(), &size, data.data(), static_cast<uLong>(data.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    TdxPDFUtils::RaiseException("Compression failed");
  output.resize(size);
  return output;
}

void TdxPDFLZWDecodeFilter::ReadPredictorParameters(const TdxPDFDictionary* parameters) {
  FEarlyChangeValue = true;
  TdxPDFFlateLZWDecodeFilter::ReadPredictorParameters(parameters);
  FEarlyChangeValue = GetFlag(parameters, "EarlyChange", true);
}

TBytes TdxPDFLZWDecodeFilter::Decompress(TByteSpan data) {
  return TdxLZWDecoder::Decode(data, 9, FEarlyChangeValue);
}

void TdxPDFLZWDecodeFilter::Write(TdxPDFDictionary* parameters) const {
  TdxPDFFlateLZWDecodeFilter::Write(parameters);
  if (!FEarlyChangeValue) AddInteger(parameters, "EarlyChange", 0);
}
