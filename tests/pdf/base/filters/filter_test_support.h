#pragma once

#include "pdf/base/filters/custom_stream_filter.h"

// Lowers the decode budget for one test and restores it after.
class TFilterBudget {
 public:
  explicit TFilterBudget(int64_t size) : FSaved(TdxPDFLimits::MaxDecodedSize) {
    TdxPDFLimits::MaxDecodedSize = size;
  }
  ~TFilterBudget() { TdxPDFLimits::MaxDecodedSize = FSaved; }

 private:
  int64_t FSaved;
};
