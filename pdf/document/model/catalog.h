#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pdf/document/model/bookmark.h"
#include "pdf/document/objects/pdf_object.h"

class TdxPDFArray;
class TdxPDFCustomAction;
class TdxPDFCustomDestination;
class TdxPDFDictionary;
class TdxPDFDocumentNames;
class TdxPDFFileAttachmentList;
class TdxPDFInteractiveForm;
class TdxPDFOutlines;
class TdxPDFMetadata;
class TdxPDFPage;
class TdxPDFPageList;

// The document catalog: the page list, the XMP metadata, and the document-level
// objects hanging off /Root. The open action, the interactive form, the name
// trees and the outlines are kept as the file's raw objects, so that a save
// writes them back; the navigation model (names, outlines, bookmarks,
// attachments, open action) is read from them on first use, and a save
// writes from it what it changed.
class TdxPDFCatalog : public TdxPDFObject, public IdxPDFBookmarkParent {
 public:
  static constexpr std::string_view ClassTypeName = "Catalog";
  explicit TdxPDFCatalog(TdxPDFObject* parent);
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
  // An XFA form, /DA, /DR or /NeedAppearances true in the form dictionary.
  bool HasFormOnlyContent() const;
  // The field model of /AcroForm, read on first use and read anew after
  // ResetInteractiveForm (and when field kinds were registered since); an
  // empty form without /AcroForm. Used on the thread that edits the document.
  TdxPDFInteractiveForm* InteractiveForm();
  // The /AcroForm dictionary, made (empty) when there is none.
  TdxPDFDictionary* EnsureAcroForm();
  // Drops the field model (fields deleted, pages removed): the next use reads
  // it from the dictionaries, which hold every change made through it.
  void ResetInteractiveForm();
  // Counts the field models read: holders of fields of an older one know
  // they are detached.
  int64_t InteractiveFormGeneration() const { return FInteractiveFormGeneration; }
  // The /Names and /Outlines dictionaries, or null.
  TdxPDFDictionary* Names() const;
  TdxPDFDictionary* Outlines() const;
  // Sets an entry of the catalog dictionary that no model reads yet (/Names,
  // /Outlines); a new document gets a dictionary for it.
  void SetRawEntry(std::string_view key, RefPtr<TdxPDFBase> value);
  // No pages.
  bool IsEmpty() const;

  // The navigation model, each read on first use and kept. Used on the thread
  // that loads, edits and saves the document.
  // The name trees; empty ones when the file has none.
  TdxPDFDocumentNames* DocumentNames();
  // The outline tree (rebuilt from the bookmarks when they were edited); null without one.
  TdxPDFOutlines* GetOutlines();
  // The editable bookmarks, built from the outlines.
  TdxPDFBookmarkList& Bookmarks();
  TdxPDFFileAttachmentList& FileAttachments();
  // The same list, read only as far as it was (RefreshSome reads on); the
  // list above finishes the read first.
  TdxPDFFileAttachmentList& FileAttachmentsBeingRead();
  // A named destination: the /Dests name tree, then the catalog's /Dests dictionary.
  RefPtr<TdxPDFCustomDestination> FindDestination(std::string_view name);
  // /OpenAction as a destination (its page resolved), or as an action; null otherwise.
  TdxPDFCustomDestination* OpenDestination();
  TdxPDFCustomAction* GetOpenAction();
  // For each page, each annotation dictionary until the function answers true.
  void EnumAnnotations(
      const std::function<bool(TdxPDFPage* page, TdxPDFDictionary* annotation)>& func);
  // The outline model when it differs from the file's tree (pages deleted,
  // bookmarks edited); null when the tree as read still holds.
  TdxPDFOutlines* ChangedOutlines();
  // Appends the items under an outline root of this document to the changed
  // outline model; false, and nothing done, when there is none.
  bool AppendToChangedOutlines(TdxPDFDictionary* root);
  // Forgets the navigation models the raw entries were changed under (after pages were cloned in).
  void Refresh();

  TdxPDFCatalog* GetCatalog() override { return this; }
  void BookmarksChanged() override;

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
  void DeleteDestinations(TdxPDFPage* page);
  void DeleteOutlines(TdxPDFPage* page);
  void DeleteLinks(TdxPDFPage* page);
  void DeleteFields(TdxPDFPage* page);
  TdxPDFDictionary* GetOptionalDictionary(std::string_view key) const;
  void ReadOpenAction();
  void ResetNavigation(std::string_view key);

  RefPtr<TdxPDFDictionary> FAcroForm;
  RefPtr<TdxPDFInteractiveForm> FInteractiveForm;
  int64_t FInteractiveFormGeneration = 0;
  RefPtr<TdxPDFDictionary> FDictionary;
  RefPtr<TdxPDFMetadata> FMetadata;
  RefPtr<TdxPDFBase> FOpenAction;
  RefPtr<TdxPDFPageList> FPages;
  // After the pages: they go first, so nothing they hold outlives the page list.
  std::recursive_mutex FNavigationLock;
  RefPtr<TdxPDFDocumentNames> FNames;
  RefPtr<TdxPDFOutlines> FOutlines;
  std::unique_ptr<TdxPDFBookmarkList> FBookmarks;
  std::unique_ptr<TdxPDFFileAttachmentList> FFileAttachments;
  RefPtr<TdxPDFCustomAction> FOpenActionModel;
  RefPtr<TdxPDFCustomDestination> FOpenDestination;
  bool FNeedReadOutlines = true;
  bool FNeedReadOpenAction = true;
  bool FIsBookmarksChanged = false;
};
