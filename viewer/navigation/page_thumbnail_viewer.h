#pragma once

#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

#include "viewer/document_custom_viewer.h"
#include "viewer/render/async_renderer.h"

// The grid of page thumbnails of the navigation pane, over another view's
// document: square cells of an adjustable size with the page number under
// each thumbnail, a selection of its own (click, Ctrl+click, Shift+click,
// Shift+arrows, Ctrl+A, Esc), and a background renderer that renders only
// the visible thumbnails, each at its own width, and caches only those.
class TdxPDFDocumentPageThumbnailViewer : public TdxPDFDocumentCustomViewer {
 public:
  class TPage;
  class TRenderer;

  explicit TdxPDFDocumentPageThumbnailViewer(QWidget* parent = nullptr);
  ~TdxPDFDocumentPageThumbnailViewer() override;

  // A new document clears the selection, resets the size to its minimum and
  // rebuilds the thumbnails; null empties the view (its tasks waited for).
  void SetDocument(TdxPDFViewerCustomDocument* document);
  void Clear() override;

  int ThumbnailSize() const { return FSize; }
  // Clamped to the minimum, then the maximum.
  void SetThumbnailSize(int value);
  int MinSize() const { return FMinSize; }
  int MaxSize() const { return FMaxSize; }
  void SetMinSize(int value);
  void SetMaxSize(int value);

  // Selected page indexes (in the order selected).
  const std::vector<int>& SelectedPages() const { return FSelectedPages; }
  void SetSelectedPages(std::vector<int> pages);
  // The selection sorted, each index + 1.
  std::vector<int> GetSelectedPageNumbers() const;
  bool IsPageSelected(int index) const;
  void SaveSelection();
  // The saved selection back (pages that no longer exist dropped); its first
  // page becomes the selected page.
  void RestoreSelection();
  void RecreatePages(bool clearSelection);
  // The image rectangle of the page's thumbnail, client pixels.
  QRect ImageBounds(int pageIndex) const;
  // The thumbnail's width in pixels (the height when turned a quarter).
  float GetZoomScale(int pageIndex) const override;

  std::function<void()> OnThumbnailSizeChanged;
  // The thumbnails' menu at a screen point.
  std::function<void(QPoint screenPoint)> OnContextMenu;

 protected:
  std::unique_ptr<TdxPDFDocumentViewerCustomRenderer> CreateRenderer() override;
  std::unique_ptr<TdxPreviewPage> CreatePage() override;
  void CalculateLayout(TdxChangeType type) override;
  void PagesChanged() override;
  void DoSelectedPageChanged() override;
  void DrawPageBackground(QPainter&, TdxPreviewPage*, bool) override {}
  int GetAbsoluteIndentLeft() const override { return 0; }
  int GetAbsoluteIndentRight() const override { return 0; }
  int GetDefaultZoomStep() const override { return 0; }
  bool IsNonCenterizePagesVertically() const override { return true; }
  bool DoZoomOnWheel(int delta, bool ctrl) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class TPage;
  void SelectRange();
  void UpdatePageCaptionSize();

  int FCurrentFocusedPageIndex = 0;
  int FLastClickedPageIndex = 0;
  int FMaxSize = 1000;
  int FMinSize = 160;
  int FSize = 160;
  QSize FPageCaptionSize;
  std::vector<int> FSelectedPages;
  std::vector<int> FSaveSelectedPages;
};

// A thumbnail cell: FSize square, the image fitted inside with its frame and
// the page number below.
class TdxPDFDocumentPageThumbnailViewer::TPage : public TdxPDFDocumentCustomViewerPage {
 public:
  using TdxPDFDocumentCustomViewerPage::TdxPDFDocumentCustomViewerPage;
  void RecalculateSize() override;
  void CalculateBounds();
  void Draw(QPainter& painter) override;
  QRect ImageBounds() const { return FImageBounds.translated(FBounds.topLeft()); }
  QRect CaptionBounds() const { return FCaptionBounds.translated(FBounds.topLeft()); }

 private:
  TdxPDFDocumentPageThumbnailViewer* Viewer() const;
  // Relative to the cell's top left: a scroll only moves the cell, so the
  // geometry is worked out again only when the cell's size or the caption's
  // changes.
  QRect FCaptionBounds;
  QRect FImageBorderBounds;
  QRect FImageBounds;
  QRect FSelectionBounds;
  QSize FCellSize;
  QSize FCaptionSize;
};

// Renders by width, without counting its tasks: every tick hands the next
// queued thumbnail to the service, which drops a page's older task; only the
// visible thumbnails are wanted and kept.
class TdxPDFDocumentPageThumbnailViewer::TRenderer : public TdxPDFDocumentViewerAsyncRenderer {
 public:
  explicit TRenderer(TdxPDFDocumentCustomViewer* viewer);

 protected:
  float GetScaleFactor(int pageIndex) const override;
  int GetPrefetchRowCount() const override { return 0; }
  // Its far pages may be the main view's near ones: they keep their content
  // (a thumbnail gives back what it read itself), and only the file's pages
  // read into memory and the freed heap go, on the service.
  void RunFarContentRelease(std::unique_ptr<TdxPDFFarContentRelease> release) override;
  void RenderPage(int pageIndex, float factor) override;
};
