/*
 * Reads one signature reference: its digest name, then the transform method that its dictionary
 * names. DoRead looks the name up in the object-class registry, creates the object and lets it
 * read its own parameters. The digest name is kept even when no transform method results.
 */
#include "pdf/interactive/signature_reference.h"

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/repository/document_repository.h"

void TdxPDFSignatureReference::DoRead(TdxPDFDictionary* dictionary) {
  FDigestMethod = dictionary->GetString("DigestMethod", "MD5");
  // Cleared first, so that each early return below leaves no transform method from an earlier
  // read.
  FTransformMethod = nullptr;
  const std::string methodName = TdxPDFUtils::ConvertToStr(dictionary->GetValue("TransformMethod"));
  if (methodName.empty()) return;
  // A reference to something other than the catalog says nothing of the document.
  if (dictionary->Contains("Data")) {
    int32_t number = dxPDFUndefinedNumber;
    TdxPDFDocumentRepository* repository = GetRepository();
    auto* document = repository ? dynamic_cast<TdxPDFDocument*>(repository->Document()) : nullptr;
    // The test compares object numbers, so /Data must be an indirect reference; a dictionary
    // written in place is turned down.
    if (!document || !dictionary->TryGetReference("Data", number) ||
        !TdxPDFUtils::IsIntegerValid(number) || number != document->RootObjectNumber())
      return;
  }
  // Has to come before the lookup, which finds the classes only once they are registered.
  RegisterSignatureModelClasses();
  const TdxPDFObjectClass* cls = GetPDFObjectClass(methodName);
  if (!cls) return;
  RefPtr<TdxPDFObject> method = cls->Create(this);
  auto* transform = dynamic_cast<TdxPDFCustomSignatureTransformMethod*>(method.get());
  if (!transform) return;
  transform->Read(dictionary->GetDictionary("TransformParams"));
  FTransformMethod.reset(transform);
}
