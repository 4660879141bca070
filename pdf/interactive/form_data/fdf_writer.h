#pragma once

#include <string>

#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/writer/document_writer.h"

class TStream;
class TdxPDFFormData;

// The catalog of an FDF file: /FDF << /Fields [...] >> with one inline field
// dictionary per child of the tree's root (/T, then /Kids for a node with
// children or /V for one without).
class TdxFDFCatalog : public TdxPDFObject {
 public:
  TdxFDFCatalog(TdxPDFObject* parent, TdxPDFFormData* data) : TdxPDFObject(parent), FData(data) {}
  std::string GetTypeName() const override { return "Catalog"; }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 private:
  TdxPDFFormData* FData;
};

// An FDF file: "%FDF-1.2", the catalog as object 1, a trailer naming it as
// /Root, no cross-reference table and no "startxref".
class TdxFDFWriter : public TdxPDFDocumentCustomWriter {
 public:
  TdxFDFWriter(TStream* stream, TdxFDFCatalog* catalog);

 protected:
  std::string GetHeader() override { return "%FDF-1.2"; }
  bool IsPDFOutput() override { return false; }
  void WriteTrailerEntries(TdxPDFDictionary& dictionary) override;
  void RegisterRootObjects() override;

 private:
  TdxFDFCatalog* FCatalog;
};
