#pragma once

#include <cstdint>
#include <vector>

#include "pdf/document/resources/functions/pdf_function.h"

// Type 0: a table of samples, multilinearly interpolated. The samples stay
// packed as stored and are read when evaluated; at most 16 inputs (2^m
// corners per evaluation) and a bounded sample count.
class TdxPDFSampledFunction : public TdxPDFCustomFunction {
 public:
  using TdxPDFCustomFunction::TdxPDFCustomFunction;
  int Number() const override { return 0; }
  bool IsSame(const TdxPDFCustomFunction* function) const override;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  int BitsPerSample() const { return FBitsPerSample; }
  // The samples unpacked (a copy).
  std::vector<int64_t> Samples() const;
  const std::vector<int64_t>& Sizes() const { return FSizes; }

  // Samples of bitsPerSample bits, big-endian, most significant bits first.
  static std::vector<int64_t> UnpackSamples(const TBytes& data, int bitsPerSample, int64_t count);

 protected:
  void DoReadFunction(TdxPDFDictionary* dictionary, const TBytes& data) override;
  void PerformTransformation(const std::vector<double>& arguments,
                             std::vector<double>& results) const override;

 private:
  int FBitsPerSample = 0;
  TdxDoubleRanges FDecode;
  TdxDoubleRanges FEncode;
  int64_t FOrder = 0;
  uint32_t SampleAt(size_t index) const;

  TBytes FPacked;
  int64_t FSampleCount = 0;
  std::vector<int64_t> FSizes;
};
