#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pdf/document/document.h"
#include "platform/gui/gui_timer.h"
#include "viewer/preview/custom_preview.h"
#include "viewer/render/background_service.h"
#include "viewer/viewer_custom_document.h"

class TdxPDFDocumentViewerCustomRenderer;
class TdxPDFPage;

// What a host may paint for a page that has no current bitmap.
struct TdxPDFPreRenderPageInfo {
  QRect Bounds;
  int PageIndex = -1;
  float Scale = 0;
  // An older rendering of the page, or a null image.
  QImage Thumbnail;
};

// Page sizes already in pixels.
class TdxPDFViewerPageSizeOptions : public TdxPreviewPageSizeOptions {
 public:
  TdxPDFViewerPageSizeOptions(TdxCustomPreview* preview, TdxPreviewPageSizeOptions* master);
  QSize ActualSizeInPixels() const override { return ActualSize(); }

 protected:
  // A page without a media box has no size; it still gets a pixel.
  QSize GetDefaultMinUsefulSize() const override { return QSize(1, 1); }
};

// A preview page that carries a document page.
class TdxPDFDocumentCustomViewerPage : public TdxPreviewPage {
 public:
  using TdxPreviewPage::TdxPreviewPage;
  TdxPDFPage* DocumentPage() const { return FDocumentPage; }
  void SetDocumentPage(TdxPDFPage* page);
  // While set, the page's interactive layer is not painted: the page has no
  // finished bitmap yet.
  bool IsInteractiveLayerDrawingLocked() const { return FInteractiveLayerDrawingLockCount != 0; }
  void SetInteractiveLayerDrawingLocked(bool value) { FInteractiveLayerDrawingLockCount = value; }
  // The page's size at the scale in pixels per page unit, turned with the view.
  QSize CalculateSize(TdxPointF scale) const;
  virtual void RecalculateSize();
  void Draw(QPainter& painter) override;

 protected:
  std::unique_ptr<TdxPreviewPageSizeOptions> CreatePageSizeOptions() override;

  // Not owned: the document keeps its pages while the view shows them.
  TdxPDFPage* FDocumentPage = nullptr;
  int FInteractiveLayerDrawingLockCount = 1;
};

// A preview of a PDF document's pages, each rendered at the view's zoom and
// the screen's device pixel ratio, in the background when the machine has
// threads for it (else while painting), from a queue of the visible pages
// and a row around them; a page without a current bitmap shows an older one
// stretched, or white. The view owns its document.
class TdxPDFDocumentCustomViewer : public TdxCustomPreview, public IdxPDFDocumentListener {
 public:
  explicit TdxPDFDocumentCustomViewer(QWidget* parent = nullptr);
  ~TdxPDFDocumentCustomViewer() override;
  // A view of another view's document (the thumbnails): it owns none and
  // shows the one set with SetSharedDocument.
  struct TSharedDocument {};
  TdxPDFDocumentCustomViewer(QWidget* parent, TSharedDocument);

  // Loads a file (the engine's exceptions pass on; the view is then empty)
  // and shows its first page.
  void LoadFromFile(const std::string& fileName);
  // Empties the view and its document.
  void CloseDocument();
  bool IsDocumentLoaded() const { return FDocument && !FDocument->IsEmpty(); }
  TdxPDFViewerCustomDocument* Document() const { return FDocument; }
  TdxPDFViewerCustomDocumentState* DocumentState() const;
  TcxRotationAngle RotationAngle() const;
  // Turns the view; bitmaps of the old rotation are dropped.
  void SetRotationAngle(TcxRotationAngle angle);

