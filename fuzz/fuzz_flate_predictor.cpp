// Flate data with predictor parameters from the first bytes; the predictor also
// runs on the raw bytes, since random data is rarely a valid deflate stream.
#include "fuzz/fuzz_filter_support.h"
#include "pdf/base/filters/stream_filter_factory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LimitDecodedSize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInput input(data, size);
  auto parameters = MakeRef<TdxPDFDictionary>();
  static const int kPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 7};
  static const int kDepths[] = {1, 2, 4, 8, 16, 3, 0, 32};
  AddInteger(parameters.get(), "Predictor", kPredictors[input.Byte() % 9]);
  AddInteger(parameters.get(), "BitsPerComponent", kDepths[input.Byte() % 8]);
  AddInteger(parameters.get(), "Colors", input.Byte() % 6);
  uint8_t wide = input.Byte();
  AddInteger(parameters.get(), "Columns",
             wide & 0x80 ? int64_t(input.Int16()) << 16 : input.Int16());
  TBytes rest = input.Rest();
  TdxPDFStreamFilterFactory::Create("FlateDecode", parameters.get())->Decode(rest);
  // The same parameters through a stored (uncompressed) deflate block.
  TBytes stored = {0x78,
                   0x01,
                   0x01,
                   static_cast<uint8_t>(rest.size()),
                   static_cast<uint8_t>(rest.size() >> 8),
                   static_cast<uint8_t>(~rest.size()),
                   static_cast<uint8_t>(~rest.size() >> 8)};
  if (rest.size() < 65536) {
    stored.insert(stored.end(), rest.begin(), rest.end());
    TdxPDFStreamFilterFactory::Create("Fl", parameters.get())->Decode(stored);
  }
  return 0;
}
