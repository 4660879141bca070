#pragma once

#include <QRect>
#include <QSize>

#include "platform/gui/change_type.h"

class TdxCustomPreview;

// Lays the preview's pages out in rows at its zoom factor, computes the fit
// zooms and the content size the scroll bars show.
class TdxCustomPreviewLayoutCalculator {
 public:
  explicit TdxCustomPreviewLayoutCalculator(TdxCustomPreview* preview) : FPreview(preview) {}
  virtual ~TdxCustomPreviewLayoutCalculator() = default;

  virtual bool NeedNewRow(int count, const QRect& rowCursor, QSize pageSize) const;
  virtual QSize GetClientSize() const;
  virtual int GetContentHeight() const;
  virtual int GetContentWidth() const;
  virtual int GetScrollStep() const { return 30; }
  virtual int GetTopPos() const;
  // The first part-visible page and the last of its run; -1, -1 for none.
  virtual void GetVisiblePageRange(int& startIndex, int& endIndex) const;
  virtual void CalculateZoomFactorForPageWidth(int startIndex, int endIndex);
  virtual void CalculateZoomFactorForPages(int startIndex, int endIndex);
  virtual void AlignRows(const QRect& area);
  virtual void ApplyScrollPosition();
  virtual void CalculatePagesLayout();
  virtual QRect GetPageBounds(int index) const;
  virtual void Calculate(TdxChangeType type);

  int GetPageGap() const;
  void CalculateZoomFactor();

 protected:
  void CalculateRows(const QRect& area);
  void CenterPagesVertically(const QRect& area);

  TdxCustomPreview* FPreview;
};
