#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pdf/document/model/pdf_object.h"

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
  // Sets an entry of the catalog dictionary that no model reads yet (/Names,
  // /Outlines); a new document gets a dictionary for it.
  void SetRawEntry(std::string_view key, RefPtr<TdxPDFBase> value);
  // No pages.
  bool IsEmpty() const;

  // The form says signatures exist (/SigFlags), or a signature field carries a value.
  bool HasSignatures() const;
  // Takes the signature fields out of the form (and /SigFlags with them). The
  // objects taken out, the fields and every widget below them, are added to
  // the sets: by number when indirect, by address in any case.
  void RemoveSignatureFields(std::unordered_set<int32_t>& numbers,
                             std::unordered_set<const TdxPDFBase*>& objects);
  // The top-level fields of the form, resolved; empty without a form.
  std::vector<TdxPDFDictionary*> GetFields() const;
  // Adds top-level fields (by their object numbers) to the form, making a
  // form when there is none.
  void AddFields(const std::vector<int32_t>& numbers);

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
