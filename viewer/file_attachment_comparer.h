#pragma once

#include <vector>

class TdxPDFFileAttachment;

// The order of the attachments page: file names compared ordinally,
// case-sensitive, so "A.txt" comes before "a.txt" before "b.txt".
class TdxPDFFileAttachmentComparer {
 public:
  bool operator()(const TdxPDFFileAttachment* a, const TdxPDFFileAttachment* b) const;
  // A sorted copy; the document's list keeps its own order.
  static std::vector<TdxPDFFileAttachment*> Sorted(std::vector<TdxPDFFileAttachment*> list);
};
