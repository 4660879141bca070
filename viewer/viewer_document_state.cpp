/*
 * Collects what can be hit and selected on a page, as the viewer's options allow, and keeps it per
 * page until the document changes. A change of the interactive layer also clears the highlights,
 * the selection and the recognised text, since they were made from the old field values.
 */
#include "viewer/viewer_document_state.h"

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/scope_exit.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_text_search.h"

TdxPDFViewerDocumentState::TdxPDFViewerDocumentState(TdxPDFDocument* document,
                                                     TdxPDFCustomViewer* viewer)
    : TdxPDFViewerCustomDocumentState(document, viewer), FViewer(viewer) {}

TdxPDFRecognitionObjects TdxPDFViewerDocumentState::GetRecognitionObjects() const {
  TdxPDFRecognitionObjects objects{rmImages, rmText};
  if (FViewer->OptionsSelection()->Annotations()) objects.insert(rmAnnotations);
  if (!FViewer->OptionsSelection()->Images()) objects.erase(rmImages);
  if (!FViewer->OptionsSelection()->Text()) objects.erase(rmText);
  if (FViewer->OptionsForm()->AllowEdit()) objects.insert(rmExcludeField);
  return objects;
}

// The cache owns the result, so the pointer is good only until the contents are cleared, as Update
// does. The options are read when a page's content is made, so a later change of them doesn't
// reach a cached page. Null results are not cached.
TdxPDFViewerDocumentState::TPageContent* TdxPDFViewerDocumentState::GetPageContent(int pageIndex) {
  auto found = FPageContentCache.find(pageIndex);
  if (found != FPageContentCache.end()) return found->second.get();
  TdxPDFDocument* document = Document();
  if (!document || pageIndex < 0 || pageIndex >= document->PageCount()) return nullptr;
  TdxPDFPage* page = document->GetPageInfo(pageIndex).FPage;
  if (!page) return nullptr;
  const TdxPDFRecognitionObjects objects = GetRecognitionObjects();
  const bool allowEdit = FViewer->OptionsForm()->AllowEdit();
  auto content = std::make_unique<TPageContent>();
  {
    // Made for the viewer and released here: only this cache keeps it.
    RefPtr<TdxPDFRecognizedContent> recognized = TdxPDFRecognizedContent::Create(page, objects);
    if (recognized) {
      content->TextLines = recognized->TextLines;
      content->Images = recognized->Images;
    }
  }
  // ContentList holds plain pointers; the references in Images and Annotations keep the objects
  // alive. Images come before annotations.
  for (const RefPtr<TdxPDFImage>& image : content->Images)
    content->ContentList.push_back(image.get());
  if (objects.count(rmAnnotations) || allowEdit) {
    if (RefPtr<TdxPDFPageData> data = page->GetPageData())
      for (const RefPtr<TdxPDFCustomAnnotation>& annotation : data->AnnotationObjects(page)) {
        const bool widget = annotation->Subtype() == "Widget";
        const bool wanted = objects.count(rmAnnotations) || (allowEdit && widget);
        // A widget is taken only while the form may be edited, even if annotations can be
        // selected. Other annotations need the annotation option.
        if (wanted && (!widget || allowEdit)) content->Annotations.push_back(annotation);
      }
  }
  for (const RefPtr<TdxPDFCustomAnnotation>& annotation : content->Annotations)
    content->ContentList.push_back(annotation.get());
  TPageContent* result = content.get();
  FPageContentCache[pageIndex] = std::move(content);
  return result;
}

// The cached contents go on every change, even while the viewer is being destroyed; its
// highlights, selection and search are left alone then.
void TdxPDFViewerDocumentState::Update(TdxPDFDocumentChanges changes) {
  TdxPDFViewerCustomDocumentState::Update(changes);
  ClearPageContents();
  if (FViewer->IsDestroying()) return;
  if (changes.Contains(dcInteractiveLayer)) {
    // An edited field: hits and the selection no longer match the page.
    FViewer->Highlights().Clear();
    // This goes before the pages' recognised text is packed below. A search still running is not
    // reset.
    FViewer->Selection().Clear();
    // The pages' recognised text holds the old values, however they were
    // set (the editor, the form's fields, an import of form data): a search
    // starts anew and the text is recognised again when next asked for.
    if (TdxPDFViewerTextSearch* search = FViewer->TextSearch(); search && !search->IsSearching())
      search->ResetSearch();
    if (TdxPDFDocument* document = Document(); document && document->Catalog())
      if (TdxPDFPageList* pages = document->Catalog()->Pages())
        for (int i = 0; i < pages->Count(); ++i) pages->GetPage(i)->PackRecognizedContent();
    FViewer->viewport()->update();
  }
}