  TdxPDFDocumentViewerCustomRenderer* Renderer() const { return FRenderer.get(); }
  void RecreateRenderer();
  float GetRenderFactor(int pageIndex);
  void UpdateRenderer(bool force);
  void ClearRenderer();
  bool RenderContentInBackground() const { return FRenderContentInBackground; }
  void SetRenderContentInBackground(bool value);
  int RenderContentDelay() const { return FRenderContentDelay; }
  void SetRenderContentDelay(int value);
  bool IsZooming() const { return FIsDocumentZooming && FRenderContentDelay > 0; }
  void StartZooming();
  void StopZooming();
  void RestartZooming();
  bool ForceUpdate() const { return FForceUpdate; }
  void SetForceUpdate(bool value) { FForceUpdate = value; }
  bool IsPageVisible(int index) const;
  bool IsRectVisible(const QRectF& rect) const;
  // The page whose bounds (wholly visible) lie nearest the point; -1 for none.
  int GetNearestPageIndex(QPointF point, const std::function<QRectF(int)>& boundsProvider) const;
  void ExecuteWithResyncLocked(const std::function<void()>& proc);
  TdxPDFDocumentCustomViewerPage* ViewerPage(int index) const;
  // What a render task of the page needs, taken now.
  TdxPDFRenderPageSnapshot CreateRenderSnapshot(int pageIndex) const;
  // The part of a page too large to be drawn whole (TdxPDFViewerLimits) that
  // a render draws: what lies within half a window of the view, or only what
  // the view shows, in device pixels from the page's top-left corner (empty
  // when none of it does). None for a page drawn whole.
  std::optional<QRect> PageRenderRegion(int pageIndex, bool visibleOnly) const;
  void DocumentChanged(TdxPDFDocumentChanges changes) override;
  bool Modified() const { return FModified; }

  virtual void DocumentUnloadedHook() {}
  // The state class of the view's document (made on the document's first use of it).
  virtual std::unique_ptr<TdxPDFViewerCustomDocumentState> CreateDocumentState(
      TdxPDFDocument* document);
  virtual bool IsDocumentAvailable() const;
  // Paints a page without a current bitmap; set done to paint nothing else.
  std::function<void(QPainter&, const TdxPDFPreRenderPageInfo&, bool& done)>
      OnCustomDrawPreRenderPage;

 protected:
  virtual void DocumentChangedHook() {}
  virtual void DocumentLoadedHook() {}
  virtual void ContentChanged();
  virtual void ResetDocumentView() { ContentChanged(); }
  virtual void PagesChanged() {}
  virtual std::unique_ptr<TdxPDFDocumentViewerCustomRenderer> CreateRenderer();
  // The render factor's source: the zoom factor / 100.
  virtual float GetZoomScale(int pageIndex) const;
  virtual void ClearSelection() {}
  virtual void DestroySubObjects();
  virtual bool IsLayoutChanged(int pageIndex) const { return !IsPageVisible(pageIndex); }
  virtual void Clear();
  // One preview page per document page.
  void CreatePages();
  // Listens to the document instead of the one before (none for null); the
  // renderer of the old one is dropped first (it waits for its task).
  void SetSharedDocument(TdxPDFViewerCustomDocument* document);
  void RecalculatePageSizes();

  std::unique_ptr<TdxPreviewPage> CreatePage() override;
  void ResyncSelPageIndex() override;
  void CalculateLayout(TdxChangeType type) override;
  void Scrolled() override;
  void BoundsChanged() override;
  void DoZoomFactorChanged() override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Follows the screen's device pixel ratio: pages are rendered at it.
  void CheckDevicePixelRatio();

  bool FIsDocumentZooming = false;
  bool FModified = false;
  int FRenderContentDelay = 0;
  bool FRenderContentInBackground = false;
  std::unique_ptr<TcxTimer> FRenderContentTimer;
  std::unique_ptr<TdxPDFDocumentViewerCustomRenderer> FRenderer;
  int FResyncSelPageIndexLockCount = 0;
  bool FNeedResyncSelPageIndex = false;
  bool FForceUpdate = false;
  double FDevicePixelRatio = 1;
  // The view's own document, or none for a view of another view's document.
  std::unique_ptr<TdxPDFViewerCustomDocument> FOwnedDocument;
  TdxPDFViewerCustomDocument* FDocument = nullptr;
};
