#pragma once

#include <functional>

#include "pdf/document/objects/pdf_object.h"

// The root of every parent chain inside a document: made by the repository,
// it answers that repository, takes its objects' changes and batches to it and
// finds objects by number in it.
class TdxPDFDocumentRepositoryParent : public TdxPDFObject {
 public:
  explicit TdxPDFDocumentRepositoryParent(TdxPDFObject* parent,
                                          TdxPDFDocumentRepository* repository = nullptr)
      : TdxPDFObject(parent), FRepository(repository) {}
  TdxPDFDocumentRepository* GetRepository() const override { return FRepository; }
  // The repository lets go of its root when it goes.
  void SetRepository(TdxPDFDocumentRepository* repository) { FRepository = repository; }

  void Changed(TdxPDFDocumentChanges changes) override;

 protected:
  bool RunBatch(const std::function<void()>& proc) override;
  bool FindRepositoryObject(int32_t number, TdxPDFBase*& object) const override;

 private:
  TdxPDFDocumentRepository* FRepository;
};
