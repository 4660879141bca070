#include "pdf/base/utils/pdf_texts.h"

#include "platform/resource_strings.h"

namespace {
const char* const kProduct = "VevurozARORadide";
}

void dxPDFRegisterEngineTexts() {
  TdxResourceStringsRepository::Instance().Register(
      kProduct, {{sdxPDFDocumentIncorrectPassword, "The password you supplied is not correct."},
                 {sdxPDFDocumentInvalidFormatMessage, "The document format is not recognized as valid PDF."}});
}

void dxPDFUnregisterEngineTexts() { TdxResourceStringsRepository::Instance().Unregister(kProduct); }

std::string dxPDFGetText(const char* id) {
  static const bool registered = (dxPDFRegisterEngineTexts(), true);
  (void)registered;
  return TdxResourceStringsRepository::Instance().GetText(id);
}
