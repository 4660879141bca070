// The whole read path on arbitrary bytes: the header, startxref, the /Prev
// chain, the recovery pass, the empty password of an encrypted file, then
// every object fetched and every stream decoded within a size budget.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "fuzz_filter_support.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/document_repository.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LimitDecodedSize();
  auto stream = std::make_unique<TMemoryStream>(TBytes(data, data + size));
  RefPtr<TdxPDFDocumentRepository> repository =
      MakeRef<TdxPDFDocumentRepository>(std::move(stream));
  try {
    LoadDocumentStructure(*repository, 1, nullptr);
  } catch (const std::exception&) {
    // A file that does not load still has its objects fetched: the document
    // never does that, but the readers must stand it.
  }
  try {
    ReadEveryObject(*repository, int64_t(64) << 20);
  } catch (const std::exception&) {
    __builtin_trap();  // ReadEveryObject handles every failure itself
  }
  repository->Clear();
  return 0;
}
