/*
 * Forwards what model objects report or ask to the repository; with no repository, changes are
 * dropped and the other two calls return false.
 */
#include "pdf/document/repository/document_repository_parent.h"

#include "pdf/document/repository/document_repository.h"

void TdxPDFDocumentRepositoryParent::Changed(TdxPDFDocumentChanges changes) {
  if (IsChangeNotificationLocked()) return;
  if (FRepository) FRepository->Changed(changes);
}

bool TdxPDFDocumentRepositoryParent::RunBatch(const std::function<void()>& proc) {
  if (!FRepository) return false;
  FRepository->PerformBatchOperation(proc);
  return true;
}

bool TdxPDFDocumentRepositoryParent::FindRepositoryObject(int32_t number,
                                                          TdxPDFBase*& object) const {
  if (!FRepository) return false;
  // True means only that the repository was asked; object is null for a missing number.
  object = FRepository->GetObject(number);
  return true;
}
