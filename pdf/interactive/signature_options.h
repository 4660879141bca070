#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/document/document_signature_options.h"
#include "pdf/interactive/signature_field.h"
#include "pdf/interactive/signature_field_info.h"

class TdxPDFArray;
class TdxPDFDictionary;
class TdxPDFDocument;

// What the document's next save signs with, and the signatures the document
// already carries (read from its form on first use). The document holds them;
// Of attaches them on first use.
class TdxPDFSignatureOptions : public IdxPDFDocumentSignatureOptions {
 public:
  explicit TdxPDFSignatureOptions(TdxPDFDocument* document);
  ~TdxPDFSignatureOptions() override;
  // The options of the document, attached when it has none yet.
  static TdxPDFSignatureOptions& Of(TdxPDFDocument& document);
  TdxPDFSignatureOptions(const TdxPDFSignatureOptions&) = delete;
  TdxPDFSignatureOptions& operator=(const TdxPDFSignatureOptions&) = delete;
  // Enabled and the request; the document and the embedded list stay.
  void Assign(const TdxPDFSignatureOptions& source);

  // Sign on the next save.
  bool Enabled = false;
  TdxPDFSignatureFieldInfo& Signature() { return FSignature; }
  void SetSignature(const TdxPDFSignatureFieldInfo& value) { FSignature.Assign(value); }

  // One request per signature field of the document, described from its signature.
  int EmbeddedSignatureCount();
  const TdxPDFSignatureFieldInfo& EmbeddedSignatures(int index);
  bool IsDocumentSigned() { return EmbeddedSignatureCount() > 0; }
  // The embedded list is read again on next use (the form changed).
  void Refresh() override;

  // Not enabled, no certificate, empty texts.
  void Reset();
  // Before anything is written: EdxPDFException "Cannot sign the document.
  // The signature information is incomplete." for an incomplete request, and
  // a trial signing, so that a key that signs nothing fails the save before
  // the target is touched; an appearance must be on a page of the document.
  void CheckCanSave() const override;

  // Signing on save. The signature field of the request goes into the form
  // (its widget on the request's page and rectangle, or an invisible one on
  // the first page) with its signature; nothing when signing is not enabled.
  void CreateSignature() override;
  // The signature created fills its runs in the file the writer has written.
  void PatchSignature(TdxPDFDocumentCustomWriter& writer) override;
  // A save that succeeded keeps the field (the document is signed now); one
  // that failed takes it out again, so the document is as it was and later
  // saves are not refused for it.
  void FinishSave(bool succeeded) override;
  // The signature the last signing save created; null without one.
  TdxPDFSignature* CreatedSignature() const;

 private:
  struct TCreatedField;
  void ReadEmbeddedSignatures();
  void RemoveCreatedSignature();
  void KeepCreatedSignature();
  // "The page index should be in the range from 0 to N." for a page the document lacks.
  void CheckPageIndex(int pageIndex) const;

  TdxPDFDocument* FDocument;
  TdxPDFSignatureFieldInfo FSignature;
  bool FEmbeddedRead = false;
  std::vector<RefPtr<TdxPDFInteractiveFormSignatureField>> FEmbeddedFields;
  std::vector<std::unique_ptr<TdxPDFSignatureFieldInfo>> FEmbeddedSignatures;
  std::unique_ptr<TCreatedField> FCreated;
  RefPtr<TdxPDFSignature> FKept;
};
