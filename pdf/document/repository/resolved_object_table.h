#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/resources/resources.h"

// The model objects a repository shares by object number: however many
// resource lists name object 12, they resolve to one model object.
struct TdxPDFResolvedObjectTable {
  std::mutex FLock;
  std::unordered_map<int32_t, RefPtr<TdxPDFObject>> FObjects;
  std::unordered_map<int32_t, RefPtr<TdxPDFResources>> FResources;

  // Decoded bytes of the content that forms and tiling patterns keep parsed.
  std::atomic<int64_t> FContentSize{0};

  // Empties the table; forms, patterns and resources that refer to each other
  // in a circle drop their content first so that they can go.
  void Release();
  // Counts content about to be kept parsed against the document's budget
  // (TdxPDFDocumentLimits::MaxDocumentContentSize); false, counting nothing, beyond it.
  bool ChargeContent(int64_t size);
  // Content charged before and no longer kept parsed.
  void ReturnContent(int64_t size);
};
