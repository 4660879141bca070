#pragma once

#include <functional>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/document/document_change.h"

class TdxPDFObject;
class TdxPDFDocumentRepositoryParent;

// The object store of one open document. For now it holds what the model
// objects need of it: the root of their parent chains and the way their
// changes reach the document.
class TdxPDFDocumentRepository : public TdxPDFCustomRepository {
 public:
  TdxPDFDocumentRepository();
  ~TdxPDFDocumentRepository() override;

  // The default parent of every model object made here.
  TdxPDFObject* Parent() const;

  // A change set of the model; the document merges and delivers it. Nothing
  // yet: there is no document to tell.
  virtual void Changed(TdxPDFDocumentChanges changes);
  // One change added to the document's pending set without delivering it.
  virtual void IncludeChange(TdxPDFDocumentChange change);
  // Runs the procedure inside one document update; nothing for an empty one.
  virtual void PerformBatchOperation(const std::function<void()>& proc);

 private:
  RefPtr<TdxPDFDocumentRepositoryParent> FParent;
};
