#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/scrolling_control.h"
#include "viewer/preview/preview_layout_calculator.h"
#include "viewer/preview/preview_page.h"
#include "viewer/preview/preview_page_content_cache.h"
#include "viewer/preview/preview_page_size_options.h"
#include "viewer/preview/preview_types.h"

class QSettings;
class TdxPreviewHintWindow;

// A scrolling control that shows pages of given sizes laid out in rows at a
// zoom factor (fixed, fit to the width, or fit a number of pages), keeps one
// page selected, and paints each page through a small pool of bitmaps.
// Keys, mouse and wheel move the selection, zoom and scroll. A descendant
// that replaces a factory used at construction (the layout calculator, the
// size options) makes its own part again in its constructor.
class TdxCustomPreview : public TcxScrollingControl {
 public:
  explicit TdxCustomPreview(QWidget* parent = nullptr);
  ~TdxCustomPreview() override;

  void BeginUpdate() { ++FUpdateCount; }
  void CancelUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  void EndUpdate();
  bool IsUpdateLocked() const override { return FUpdateCount > 0; }
  bool IsDestroying() const { return FDestroying; }

  int PageCount() const { return static_cast<int>(FPages.size()); }
  void SetPageCount(int value);
  TdxPreviewPage* Page(int index) const { return FPages[static_cast<size_t>(index)].get(); }
  int SelPageIndex() const { return FSelPageIndex; }
  virtual void SetSelPageIndex(int value);
  TdxPreviewPage* SelPage() const { return FSelPageIndex < 0 ? nullptr : Page(FSelPageIndex); }

  int ZoomFactor() const;
  float ZoomFactorF() const { return FZoomFactorF; }
  virtual void SetZoomFactor(int value);
  int MinZoomFactor() const { return FMinZoomFactor; }
  void SetMinZoomFactor(int value);
  int MaxZoomFactor() const { return FMaxZoomFactor; }
  void SetMaxZoomFactor(int value);
  // The pages laid out end to end, gaps included, fill at most this many
  // pixels at any zoom the view takes: the layout works in 32-bit pixels.
  static constexpr int64_t MaxLayoutPixels = int64_t(1) << 30;
  // The largest zoom the pages allow: MaxZoomFactor, less where they would
  // pass MaxLayoutPixels (a page of /UserUnit 75000 is 1.44e9 pixels at
  // 100 %), never less than MinZoomFactor.
  int LargestZoomFactor() const;
  int ZoomStep() const { return FZoomStep; }
  void SetZoomStep(int value) { FZoomStep = std::max(1, value); }
  TdxPreviewZoomMode ZoomMode() const { return FZoomMode; }
  virtual void SetZoomMode(TdxPreviewZoomMode value);
  bool Zoomed() const { return FZoomed; }
  void SetZoomed(bool value);
  void ZoomIn();
  void ZoomOut();
  int PageXCount() const { return FPageXCount; }
  void SetPageXCount(int value);
  int PageYCount() const { return FPageYCount; }
  void SetPageYCount(int value);
  void SetPageXYCount(int x, int y);

  TdxPreviewOptionsBehavior OptionsBehavior() const { return FOptionsBehavior; }
  void SetOptionsBehavior(TdxPreviewOptionsBehavior value);
  TdxPreviewOptionsView OptionsView() const { return FOptionsView; }
  void SetOptionsView(TdxPreviewOptionsView value);
  TdxPreviewOptionsZoom OptionsZoom() const { return FOptionsZoom; }
  void SetOptionsZoom(TdxPreviewOptionsZoom value) { FOptionsZoom = value; }
  TdxPreviewOptionsHint OptionsHint() const { return FOptionsHint; }
  void SetOptionsHint(TdxPreviewOptionsHint value) { FOptionsHint = value; }
  TdxPreviewOptionsStore OptionsStore() const { return FOptionsStore; }
  void SetOptionsStore(TdxPreviewOptionsStore value) { FOptionsStore = value; }
  TdxPreviewMeasurementUnits MeasurementUnits() const { return FMeasurementUnits; }
  void SetMeasurementUnits(TdxPreviewMeasurementUnits value) { FMeasurementUnits = value; }
  TdxPreviewStates State() const { return FState; }
  QString NoPagesText() const;
  void SetNoPagesText(const QString& value);

