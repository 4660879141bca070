/*
 * Matches a byte sequence fed one byte at a time, keeping the index and value of the next expected
 * byte between calls to Compare.
 */
#include "pdf/base/objects/token_description.h"

TdxPDFTokenDescription::TdxPDFTokenDescription(std::string_view description)
    : TdxPDFTokenDescription(TBytes(description.begin(), description.end())) {}

TdxPDFTokenDescription::TdxPDFTokenDescription(TBytes sequence)
    : FSequence(std::move(sequence)), FSequenceLength(static_cast<int>(FSequence.size())) {
  Reset();
}

void TdxPDFTokenDescription::Reset() {
  FIndexToCompare = 0;
  FCurrentComparingSymbol = FSequence.empty() ? 0 : FSequence[0];
}

bool TdxPDFTokenDescription::Compare(uint8_t symbol) {
  if (FSequence.empty()) return false;
  if (symbol == FCurrentComparingSymbol) {
    // The state stays on the last byte after a full match; Reset starts a new search.
    if (FIndexToCompare + 1 >= FSequenceLength) return true;
    ++FIndexToCompare;
    FCurrentComparingSymbol = FSequence[static_cast<size_t>(FIndexToCompare)];
    return false;
  }
  if (FIndexToCompare > 0) Reset();
  return false;
}

std::unique_ptr<TdxPDFTokenDescription> TdxPDFTokenDescription::BeginCompare(
    const TdxPDFTokenDescription& token) {
  // A fresh matcher with its own progress leaves the given token untouched.
  return std::make_unique<TdxPDFTokenDescription>(token.FSequence);
}
