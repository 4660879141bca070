// The whole read path on arbitrary bytes: the header, startxref, the /Prev
// chain, the recovery pass, the empty password of an encrypted file, then
// every object of a file that loads fetched and every stream decoded within a
// size budget.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "fuzz_filter_support.h"
#include "pdf/document/document_loader.h"
#include "pdf/interactive/pdf_engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TdxPDFEngine::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LimitDecodedSize();
  TdxPDFStructureDocument document;
  try {
    document.LoadFromBytes(TBytes(data, data + size));
  } catch (const std::exception&) {
    return 0;  // a failed load leaves an empty document
  }
  try {
    ReadEveryObject(*document.Repository(), int64_t(64) << 20);
  } catch (const std::exception&) {
    __builtin_trap();  // ReadEveryObject handles every failure itself
  }
  return 0;
}
