#include "pdf/base/filters/lzw_decoder.h"

#include <cstdint>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/base_limits.h"

namespace {

constexpr int kMaxCodeLength = 12;
constexpr int kTableSize = 1 << kMaxCodeLength;

// One run over the codes. Counting only sums the strings' lengths (each
// entry knows its first byte), so that the output can be sized before it is
// written: a bomb past the budget fails having held nothing, and the output
// is reserved once instead of doubling up to twice its size.
template <bool CountOnly>
int64_t RunCodes(TByteSpan data, int initialCodeLength, bool earlyChange, TBytes* output) {
  const int clearTable = 1 << (initialCodeLength - 1);
  const int endOfData = clearTable + 1;
  // Each entry is its prefix code plus one byte; strings are rebuilt backwards.
  std::vector<uint16_t> prefix(kTableSize);
  std::vector<uint8_t> suffix(kTableSize);
  std::vector<uint8_t> firstByte(kTableSize);
  std::vector<uint16_t> length(kTableSize);
  for (int i = 0; i < clearTable; ++i) {
    suffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    firstByte[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    length[static_cast<size_t>(i)] = 1;
  }

  int codeLength = initialCodeLength;
  int maxEntryLength = (1 << initialCodeLength) - 1;
  int nextCode = endOfData + 1;
  int previous = -1;

  int64_t size = 0;
  size_t position = 0;
  uint32_t bitBuffer = 0;
  int bitCount = 0;

  auto growWidth = [&] {
    if (nextCode == maxEntryLength && codeLength < kMaxCodeLength) {
      ++codeLength;
      maxEntryLength = maxEntryLength * 2 + 1;
    }
  };

  for (;;) {
    while (bitCount < codeLength) {
      if (position >= data.size()) return size;  // a code cut by the end counts as the end code
      bitBuffer = bitBuffer << 8 | data[position++];
      bitCount += 8;
    }
    int code = static_cast<int>((bitBuffer >> (bitCount - codeLength)) & ((1u << codeLength) - 1));
    bitCount -= codeLength;

    if (code == clearTable) {
      codeLength = initialCodeLength;
      maxEntryLength = (1 << initialCodeLength) - 1;
      nextCode = endOfData + 1;
      previous = -1;
      continue;
    }
    if (code == endOfData) break;

    int stringCode = code;
    bool defining = false;
    if (code >= clearTable && code >= nextCode) {
      // Only the code being defined may follow; anything else has no string.
      if (code != nextCode || previous < 0) break;
      stringCode = previous;
      defining = true;
    }
    size_t stringLength = length[static_cast<size_t>(stringCode)] + (defining ? 1u : 0u);
    TdxPDFFilterLimits::CheckSize(size + static_cast<int64_t>(stringLength));
    uint8_t first = firstByte[static_cast<size_t>(stringCode)];
    if constexpr (!CountOnly) {
      size_t start = static_cast<size_t>(size);
      TdxPDFFilterLimits::Grow(*output, start + stringLength);
      size_t at = start + length[static_cast<size_t>(stringCode)];
      for (int c = stringCode;;) {
        (*output)[--at] = suffix[static_cast<size_t>(c)];
        if (c < clearTable) break;
        c = prefix[static_cast<size_t>(c)];
      }
      if (defining) (*output)[start + stringLength - 1] = first;
    }
    size += static_cast<int64_t>(stringLength);

    if (previous >= 0 && nextCode < kTableSize) {
      if (!earlyChange) growWidth();
      size_t entry = static_cast<size_t>(nextCode);
      prefix[entry] = static_cast<uint16_t>(previous);
      suffix[entry] = first;
      firstByte[entry] = firstByte[static_cast<size_t>(previous)];
      length[entry] = static_cast<uint16_t>(length[static_cast<size_t>(previous)] + 1);
      ++nextCode;
      if (earlyChange) growWidth();
    }
    previous = code;
  }
  return size;
}

}  // namespace

TBytes TdxLZWDecoder::Decode(TByteSpan data, int initialCodeLength, bool earlyChange) {
  if (initialCodeLength < 3 || initialCodeLength > 9 || data.empty())
    return TBytes(data.begin(), data.end());
  TBytes output;
  // Small inputs cannot give much; larger ones are counted first.
  if (static_cast<int64_t>(data.size()) * 4096 > TdxPDFBaseLimits::DecodeCountAheadSize) {
    const int64_t size = RunCodes<true>(data, initialCodeLength, earlyChange, nullptr);
    output.reserve(static_cast<size_t>(size) + 1);
  } else {
    output.reserve(data.size() * 3);
  }
  RunCodes<false>(data, initialCodeLength, earlyChange, &output);
  return output;
}
