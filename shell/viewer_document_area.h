#pragma once

#include "pdf/document/document.h"
#include "shell/document_area.h"

class TdxPDFDocumentCustomViewer;

// The document area over the viewer's document view: the pages in rows,
// scrolled and zoomed, rendered in the background at the screen's pixel
// ratio. The view is a child widget of the window; this adapter only
// translates the window's requests and the view's events.
class TqvViewerDocumentArea : public IqvDocumentArea, private IdxPDFDocumentListener {
 public:
  explicit TqvViewerDocumentArea(QWidget* parent);
  ~TqvViewerDocumentArea() override;

  TdxPDFDocumentCustomViewer* Viewer() const { return FViewer; }
  QWidget* Widget() override;
  void LoadFromFile(const std::string& fileName) override;
  void Clear() override;
  bool IsDocumentLoaded() const override;
  TdxPDFDocument* Document() override;
  int PageCount() const override;
  int CurrentPageIndex() const override;
  void SetCurrentPageIndex(int index) override;
  int ZoomFactor() const override;
  int MinZoomFactor() const override;
  int MaxZoomFactor() const override;
  void SetZoomFactor(int factor) override;
  void SetZoomMode(TZoomMode mode) override;
  TZoomMode ZoomMode() const override;
  void Rotate(int quarterTurns) override;

 private:
  void DocumentChanged(TdxPDFDocumentChanges changes) override;

  TdxPDFDocumentCustomViewer* FViewer;
};
