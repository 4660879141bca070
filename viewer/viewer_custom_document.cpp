/*
 * Ties a document to the view that shows it: the view's zoom sets the scale of its state, and a
 * change of the document makes the view renew its renderer.
 */
#include "viewer/viewer_custom_document.h"

#include "pdf/document/model/page_tree.h"
#include "viewer/document_custom_viewer.h"

TdxPDFViewerCustomDocumentState::TdxPDFViewerCustomDocumentState(TdxPDFDocument* document,
                                                                 TdxPDFDocumentCustomViewer* viewer)
    : TdxPDFDocumentState(document), FViewer(viewer) {}

TdxPointF TdxPDFViewerCustomDocumentState::ScaleFactor() const {
  float scale = FViewer ? FViewer->ZoomFactor() / 100.0f : 1.0f;
  return {scale, scale};
}

TdxPointF TdxPDFViewerCustomDocumentState::TextExpansionFactor() const {
  TdxPointF scale = ScaleFactor();
  // Dividing by the scale keeps the tolerance the same size on screen: at a zoom of 200 it is 7.5
  // by 2.5 page units.
  return {15 / scale.X, 5 / scale.Y};
}

void TdxPDFViewerCustomDocumentState::CalculateScreenFactors() {
  FDocumentToViewerFactor = {FDPI.X / 72, FDPI.Y / 72};
}

float TdxPDFViewerCustomDocumentState::RenderScale(const TdxPDFPage* page) const {
  // Without a page, or with a user unit of 0 or less, 1 is used. A zoom of 150 and a user unit of
  // 2 give 1.5 × 4/3 × 2 = 4.
  float userUnit = page && page->UserUnit() > 0 ? static_cast<float>(page->UserUnit()) : 1.0f;
  return ScaleFactor().X * FDocumentToViewerFactor.X * userUnit;
}

TdxPDFViewerCustomDocument::~TdxPDFViewerCustomDocument() {
  FViewer = nullptr;
}

std::unique_ptr<TdxPDFDocumentState> TdxPDFViewerCustomDocument::CreateState() {
  return FViewer->CreateDocumentState(this);
}

void TdxPDFViewerCustomDocument::NotifyChanged() {
  if (!FViewer || FViewer->IsDestroying()) return;
  FViewer->DocumentUnloadedHook();
  FViewer->RecreateRenderer();
}
