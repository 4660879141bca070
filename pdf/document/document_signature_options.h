#pragma once

class TdxPDFDocumentCustomWriter;

// What a save asks of the signature options that the signature library
// attaches to a document (TdxPDFSignatureOptions::Of): the checks made before
// the target is touched, the signature field added before the file is
// written, the signature patched into the written file, and the field taken
// out again when the save fails.
class IdxPDFDocumentSignatureOptions {
 public:
  virtual ~IdxPDFDocumentSignatureOptions() = default;
  // Raises when the request cannot sign.
  virtual void CheckCanSave() const = 0;
  // Adds the signature field of the request when signing is enabled.
  virtual void CreateSignature() = 0;
  // Fills the signature created into the file the writer has just written.
  virtual void PatchSignature(TdxPDFDocumentCustomWriter& writer) = 0;
  // After the save: a failed one takes the field created out again.
  virtual void FinishSave(bool succeeded) = 0;
  // The form's signature fields changed.
  virtual void Refresh() = 0;
};
