#pragma once

#include <memory>
#include <vector>

#include "viewer/view_info_cell.h"

class TdxPDFViewerNavigationPane;
class TdxPDFViewerNavigationPanePage;

// A page's tool bar: the options drop-down (when the page has a menu) at the
// left, then the page's own buttons; the rest is left to the page.
class TdxPDFViewerNavigationPaneToolBarViewInfo : public TdxPDFViewerContainerViewInfo {
 public:
  TdxPDFViewerNavigationPaneToolBarViewInfo(IdxPDFViewerCellOwner* owner,
                                            TdxPDFViewerNavigationPanePage* page);
  // Buttons placed from the left, or from the right when alignRight.
  void AddButton(std::unique_ptr<TdxPDFViewerCellViewInfo> button, bool alignRight = false);
  int MeasureHeight() const override { return Scaled(32); }
  void CalculateLayout() override;
  // Between the left and the right buttons.
  const QRect& FreeArea() const { return FFreeArea; }

 private:
  TdxPDFViewerNavigationPanePage* FPage;
  std::vector<TdxPDFViewerCellViewInfo*> FRightButtons;
  QRect FFreeArea;
};

// The strip's button of a page: its glyph; a press makes the page active.
class TdxPDFViewerNavigationPanePageButtonViewInfo : public TdxPDFViewerButtonViewInfo {
 public:
  TdxPDFViewerNavigationPanePageButtonViewInfo(IdxPDFViewerCellOwner* owner,
                                               TdxPDFViewerNavigationPanePage* page)
      : TdxPDFViewerButtonViewInfo(owner), FPage(page) {}
  TdxPDFViewerNavigationPanePage* Page() const { return FPage; }
  bool CanFocus() const override { return false; }
  int MeasureWidth() const override { return Scaled(36); }
  int MeasureHeight() const override { return Scaled(36); }
  QIcon GetGlyph() const override;
  QString GetHint() const override;
  bool IsGlyphCentered() const override { return true; }

 protected:
  QSize GlyphSize() const override { return QSize(Scaled(20), Scaled(20)); }
  TcxButtonState CalculateState() const override;
  void DoClick() override;
  void DrawButtonBackground(QPainter& painter, const QRect& rect, TcxButtonState state) override;

 private:
  TdxPDFViewerNavigationPanePage* FPage;
};

// The active page's area: the header (caption, minimise, maximise), the
// tool bar and, below, the rectangle of the page's control.
class TdxPDFViewerNavigationPanePageViewInfo : public TdxPDFViewerContainerViewInfo {
 public:
  TdxPDFViewerNavigationPanePageViewInfo(IdxPDFViewerCellOwner* owner,
                                         TdxPDFViewerNavigationPanePage* page);
  TdxPDFViewerNavigationPanePage* Page() const { return FPage; }
  void CalculateLayout() override;
  const QRect& ActualContentBounds() const { return FActualContentBounds; }
  TdxPDFViewerNavigationPaneToolBarViewInfo* ToolBar() const { return FToolBar; }
  TdxPDFViewerCellViewInfo* MinimizeButton() const { return FMinimize; }
  TdxPDFViewerCellViewInfo* MaximizeButton() const { return FMaximize; }

 protected:
  void DrawBackground(QPainter& painter) override;

 private:
  TdxPDFViewerNavigationPanePage* FPage;
  TdxPDFViewerCellViewInfo* FCaption;
  TdxPDFViewerCellViewInfo* FMinimize;
  TdxPDFViewerCellViewInfo* FMaximize;
  TdxPDFViewerNavigationPaneToolBarViewInfo* FToolBar;
  QRect FHeaderBounds;
  QRect FActualContentBounds;
};

// The pane's root cell: the strip of page buttons, the page views (only the
// active one gets bounds) and the splitter band.
class TdxPDFViewerNavigationPaneViewInfo : public TdxPDFViewerContainerViewInfo {
 public:
  explicit TdxPDFViewerNavigationPaneViewInfo(TdxPDFViewerNavigationPane* pane);
  // Cells made anew for the visible pages.
  void CreateCells();
  void CalculateLayout() override;
  int StripWidth() const;
  const QRect& ButtonsBounds() const { return FButtonsBounds; }
  const QRect& PageBounds() const { return FPageBounds; }
  const QRect& SplitterBounds() const { return FSplitterBounds; }
  TdxPDFViewerNavigationPanePageViewInfo* PageViewInfo(TdxPDFViewerNavigationPanePage* page) const;
  TdxPDFViewerNavigationPanePageButtonViewInfo* PageButton(
      TdxPDFViewerNavigationPanePage* page) const;

 protected:
  void DrawBackground(QPainter& painter) override;

 private:
  TdxPDFViewerNavigationPane* FPane;
  std::vector<TdxPDFViewerNavigationPanePageViewInfo*> FPages;
  std::vector<TdxPDFViewerNavigationPanePageButtonViewInfo*> FPageButtons;
  QRect FButtonsBounds;
  QRect FPageBounds;
  QRect FSplitterBounds;
};
