#include "pdf/document/document_repository.h"

#include "pdf/document/pdf_object.h"

TdxPDFDocumentRepository::TdxPDFDocumentRepository()
    : FParent(TdxPDFObject::Create<TdxPDFDocumentRepositoryParent>(nullptr, this)) {}

TdxPDFDocumentRepository::~TdxPDFDocumentRepository() {
  // A model object that outlives the repository must not reach it through its root.
  FParent->SetRepository(nullptr);
}

TdxPDFObject* TdxPDFDocumentRepository::Parent() const {
  return FParent.get();
}

void TdxPDFDocumentRepository::Changed(TdxPDFDocumentChanges) {}

void TdxPDFDocumentRepository::IncludeChange(TdxPDFDocumentChange) {}

void TdxPDFDocumentRepository::PerformBatchOperation(const std::function<void()>& proc) {
  if (proc) proc();
}
