// The text filters and RunLength on the same bytes, alone and chained.
#include "fuzz/fuzz_filter_support.h"
#include "pdf/base/filters/stream_filter_factory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The limit is global, so setting it once before the first input covers every run.
  LimitDecodedSize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes bytes(data, data + size);
  TBytes hex = TdxPDFStreamFilterFactory::Create("ASCIIHexDecode", nullptr)->Decode(bytes);
  TBytes a85 = TdxPDFStreamFilterFactory::Create("ASCII85Decode", nullptr)->Decode(bytes);
  // The result is dropped: this run checks only that decoding copes. The two text results are kept
  // because they feed the RunLength calls below.
  TdxPDFStreamFilterFactory::Create("RunLengthDecode", nullptr)->Decode(bytes);
  TdxPDFStreamFilterFactory::Create("RL", nullptr)->Decode(hex);
  TdxPDFStreamFilterFactory::Create("RL", nullptr)->Decode(a85);
  return 0;
}
