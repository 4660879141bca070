#pragma once

#include <cstddef>
#include <cstdint>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/base_limits.h"

// Reads parameters off the front of the fuzz input.
class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  uint8_t Byte() { return FPosition < FSize ? FData[FPosition++] : 0; }
  int32_t Int16() { return static_cast<int16_t>(Byte() << 8 | Byte()); }
  TBytes Rest() const { return TBytes(FData + FPosition, FData + FSize); }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPosition = 0;
};

inline void AddInteger(TdxPDFDictionary* dictionary, const char* key, int64_t value) {
  dictionary->Add(key, MakeRef<TdxPDFInteger>(value));
}

// A budget small enough that the fuzzer's memory limit is never the finding.
inline void LimitDecodedSize() {
  TdxPDFBaseLimits::MaxDecodedSize = 64 << 20;
}
