#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/bytes.h"

// A keyword matcher fed one byte at a time.
class TdxPDFTokenDescription {
 public:
  explicit TdxPDFTokenDescription(std::string_view description);
  explicit TdxPDFTokenDescription(TBytes sequence);

  void Reset();
  // True when the byte completes the sequence. A mismatch after a partial match
  // resets without testing the byte again as a first byte.
  bool Compare(uint8_t symbol);
  static std::unique_ptr<TdxPDFTokenDescription> BeginCompare(const TdxPDFTokenDescription& token);
  bool IsStartWithComment() const { return !FSequence.empty() && FSequence[0] == '%'; }

  const TBytes& Sequence() const { return FSequence; }
  int SequenceLength() const { return FSequenceLength; }

 private:
  uint8_t FCurrentComparingSymbol = 0;
  int FIndexToCompare = 0;
  TBytes FSequence;
  int FSequenceLength = 0;
};
