// Fax data with K, Columns, Rows and the flags from the first bytes.
#include "fuzz/fuzz_filter_support.h"
#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LimitDecodedSize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInput input(data, size);
  // One byte carries all switches: the low three bits set the flags, 0x10 and 0x20 enlarge the
  // sizes. Short input reads as zeros.
  uint8_t options = input.Byte();
  auto parameters = MakeRef<TdxPDFDictionary>();
  // The signed remainder keeps K between -4 and 4, covering negative, zero and positive values.
  AddInteger(parameters.get(), "K", static_cast<int8_t>(input.Byte()) % 5);
  int32_t columns = input.Int16();
  // Shifting reaches widths beyond 16 bits: 32767 becomes 2097088. Negative sizes pass through
  // too.
  AddInteger(parameters.get(), "Columns", options & 0x10 ? int64_t(columns) << 6 : columns);
  int32_t rows = input.Int16();
  AddInteger(parameters.get(), "Rows", options & 0x20 ? int64_t(rows) << 14 : rows);
  parameters->Add("BlackIs1", MakeRef<TdxPDFBoolean>(options & 1));
  parameters->Add("EncodedByteAlign", MakeRef<TdxPDFBoolean>(options & 2));
  parameters->Add("EndOfLine", MakeRef<TdxPDFBoolean>(options & 4));
  TdxPDFStreamFilterFactory::Create("CCITTFaxDecode", parameters.get())->Decode(input.Rest());
  return 0;
}
