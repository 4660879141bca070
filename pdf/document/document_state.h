#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "pdf/document/objects/document_change.h"
#include "platform/geometry.h"

class IdxPDFAnnotationState;
class IdxPDFRepositoryFontStorage;
class TdxPDFCatalog;
class TdxPDFDictionary;
class TdxPDFDocument;
class TdxPDFDocumentImageDataStorage;
class TdxPDFDocumentState;
class TdxPDFPage;
class TdxPDFPageList;

// What the viewer and the renderer keep about one page.
class TdxPDFPageState {
 public:
  TdxPDFPageState(TdxPDFDocumentState* documentState, int pageIndex, TdxPDFPage* page);
  ~TdxPDFPageState();
  TdxPDFDocumentState* DocumentState() const { return FDocumentState; }
  // The page and index it was made with, even after pages move.
  TdxPDFPage* Page() const { return FPage; }
  int PageIndex() const { return FPageIndex; }
  // One state per annotation of the page, in the page's order; made once.
  const std::vector<std::unique_ptr<IdxPDFAnnotationState>>& AnnotationStateList();

 private:
  TdxPDFDocumentState* FDocumentState;
  TdxPDFPage* FPage;
  int FPageIndex;
  std::once_flag FAnnotationStatesMade;
  std::unique_ptr<std::vector<std::unique_ptr<IdxPDFAnnotationState>>> FAnnotationStates;
};

// What the document shares with the viewer and the renderer about its
// display: quick access to the catalog and pages, one page state per page
// index made on demand, the view rotation. The viewer's document makes its
// own kind, which follows the document's change sets.
class TdxPDFDocumentState {
 public:
  explicit TdxPDFDocumentState(TdxPDFDocument* document) : FDocument(document) {}
  virtual ~TdxPDFDocumentState() = default;

  TdxPDFDocument* Document() const { return FDocument; }
  TdxPDFCatalog* Catalog() const;
  // The catalog's page list; null without a catalog.
  TdxPDFPageList* Pages() const;
  // The catalog's /AcroForm dictionary; null without one. (The form's field
  // model stands here once the document has one.)
  TdxPDFDictionary* AcroForm() const;
  // The document's decoded-image cache and font storage; null without a repository.
  TdxPDFDocumentImageDataStorage* ImageDataStorage() const;
  IdxPDFRepositoryFontStorage* FontDataStorage() const;
  // The document has no page.
  bool IsEmpty() const;
  // The state of the page at the index, made on first use; std::out_of_range
  // for an index outside the page list. Renderers on several threads may
  // ask at once.
  TdxPDFPageState* GetPageState(int pageIndex);
  TcxRotationAngle RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(TcxRotationAngle angle) { FRotationAngle = angle; }
  // Each change set of the document; nothing here.
  virtual void Update(TdxPDFDocumentChanges) {}

 private:
  TdxPDFDocument* FDocument;
  std::mutex FPageStatesLock;
  std::map<int, std::unique_ptr<TdxPDFPageState>> FPageStates;
  TcxRotationAngle FRotationAngle = ra0;
};
