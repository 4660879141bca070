#pragma once

#include <string>
#include <string_view>

#include "pdf/document/pdf_object.h"

class TdxPDFArray;
class TdxPDFDictionary;
class TdxPDFMetadata;
class TdxPDFPage;
class TdxPDFPageList;

// The document catalog: the page list, the XMP metadata, and the document-level
// objects hanging off /Root. The open action, the interactive form, the name
// trees and the outlines are kept as the file's raw objects, so that a save
// writes them back, until their models read them.
class TdxPDFCatalog : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Catalog";
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  ~TdxPDFCatalog() override;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  TdxPDFPageList* Pages() const { return FPages.get(); }
  TdxPDFMetadata* Metadata() const { return FMetadata.get(); }
  // The catalog dictionary read; null for a new document.
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }

  // /OpenAction: an action dictionary or a destination array; null without one.
  TdxPDFBase* OpenAction() const { return FOpenAction.get(); }
  // The /AcroForm dictionary, or null.
  TdxPDFDictionary* AcroForm() const { return FAcroForm.get(); }
  // True when the form has at least one field.
  bool HasFields() const;
  // The /Names and /Outlines dictionaries, or null.
  TdxPDFDictionary* Names() const;
  TdxPDFDictionary* Outlines() const;
  // No pages.
  bool IsEmpty() const;

  // Reads the page tree (a catalog without /Pages is the silent abort); a bad
  // optional member (open action, form, metadata) is dropped.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void CreateSubObjects() override;
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  void PageDeleting(TdxPDFPage* page);
  TdxPDFDictionary* GetOptionalDictionary(std::string_view key) const;

  RefPtr<TdxPDFDictionary> FAcroForm;
  RefPtr<TdxPDFDictionary> FDictionary;
  RefPtr<TdxPDFMetadata> FMetadata;
  RefPtr<TdxPDFBase> FOpenAction;
  RefPtr<TdxPDFPageList> FPages;
};
