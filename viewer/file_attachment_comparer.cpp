/*
 * Orders file attachments by name, either pair by pair through the call operator or as a whole
 * list through Sorted, which computes the names up front.
 */
#include "viewer/file_attachment_comparer.h"

#include <algorithm>
#include <string>
#include <utility>

#include "pdf/document/model/file_attachment.h"

bool TdxPDFFileAttachmentComparer::operator()(const TdxPDFFileAttachment* a,
                                              const TdxPDFFileAttachment* b) const {
  // Bytes, not the locale: the same order everywhere.
  return a->FileName() < b->FileName();
}

std::vector<TdxPDFFileAttachment*> TdxPDFFileAttachmentComparer::Sorted(
    std::vector<TdxPDFFileAttachment*> list) {
  // Each name made safe once, not once a comparison.
  std::vector<std::pair<std::string, TdxPDFFileAttachment*>> named;
  named.reserve(list.size());
  for (TdxPDFFileAttachment* attachment : list)
    named.emplace_back(attachment->FileName(), attachment);
  // Attachments with equal names keep the order they had in the given list.
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The parameter is already a copy, so it is overwritten and returned without touching the
  // caller's list.
  for (size_t i = 0; i < named.size(); ++i) list[i] = named[i].second;
  return list;
}
