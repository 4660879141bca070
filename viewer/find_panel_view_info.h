#pragma once

#include "viewer/view_info_cell.h"

class QLineEdit;
class TdxPDFViewerFindPanel;

// The find panel's parts and their layout: which parts exist, the search
// box's width between its bounds, the panel's width and its place.
class TdxPDFViewerFindPanelViewInfo : public TdxPDFViewerContainerViewInfo {
 public:
  class TEditViewInfo;
  explicit TdxPDFViewerFindPanelViewInfo(TdxPDFViewerFindPanel* panel);
  ~TdxPDFViewerFindPanelViewInfo() override;

  QMargins GetMargins() const;
  int GetIndent() const { return Scaled(6); }
  // Parts made anew from the options, then laid out in the client rectangle.
  void Calculate(const QRect& clientRect);
  // The panel's width for the client rectangle; fits the search box.
  int CalculateWidth(const QRect& clientRect);
  int CalculateHeight() const;
  // The panel's place in the client rectangle; empty when it does not fit.
  QRect CalculateBounds(const QRect& clientRect);
  void CalculateChildBounds();
  void PopulateTabOrder(std::vector<TdxPDFViewerCellViewInfo*>& list) override;
  TdxPDFViewerCellViewInfo* DefaultButton() const;

  TdxPDFViewerCellViewInfo* Caption() const { return FCaption; }
  TdxPDFViewerButtonViewInfo* CloseButton() const { return FCloseButton; }
  TEditViewInfo* Edit() const { return FEdit; }
  TdxPDFViewerButtonViewInfo* NextButton() const { return FNextButton; }
  TdxPDFViewerButtonViewInfo* PreviousButton() const { return FPreviousButton; }
  TdxPDFViewerButtonViewInfo* OptionsButton() const { return FOptions; }
  TdxPDFViewerFindPanel* Panel() const { return FPanel; }

 protected:
  void DrawBackground(QPainter& painter) override;
  void ClearChildren() override;

 private:
  void CreateChildren();
  TdxPDFViewerFindPanel* FPanel;
  TdxPDFViewerCellViewInfo* FCaption = nullptr;
  TdxPDFViewerButtonViewInfo* FCloseButton = nullptr;
  TEditViewInfo* FEdit = nullptr;
  TdxPDFViewerButtonViewInfo* FNextButton = nullptr;
  TdxPDFViewerButtonViewInfo* FPreviousButton = nullptr;
  TdxPDFViewerButtonViewInfo* FOptions = nullptr;
};

// The search box's cell: the line edit is placed on it.
class TdxPDFViewerFindPanelViewInfo::TEditViewInfo : public TdxPDFViewerCellViewInfo {
 public:
  TEditViewInfo(IdxPDFViewerCellOwner* owner, TdxPDFViewerFindPanel* panel);
  static constexpr int MinWidth = 40;
  static constexpr int MaxWidth = 150;
  // At 96 DPI.
  int ActualWidth = MaxWidth;
  int MeasureWidth() const override { return Scaled(ActualWidth); }
  int MeasureHeight() const override;
  void CalculateLayout() override;
  void UpdateState() override;
  bool CanFocus() const override;

 private:
  TdxPDFViewerFindPanel* FPanel;
};
