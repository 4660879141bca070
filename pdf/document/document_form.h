#pragma once

// The form interface the form library attaches to a document (TdxPDFForm::Of):
// the document owns it and drops it with its content (load, clear).
class IdxPDFDocumentForm {
 public:
  virtual ~IdxPDFDocumentForm() = default;
};
