// LZW data, with EarlyChange and a predictor chosen by the first byte.
#include "fuzz/fuzz_filter_support.h"
#include "pdf/base/filters/stream_filter_factory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LimitDecodedSize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInput input(data, size);
  // Bit 0 is EarlyChange, bit 1 turns prediction on, bit 2 picks the predictor and the top five
  // bits give 1 to 32 columns. 0x1B means EarlyChange 1, Predictor 12 and 4 columns.
  uint8_t options = input.Byte();
  auto parameters = MakeRef<TdxPDFDictionary>();
  AddInteger(parameters.get(), "EarlyChange", options & 1);
  if (options & 2) {
    AddInteger(parameters.get(), "Predictor", options & 4 ? 2 : 12);
    AddInteger(parameters.get(), "Columns", (options >> 3) + 1);
  }
  TdxPDFStreamFilterFactory::Create("LZWDecode", parameters.get())->Decode(input.Rest());
  return 0;
}
