#include "pdf/base/filters/lzw_decoder.h"

#include <cstdint>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"

namespace {

constexpr int kMaxCodeLength = 12;
constexpr int kTableSize = 1 << kMaxCodeLength;

}  // namespace

TBytes TdxLZWDecoder::Decode(TByteSpan data, int initialCodeLength, bool earlyChange) {
  if (initialCodeLength < 3 || initialCodeLength > 9 || data.empty())
    return TBytes(data.begin(), data.end());

  const int clearTable = 1 << (initialCodeLength - 1);
  const int endOfData = clearTable + 1;
  // Each entry is its prefix code plus one byte; strings are rebuilt backwards.
  std::vector<uint16_t> prefix(kTableSize);
  std::vector<uint8_t> suffix(kTableSize);
  std::vector<uint16_t> length(kTableSize);
  for (int i = 0; i < clearTable; ++i) {
    suffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    length[static_cast<size_t>(i)] = 1;
  }

  int codeLength = initialCodeLength;
  int maxEntryLength = (1 << initialCodeLength) - 1;
  int nextCode = endOfData + 1;
  int previous = -1;

  TBytes output;
  output.reserve(data.size() * 3);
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
      if (position >= data.size()) return output;  // a code cut by the end counts as the end code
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
    TdxPDFFilterLimits::CheckSize(static_cast<int64_t>(output.size() + stringLength));
    size_t start = output.size();
    output.resize(start + stringLength);
    size_t at = start + length[static_cast<size_t>(stringCode)];
    for (int c = stringCode;;) {
      output[--at] = suffix[static_cast<size_t>(c)];
      if (c < clearTable) break;
      c = prefix[static_cast<size_t>(c)];
    }
    uint8_t first = output[start];
    if (defining) output[start + stringLength - 1] = first;

    if (previous >= 0 && nextCode < kTableSize) {
      if (!earlyChange) growWidth();
      size_t entry = static_cast<size_t>(nextCode);
      prefix[entry] = static_cast<uint16_t>(previous);
      suffix[entry] = first;
      length[entry] = static_cast<uint16_t>(length[static_cast<size_t>(previous)] + 1);
      ++nextCode;
      if (earlyChange) growWidth();
    }
    previous = code;
  }
  return output;
}
