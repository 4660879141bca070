/*
 * Turns the document's root dictionary into a page list, metadata and raw optional objects, and
 * puts them back together on save. Reading keeps the source dictionary, because names and outlines
 * are looked up in it on demand rather than copied into fields. A missing page tree aborts the
 * read, while a malformed optional entry counts as absent. The page list calls back into the
 * catalog when a page is deleted, so that the open action does not keep pointing at it.
 */
#include "pdf/document/catalog.h"

#include <exception>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document_information.h"
#include "pdf/document/document_repository.h"
#include "pdf/document/page_tree.h"
#include "pdf/document/writer_dictionary.h"
#include "pdf/document/writer_helper.h"

TdxPDFCatalog::~TdxPDFCatalog() {
  // The callback holds a raw pointer to this catalog, and the page list is reference-counted and
  // may outlive it.
  if (FPages) FPages->FOnPageDeleting = nullptr;
}

void TdxPDFCatalog::CreateSubObjects() {
  FPages = TdxPDFObject::Create<TdxPDFPageList>(this);
  FPages->FOnPageDeleting = [this](TdxPDFPage* page) { PageDeleting(page); };
  FMetadata = TdxPDFObject::Create<TdxPDFMetadata>(this);
}

void TdxPDFCatalog::DoRead(TdxPDFDictionary* dictionary) {
  // Must come first: GetOptionalDictionary below looks in this field, not in the parameter.
  FDictionary.reset(dictionary);
  TdxPDFDictionary* pages = dictionary->GetDictionary("Pages");
  if (!pages) TdxPDFUtils::Abort();
  FPages->RunWithoutNotifications([&] {
    FPages->ResetObject();
    FPages->Read(pages);
  });
  // The members below are optional: one that cannot be read is left out
  // rather than making the whole file unopenable.
  try {
    FOpenAction.reset(dictionary->GetObject("OpenAction"));
    // Only an array (destination) or a dictionary (action) is kept; a number, for example, is
    // dropped.
    if (FOpenAction && !PDFCast<TdxPDFArray>(FOpenAction.get()) &&
        !PDFCast<TdxPDFDictionary>(FOpenAction.get()))
      FOpenAction = nullptr;
  } catch (const std::exception&) {
    FOpenAction = nullptr;
  }
  FAcroForm.reset(GetOptionalDictionary("AcroForm"));
  try {
    TdxPDFStream* metadata = nullptr;
    if (dictionary->TryGetStream("Metadata", metadata)) FMetadata->ReadFromStream(metadata);
  } catch (const std::exception&) {
    FMetadata->Clear();
  }
}

TdxPDFDictionary* TdxPDFCatalog::GetOptionalDictionary(std::string_view key) const {
  if (!FDictionary) return nullptr;
  try {
    return FDictionary->GetDictionary(key);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool TdxPDFCatalog::HasFields() const {
  if (!FAcroForm) return false;
  // A malformed field list counts as no fields, which also makes Write leave the form out.
  try {
    TdxPDFArray* fields = FAcroForm->GetArray("Fields");
    return fields && fields->Count() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

TdxPDFDictionary* TdxPDFCatalog::Names() const {
  return GetOptionalDictionary("Names");
}

TdxPDFDictionary* TdxPDFCatalog::Outlines() const {
  return GetOptionalDictionary("Outlines");
}

bool TdxPDFCatalog::IsEmpty() const {
  return FPages->Count() == 0;
}

void TdxPDFCatalog::PageDeleting(TdxPDFPage* page) {
  // An open destination on the deleted page goes to no page.
  auto* destination = PDFCast<TdxPDFArray>(FOpenAction.get());
  if (!destination || destination->Count() == 0) return;
  TdxPDFBase* target = destination->GetElement(0);
  // Pages are matched by object number, so a destination whose first element is not an indirect
  // reference is left alone.
  if (target->ObjectType() != otIndirectReference || target->Number() != page->Number()) return;
  // The change goes into a copy, so the array that was read stays as it was. With page object 12
  // deleted, [12 0 R /Fit] becomes [null /Fit].
  RefPtr<TdxPDFArray> copy = MakeRef<TdxPDFArray>();
  for (const auto& element : destination->ElementList()) copy->Add(element);
  copy->SetElement(0, nullptr);
  FOpenAction = copy;
}

void TdxPDFCatalog::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.AddReference("Pages", static_cast<TdxPDFObject*>(FPages.get()));
  dictionary.AddReference("Outlines", static_cast<TdxPDFBase*>(Outlines()));
  dictionary.AddReference("Metadata", static_cast<TdxPDFObject*>(FMetadata.get()));
  if (TdxPDFDictionary* names = Names()) dictionary.Add("Names", names);
  // An action dictionary is written as a reference, a destination array directly inside the
  // catalog.
  if (PDFCast<TdxPDFDictionary>(FOpenAction.get()))
    dictionary.AddReference("OpenAction", FOpenAction.get());
  else if (FOpenAction)
    dictionary.Add("OpenAction", FOpenAction);
  if (HasFields()) dictionary.AddReference("AcroForm", static_cast<TdxPDFBase*>(FAcroForm.get()));
}
