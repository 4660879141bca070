/*
 * Decodes two text encodings of binary data, hexadecimal pairs and base-85 groups, both skipping
 * white space between characters. The hexadecimal filter keeps its half-finished byte in a local
 * variable. The base-85 one collects characters in the members FGroup and FIndex until FlushGroup
 * turns them into bytes, so the filter object carries state during a decode.
 */
#include "pdf/base/filters/ascii_filters.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"

namespace {

bool IsSkipped(uint8_t b) {
  return b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32;
}

int HexDigit(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

}  // namespace

std::unique_ptr<TdxPDFTokenDescription> TdxPDFASCIIHexDecodeFilter::CreateEODToken() const {
  return std::make_unique<TdxPDFTokenDescription>(">");
}

TBytes TdxPDFASCIIHexDecodeFilter::DoDecode(TByteSpan data) {
  TBytes output;
  output.reserve(data.size() / 2 + 1);
  int pending = -1;
  for (uint8_t b : data) {
    if (IsSkipped(b)) continue;
    int digit = HexDigit(b);
    if (digit < 0) {
      // A missing second digit counts as 0, so "7>" gives 0x70; any other non-digit byte ends the
      // data without writing the pending digit.
      if (b == '>' && pending >= 0) output.push_back(static_cast<uint8_t>(pending << 4));
      return output;
    }
    if (pending < 0) {
      pending = digit;
    } else {
      output.push_back(static_cast<uint8_t>(pending << 4 | digit));
      pending = -1;
    }
  }
  // Data that simply ends is read as if ">" followed.
  if (pending >= 0) output.push_back(static_cast<uint8_t>(pending << 4));
  return output;
}

std::unique_ptr<TdxPDFTokenDescription> TdxPDFASCII85DecodeFilter::CreateEODToken() const {
  return std::make_unique<TdxPDFTokenDescription>("~>");
}

void TdxPDFASCII85DecodeFilter::FlushGroup(TBytes& output, bool partial) {
  int count = FIndex;
  if (count == 0) return;
  // Missing characters count as the highest digit, 84, so that cutting off the low bytes
  // afterwards does not lower the kept ones.
  for (int i = count; i < FGroupSize; ++i) FGroup[i] = 'u';
  int64_t value = (FGroup[0] - 33) * FMultiplier4 + (FGroup[1] - 33) * FMultiplier3 +
                  (FGroup[2] - 33) * FMultiplier2 + (FGroup[3] - 33) * FMultiplier1 +
                  (FGroup[4] - 33);
  // Without the cap the byte casts would silently drop any bits above the low 32.
  if (value > FMaxValue) value = FMaxValue;
  uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                      static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  // A tail of n characters yields n - 1 bytes, so 3 give 2; a lone character still yields one.
  int produced = partial ? std::max(count - 1, 1) : 4;
  const size_t at = output.size();
  TdxPDFFilterLimits::Grow(output, at + static_cast<size_t>(produced));
  std::copy_n(bytes, produced, output.begin() + static_cast<std::ptrdiff_t>(at));
  FIndex = 0;
}

TBytes TdxPDFASCII85DecodeFilter::DoDecode(TByteSpan data) {
  FIndex = 0;
  TBytes output;
  if (data.empty()) return output;
  output.reserve(data.size() / 5 * 4 + 4);
  size_t count = data.size();
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = data[i];
    if (IsSkipped(b)) continue;
    if (b == 'z') {
      if (FIndex == 0) {
        // Four bytes from one: the only way this filter's output outgrows its input.
        TdxPDFFilterLimits::Grow(output, output.size() + 4);
      }
      continue;
    }
    // Tested before the range check below, which would skip "~" as lying above "u"; white space
    // may stand between "~" and ">".
    if (b == '~') {
      size_t j = i + 1;
      while (j < count && IsSkipped(data[j])) ++j;
      if (j >= count || data[j] != '>') TdxPDFUtils::Abort();
      break;
    }
    if (b < '!' || b > 'u') continue;
    FGroup[FIndex++] = b;
    if (FIndex == FGroupSize) FlushGroup(output, false);
  }
  FlushGroup(output, true);
  return output;
}
