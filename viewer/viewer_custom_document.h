#pragma once

#include "pdf/document/document.h"
#include "pdf/document/document_state.h"

class TdxPDFDocumentCustomViewer;

// The document state of a view: its scale and the factor from page units to
// the view's pixels.
class TdxPDFViewerCustomDocumentState : public TdxPDFDocumentState {
 public:
  TdxPDFViewerCustomDocumentState(TdxPDFDocument* document, TdxPDFDocumentCustomViewer* viewer);
  // The view's zoom factor / 100 on both axes (logical pixels are 96 DPI).
  TdxPointF ScaleFactor() const;
  // The tolerance in page units when a point is matched against text.
  TdxPointF TextExpansionFactor() const;
  TdxPointF DocumentToViewerFactor() const { return FDocumentToViewerFactor; }
  void CalculateScreenFactors();
  // Logical pixels per page unit of the page: scale × 96 / 72 × user unit.
  float RenderScale(const TdxPDFPage* page) const;

 private:
  TdxPointF FDocumentToViewerFactor{4.0f / 3, 4.0f / 3};
  TdxPointF FDPI{96, 96};
  TdxPDFDocumentCustomViewer* FViewer;
};

// The document a view shows: its state is the view's, and clearing it
// first lets the view drop its renderer (which waits for its tasks).
class TdxPDFViewerCustomDocument : public TdxPDFDocument {
 public:
  explicit TdxPDFViewerCustomDocument(TdxPDFDocumentCustomViewer* viewer) : FViewer(viewer) {}
  ~TdxPDFViewerCustomDocument() override;

 protected:
  std::unique_ptr<TdxPDFDocumentState> CreateState() override;
  void NotifyChanged() override;

 private:
  TdxPDFDocumentCustomViewer* FViewer;
};
