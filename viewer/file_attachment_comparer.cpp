#include "viewer/file_attachment_comparer.h"

#include <algorithm>

#include "pdf/document/model/file_attachment.h"

bool TdxPDFFileAttachmentComparer::operator()(const TdxPDFFileAttachment* a,
                                              const TdxPDFFileAttachment* b) const {
  // Bytes, not the locale: the same order everywhere.
  return a->FileName() < b->FileName();
}

std::vector<TdxPDFFileAttachment*> TdxPDFFileAttachmentComparer::Sorted(
    std::vector<TdxPDFFileAttachment*> list) {
  std::stable_sort(list.begin(), list.end(), TdxPDFFileAttachmentComparer());
  return list;
}
