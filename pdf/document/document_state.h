#pragma once

#include "pdf/document/document_change.h"

class TdxPDFDocument;

// What the document shares with the viewer about its display. The viewer's
// document makes its own kind, which follows the document's change sets.
class TdxPDFDocumentState {
 public:
  explicit TdxPDFDocumentState(TdxPDFDocument* document) : FDocument(document) {}
  virtual ~TdxPDFDocumentState() = default;

  TdxPDFDocument* Document() const { return FDocument; }
  // The document has no page.
  bool IsEmpty() const;
  // Each change set of the document; nothing here.
  virtual void Update(TdxPDFDocumentChanges) {}

 private:
  TdxPDFDocument* FDocument;
};
