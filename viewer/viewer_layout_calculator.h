#pragma once

#include "viewer/preview/preview_layout_calculator.h"

class TdxPDFCustomViewer;

// The viewer's page layout: fit zooms from the document's page sizes, the
// current page following what is scrolled into view.
class TdxPDFViewerCustomLayoutCalculator : public TdxCustomPreviewLayoutCalculator {
 public:
  explicit TdxPDFViewerCustomLayoutCalculator(TdxPDFCustomViewer* viewer);

  int GetContentHeight() const override;
  int GetContentWidth() const override;
  int GetScrollStep() const override { return 30; }
  void GetVisiblePageRange(int& startIndex, int& endIndex) const override;
  // Over every page of the document, not the visible ones only.
  void CalculateZoomFactorForPageWidth(int startIndex, int endIndex) override;
  void CalculateZoomFactorForPages(int startIndex, int endIndex) override;
  void CalculatePagesLayout() override;
  QRect GetPageBounds(int index) const override;

  // The fit-width zoom, or -1 when no page has a width.
  int FitWidthZoomFactor() const;
  // The page that is mostly visible (the current one when it is).
  int GetVisibleSelectedPageIndex() const;
  void UpdateSelectedPage(bool checkZoom);
  // The first page meeting the client rectangle becomes current.
  void SelectPageInRect(const QRect& rect);

 protected:
  TdxPDFCustomViewer* FViewer;
};

class TdxPDFViewerAutomaticLayoutCalculator : public TdxPDFViewerCustomLayoutCalculator {
 public:
  using TdxPDFViewerCustomLayoutCalculator::TdxPDFViewerCustomLayoutCalculator;
};

// Pages stacked in columns (one by default), sharing one left edge.
class TdxPDFViewerColumnContinuousCalculator : public TdxPDFViewerCustomLayoutCalculator {
 public:
  TdxPDFViewerColumnContinuousCalculator(TdxPDFCustomViewer* viewer, int columnCount)
      : TdxPDFViewerCustomLayoutCalculator(viewer), FColumnCount(std::max(1, columnCount)) {}
  bool NeedNewRow(int count, const QRect& rowCursor, QSize pageSize) const override;
  void AlignRows(const QRect& area) override;

 private:
  int FColumnCount;
};
