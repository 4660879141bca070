#pragma once

#include "viewer/render/document_viewer_renderer.h"

// Renders a page on the GUI thread while painting it, into the preview's
// page bitmap pool, and keeps a copy in the render cache; its queue only
// invalidates pages.
class TdxPDFDocumentViewerDefaultRenderer : public TdxPDFDocumentViewerCustomRenderer {
 public:
  using TdxPDFDocumentViewerCustomRenderer::TdxPDFDocumentViewerCustomRenderer;
  ~TdxPDFDocumentViewerDefaultRenderer() override;
  void Start() override;

 protected:
  void DrawPage(QPainter& painter, int pageIndex, const QRect& rect) override;
  void RenderPage(int pageIndex, float factor) override;
};
