#pragma once

#include "pdf/base/filters/custom_stream_filter.h"

// Byte runs: a length byte 0-127 copies n + 1 bytes, 129-255 repeats one byte 257 - n times, 128
// ends.
class TdxPDFRunLengthDecodeFilter : public TdxPDFCustomStreamFilter {
 public:
  std::string GetName() const override { return "RunLengthDecode"; }
  std::string GetShortName() const override { return "RL"; }

 protected:
  TBytes DoDecode(TByteSpan data) override;
};
