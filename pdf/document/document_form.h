#pragma once

class TdxPDFDocument;

// The form interface the form library attaches to a document (TdxPDFForm::Of):
// the document owns it and drops it with its content (load, clear).
class IdxPDFDocumentForm {
 public:
  virtual ~IdxPDFDocumentForm() = default;
  // The content it was read from moved to another document (TakeLoaded).
  virtual void MovedTo(TdxPDFDocument* document) = 0;
};