  TdxPreviewPageSizeOptions* PageSize() const { return FPageSize.get(); }
  TdxCustomPreviewLayoutCalculator* LayoutCalculator() const { return FLayoutCalculator.get(); }
  TdxPreviewPageContentCachePool& PageContentCache() { return *FPagesContentCache; }
  const TdxPreviewPagesRowList& PagesRows() const { return FPagesRows; }
  TdxPreviewPagesRowList& PagesRows() { return FPagesRows; }
  int AbsoluteIndentLeft() const { return FAbsoluteIndentLeft; }
  int AbsoluteIndentRight() const { return FAbsoluteIndentRight; }
  int Indent() const { return FIndent; }
  // The frame's widths around a page.
  QMargins PageBorders() const;
  // The client bounds less the indents.
  virtual QRect GetPagesArea() const;
  // First page whose site holds the point, or -1.
  int PageIndexFromPoint(QPoint point) const;
  // Changes whenever pages go: what pointed into them is stale.
  int64_t PagesGeneration() const { return FPagesGeneration; }
  void GetPartVisiblePageRanges(int& startIndex, int& endIndex) const;
  void GetVisiblePageRanges(int& startIndex, int& endIndex) const;
  // The union of the pages' bounds (all, or a range); empty without pages.
  QRect GetPagesBounds(int startIndex = 0, int endIndex = -2) const;
  void OffsetPagesBounds(int dx, int dy);

  virtual void MakePageVisible(int index, bool animated);
  void EnsurePageVisible(int index);
  void RefreshPagesContent();
  // A change of the preview's or a page's size options.
  void PageSizeChanged();

  void GoToFirstPage() { DoGoToFirstPage(); }
  void GoToLastPage() { DoGoToLastPage(); }
  void GoToNextPage() { DoGoToNextPage(); }
  void GoToPrevPage() { DoGoToPrevPage(); }

  // The page-number hint's text for a run of part-visible pages.
  QString GetPageNumberHintText(int startIndex, int endIndex);
  // The page-number hint shown while the thumb is dragged; empty when none.
  QString PageNumberHint() const;
  virtual void HideHints();

  // Stored options under a section (a group of the settings); values read
  // outside their types' ranges are clamped to them.
  virtual void LoadFromIniFile(QSettings& settings, const QString& section);
  virtual void SaveToIniFile(QSettings& settings, const QString& section) const;

  virtual void DrawPageBackground(QPainter& painter, TdxPreviewPage* page, bool selected);
  virtual void DoDrawPageContent(QPainter& painter, const QRect& rect, int pageIndex);

  // Events.
  std::function<void(int pageIndex, bool& canSelect)> OnSelectingPage;
  std::function<void(int pageIndex)> OnSelectedPageChanging;
  std::function<void(int pageIndex)> OnSelectedPageChanged;
  std::function<void()> OnZoomFactorChanged;
  std::function<void()> OnZoomModeChanged;
  std::function<void()> OnCalcPageCount;
  std::function<void(QPainter&, const QRect&, int pageIndex)> OnDrawPageBackground;
  std::function<void(QPainter&, const QRect&, int pageIndex)> OnDrawPageContent;
  std::function<void(int startPage, int endPage, QString& hint)> OnGetPageNumberHint;

 protected:
  friend class TdxCustomPreviewLayoutCalculator;
  friend class TdxPreviewPageSizeOptions;

  // Factories and defaults.
  virtual std::unique_ptr<TdxCustomPreviewLayoutCalculator> CreateLayoutCalculator();
  virtual std::unique_ptr<TdxPreviewPage> CreatePage();
  virtual std::unique_ptr<TdxPreviewPageSizeOptions> CreatePageSizeOptions();
  virtual int GetPageContentCacheCapacity() const { return 16; }
  virtual int GetDefaultMaxZoomFactor() const { return 500; }
  virtual int GetDefaultMinZoomFactor() const { return 5; }
  virtual int GetDefaultZoomFactor() const { return 100; }
  virtual int GetDefaultZoomStep() const { return 10; }
  virtual QString GetDefaultNoPagesText() const;
  virtual int GetAbsoluteIndentLeft() const;
  virtual int GetAbsoluteIndentRight() const;
  virtual void GetPageNumberText(int startIndex, int endIndex, QString& text) const;

  // Option queries.
  virtual bool IsKeyNavigation() const { return FOptionsBehavior.Contains(pobKeyNavigation); }
  virtual bool IsHotTrack() const { return FOptionsBehavior.Contains(pobHotTrack); }
  virtual bool IsThumbTracking() const { return FOptionsBehavior.Contains(pobThumbTracking); }
  virtual bool IsNonCenterizePages() const {
    return FOptionsBehavior.Contains(pobNonCenterizePages);
  }
  virtual bool IsNonCenterizePagesVertically() const { return false; }
  virtual bool CanMakeSelPageVisibleOnScroll() const { return true; }
  virtual bool IsStoreZoom() const { return FOptionsStore.Contains(posZoom); }
  virtual bool IsPageSelection() const { return FOptionsView.Contains(povPageSelection); }
  virtual bool IsDefaultDrawPageBackground() const {
    return FOptionsView.Contains(povDefaultDrawPageBackground);
  }
  virtual bool IsZoomOnClick() const { return FOptionsZoom.Contains(pozZoomOnClick); }
  virtual bool IsZoomOnMouseRoll() const { return FOptionsZoom.Contains(pozZoomOnMouseRoll); }

