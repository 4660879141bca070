/*
 * Renders pages synchronously during painting. The inherited queue ends in RenderPage, which just
 * invalidates a page; the paint that follows reaches DrawPage, which renders if the page's content
 * cache entry is dirty and otherwise reuses its image. During a zoom the base class paints from
 * FStorage instead.
 */
#include "viewer/render/default_renderer.h"

#include <QPainter>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/document_export.h"
#include "pdf/content/render_parameters.h"
#include "viewer/document_custom_viewer.h"
#include "viewer/render/page_bitmap.h"

// The content cache belongs to the viewer, so its images would otherwise stay after this renderer
// is gone.
TdxPDFDocumentViewerDefaultRenderer::~TdxPDFDocumentViewerDefaultRenderer() {
  FViewer->PageContentCache().Clear();
}

void TdxPDFDocumentViewerDefaultRenderer::Start() {
  FViewer->PageContentCache().Clear();
}

void TdxPDFDocumentViewerDefaultRenderer::RenderPage(int pageIndex, float) {
  if (pageIndex >= 0 && pageIndex < FViewer->PageCount()) FViewer->Page(pageIndex)->Invalidate();
}

void TdxPDFDocumentViewerDefaultRenderer::DrawPage(QPainter& painter, int pageIndex,
                                                   const QRect& rect) {
  if (FViewer->IsZooming()) {
    TdxPDFDocumentViewerCustomRenderer::DrawPage(painter, pageIndex, rect);
    return;
  }
  TdxPDFDocumentCustomViewerPage* page = FViewer->ViewerPage(pageIndex);
  TdxPreviewPageContentCache* cache = FViewer->PageContentCache().Add(page);
  if (cache->Dirty) {
    // Cleared before rendering, so a page that fails keeps its white image and is not tried again
    // at every paint.
    cache->Dirty = false;
    TdxPDFRenderPageSnapshot snapshot = FViewer->CreateRenderSnapshot(pageIndex);
    QImage image;
    // A page that cannot be drawn stays white.
    TdxPDFUtils::RunOptional([&] {
      TdxPDFRenderParameters parameters(snapshot.DocumentState);
      parameters.Angle = snapshot.Angle;
      parameters.ScaleFactor = snapshot.Scale;
      parameters.Rect = TdxRect{0, 0, snapshot.PixelSize.width(), snapshot.PixelSize.height()};
      image = WrapPageBitmap(TdxPDFDocumentExport::ExportPage(snapshot.Page.get(), parameters),
                             snapshot.DevicePixelRatio);
    });
    if (image.isNull()) {
      cache->Image.fill(Qt::white);
    } else {
      cache->Image = image;
      // The same image goes to the render cache, so that the base class has something to paint
      // during a zoom.
      FStorage.AddBitmap(pageIndex, image, OnGetRenderFactor ? OnGetRenderFactor(pageIndex) : 1.0f);
    }
    // Rendered here, the page shows its interactive layer too.
    page->SetInteractiveLayerDrawingLocked(false);
    // Asks ProcessQueue to pack the document's content once no tasks remain.
    FNeedPackDocumentContent = FViewer->PageCount() > 1;
  }
  painter.drawImage(QRectF(QPointF(page->FBounds.topLeft()), cache->Image.deviceIndependentSize()),
                    cache->Image);
}
