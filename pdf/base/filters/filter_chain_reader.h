#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/shared_bytes.h"

class TdxPDFStreamFilters;

// A stream's data run through its filters a piece at a time, each filter
// pulling from the one before it through a small buffer: no filter's whole
// output is ever held. The bytes are those the filters' whole decodes give,
// and where a whole decode fails (a filter past the decode budget, damage a
// filter refuses) a read is the silent abort.
class TdxPDFFilterChainReader {
 public:
  // Null when a filter cannot decode in pieces: a predictor, an image codec,
  // parameters the filter refuses.
  static std::unique_ptr<TdxPDFFilterChainReader> Create(const TdxPDFStreamFilters& filters,
                                                         TSharedBytes data);
  ~TdxPDFFilterChainReader();
  TdxPDFFilterChainReader(const TdxPDFFilterChainReader&) = delete;
  TdxPDFFilterChainReader& operator=(const TdxPDFFilterChainReader&) = delete;

  // Fills the room; the bytes given, fewer only at the end.
  size_t Read(std::span<uint8_t> room);
  // Reads on to the end, holding nothing, and gives how many bytes came;
  // stops once past the limit.
  int64_t Count(int64_t limit);

  class TStage;

 private:
  TdxPDFFilterChainReader(TSharedBytes data, std::vector<std::unique_ptr<TStage>> stages);
  // Fills the starved input of the stage at the index.
  void Refill(size_t index);

  TSharedBytes FData;
  // In decoding order; each stage's input is filled from the one before.
  std::vector<std::unique_ptr<TStage>> FStages;
};
