/*
 * Builds signature fields in two ways: new ones for signing, around a signature and widget handed
 * in, and existing ones from the dictionaries of a loaded document. Reading enters through
 * ReadField for a field of the form tree, or through Parse for a field read alone under a full
 * name its caller worked out. Both routes use ReadSignature to fill the signature and the lock.
 * Only DoRead creates a widget for this class's own FWidget; without one, Widget() falls back to
 * the base class.
 */
#include "pdf/interactive/signature_field.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/repository/document_repository.h"

// FFullName copies FPartialName, so FPartialName must stay declared before it in the class:
// members are initialised in declaration order.
TdxPDFInteractiveFormSignatureField::TdxPDFInteractiveFormSignatureField(
    TdxPDFObject* parent, RefPtr<TdxPDFSignature> signature, RefPtr<TdxPDFWidgetAnnotation> widget)
    : TdxPDFInteractiveFormField(parent),
      FPartialName(TdxPDFUtils::GenerateGUID()),
      FFullName(FPartialName),
      FSignature(std::move(signature)),
      FWidget(std::move(widget)),
      FCanWriteSignature(true) {}

RefPtr<TdxPDFInteractiveFormSignatureField> TdxPDFInteractiveFormSignatureField::Parse(
    TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary,
    const std::string& fullName) {
  if (!dictionary) return nullptr;
  RefPtr<TdxPDFInteractiveFormSignatureField> field =
      TdxPDFObject::CreateEx<TdxPDFInteractiveFormSignatureField>(repository);
  // Set before Read, because DoRead puts the partial name here when the full name is still empty.
  field->FFullName = fullName;
  field->Read(dictionary);
  return field;
}

void TdxPDFInteractiveFormSignatureField::ReadField(TdxPDFDictionary* dictionary) {
  TdxPDFInteractiveFormField::ReadField(dictionary);
  if (!dictionary) return;
  FPartialName = Name();
  ReadSignature(dictionary);
}

void TdxPDFInteractiveFormSignatureField::DoRead(TdxPDFDictionary* dictionary) {
  FPartialName = dictionary->GetTextString("T");
  if (FFullName.empty()) FFullName = FPartialName;
  ReadSignature(dictionary);
  TdxPDFDocumentRepository* repository = GetRepository();
  auto resolve = [&](TdxPDFBase* value) -> TdxPDFDictionary* {
    if (!value) return nullptr;
    return repository ? repository->TryGetAsDictionary(value) : PDFCast<TdxPDFDictionary>(value);
  };
  TdxPDFDictionary* widget = nullptr;
  // A field and its widget may share one dictionary, so /Rect without /Subtype is enough to take
  // it as the widget. Otherwise the first kid is used and later kids are ignored.
  if (TdxPDFUtils::ConvertToStr(dictionary->GetValue("Subtype")) == "Widget" ||
      dictionary->Contains("Rect")) {
    widget = dictionary;
  } else if (TdxPDFArray* kids = dictionary->GetArray("Kids"); kids && kids->Count() > 0) {
    widget = resolve(kids->GetElement(0));
  }
  if (widget) {
    FWidget = TdxPDFObject::Create<TdxPDFWidgetAnnotation>(this);
    FWidget->Read(widget);
  }
}

void TdxPDFInteractiveFormSignatureField::ReadSignature(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  auto resolve = [&](TdxPDFBase* value) -> TdxPDFDictionary* {
    if (!value) return nullptr;
    return repository ? repository->TryGetAsDictionary(value) : PDFCast<TdxPDFDictionary>(value);
  };
  // A signature made for signing stands in the repository as the model object itself.
  TdxPDFBase* value = dictionary->GetValue("V");
  TdxPDFObject* model = nullptr;
  // A number that resolves to another kind of object gives null from the cast, and the value is
  // then parsed as a dictionary below.
  if (value && value->ObjectType() == otIndirectReference && repository &&
      repository->TryGetResolvedObject(value->Number(), model))
    FSignature.reset(dynamic_cast<TdxPDFSignature*>(model));
  if (!FSignature) FSignature = TdxPDFSignature::Parse(repository, resolve(value));
  FLock = TdxPDFSignatureFieldLock::Parse(repository, resolve(dictionary->GetValue("Lock")));
}