  // Zoom, selection and navigation steps.
  void SetZoomFactorF(float value);
  virtual void ResyncSelPageIndex();
  virtual void SelectPage(int index) { SetSelPageIndex(index); }
  bool DoSelectingPage(int index);
  virtual void DoSelectedPageChanging(int oldIndex);
  virtual void DoSelectedPageChanged();
  virtual void DoZoomFactorChanged();
  virtual void DoZoomModeChanged();
  void DoCalcPageCount();
  virtual void DoGoToFirstPage() { FindFirstPage(); }
  virtual void DoGoToLastPage() { FindLastPage(); }
  virtual void DoGoToNextPage() { FindNextPage(); }
  virtual void DoGoToPrevPage() { FindPrevPage(); }
  virtual void FindFirstPage();
  virtual void FindLastPage();
  virtual void FindNextPage();
  virtual void FindPrevPage();
  bool TrySelectPage(int index);
  bool SelectNearestPage(int from, int step);
  virtual void SelectPageAtPoint(QPoint point);
  virtual void ProcessSelectedPageClick(QPoint point);
  void ScrollByKey(int direction);
  bool CanScrollInDirection(int direction) const;
  virtual bool DoZoomOnWheel(int delta, bool ctrl);
  virtual void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& handled);
  void ShowPageNumberHint();

  // Painting.
  virtual void DrawContent(QPainter& painter, const QRect& rect);
  virtual void DrawBackground(QPainter& painter, const QRect& rect);
  virtual void DrawPages(QPainter& painter, const QRect& updateRect);
  virtual void DrawInfoText(QPainter& painter);

  // The scrolling control's part.
  QSize GetContentSize() const override;
  QSize GetClientSize() const override;
  int GetScrollStep() const override;
  void CalculateLayout(TdxChangeType type) override;
  void Paint(QPainter& painter, const QRect& updateRect) override;
  void ScrollBarSliderMoved(Qt::Orientation orientation, int value) override;
  void ScrollBarReleased(Qt::Orientation orientation) override;

  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // Qt delivers the second press of a quick series as a double click, which
  // the scroll area ignores: it is handled as the press it is.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

  int FAbsoluteIndentLeft = 0;
  int FAbsoluteIndentRight = 0;
  int FIndent = 0;
  std::vector<std::unique_ptr<TdxPreviewPage>> FPages;
  TdxPreviewPagesRowList FPagesRows;
  std::unique_ptr<TdxPreviewPageContentCachePool> FPagesContentCache;
  std::unique_ptr<TdxPreviewPageSizeOptions> FPageSize;
  std::unique_ptr<TdxCustomPreviewLayoutCalculator> FLayoutCalculator;
  float FZoomFactorF = 100;
  int FMinZoomFactor = 5;
  int FMaxZoomFactor = 500;
  // The pages' sides end to end at 100 %, gaps included, for
  // LargestZoomFactor; -1 until measured again after a page size or count changed.
  mutable int64_t FLayoutExtent = -1;
  int FZoomStep = 10;
  TdxPreviewZoomMode FZoomMode = pzmNone;
  bool FZoomed = true;
  int FPrevZoomFactor = 100;
  int FUnzoomedFactor = 50;
  TdxPreviewZoomMode FUnzoomedMode = pzmNone;
  bool FNeedUpdateZoomState = true;
  int FCalculateZoomFactorForPageWidthCounter = 0;
  int FPageXCount = 1;
  int FPageYCount = 1;
  int FSelPageIndex = -1;
  int64_t FPagesGeneration = 0;
  TdxPreviewStates FState;
  int FUpdateCount = 0;
  bool FDestroying = false;
  TdxPreviewOptionsBehavior FOptionsBehavior;
  TdxPreviewOptionsView FOptionsView;
  TdxPreviewOptionsZoom FOptionsZoom;
  TdxPreviewOptionsHint FOptionsHint;
  TdxPreviewOptionsStore FOptionsStore;
  TdxPreviewMeasurementUnits FMeasurementUnits = pmuDefault;
  QString FNoPagesText;
  bool FIsNoPagesTextAssigned = false;
  QPoint FLastMousePos{2147483647, 2147483647};
  std::unique_ptr<TdxPreviewHintWindow> FHintWindowPageNumber;
  bool FPanning = false;
  QPoint FPanOrigin;
};
