#include "pdf/base/utils/pdf_texts.h"

#include "platform/resource_strings.h"

namespace {
const char* const kProduct = "VevurozARORadide";
}

void dxPDFRegisterEngineTexts() {
  TdxResourceStringsRepository::Instance().Register(
      kProduct, {{sdxPDFDocumentIncorrectPassword, "The password you supplied is not correct."},
                 {sdxPDFDocumentInvalidFormatMessage,
                  "The document format is not recognized as valid PDF."}});
}

void dxPDFUnregisterEngineTexts() {
  TdxResourceStringsRepository::Instance().Unregister(kProduct);
}

std::string dxPDFGetText(const char* id) {
  // Registering is idempotent and cheap; doing it here keeps the texts
  // readable even after an unregistration.
  dxPDFRegisterEngineTexts();
  return TdxResourceStringsRepository::Instance().GetText(id);
}
