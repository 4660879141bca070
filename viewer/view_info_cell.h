#pragma once

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QVariantAnimation;
class QWidget;
class TdxPDFViewerCellViewInfo;

// The owner of a tree of cells: its hot, pressed and focused cells, its
// repainting and its scale. Cells tell it when they go away.
class IdxPDFViewerCellOwner {
 public:
  virtual ~IdxPDFViewerCellOwner() = default;
  virtual TdxPDFViewerCellViewInfo* HotCell() const = 0;
  virtual TdxPDFViewerCellViewInfo* PressedCell() const = 0;
  virtual TdxPDFViewerCellViewInfo* FocusedCell() const = 0;
  virtual void CellDestroyed(TdxPDFViewerCellViewInfo* cell) = 0;
  virtual void InvalidateRect(const QRect& rect) = 0;
  virtual QWidget* Widget() const = 0;
  // Scale factor of the screen (1 at 96 DPI).
  virtual double ScaleFactor() const { return 1; }
};

// A rectangle of the control that measures, lays out, draws and hit-tests
// itself; containers hold children. Bounds are client pixels.
class TdxPDFViewerCellViewInfo {
 public:
  explicit TdxPDFViewerCellViewInfo(IdxPDFViewerCellOwner* owner) : FOwner(owner) {}
  virtual ~TdxPDFViewerCellViewInfo();

  const QRect& Bounds() const { return FBounds; }
  // A new rectangle lays the cell out again.
  void SetBounds(const QRect& bounds);
  virtual int MeasureWidth() const { return 0; }
  virtual int MeasureHeight() const { return 0; }
  virtual void CalculateLayout() {}
  virtual bool CanDraw() const { return true; }
  // Skipped when the clip does not meet the bounds, unless forced.
  void Draw(QPainter& painter, const QRect& clip, bool force = false);
  // The deepest cell under the point, or null.
  virtual TdxPDFViewerCellViewInfo* CalculateHitTest(QPoint point);
  virtual bool CanFocus() const { return false; }
  bool IsVisible() const { return !FBounds.isEmpty(); }
  bool IsFocused() const { return FOwner->FocusedCell() == this; }
  bool IsHot() const { return FOwner->HotCell() == this; }
  bool IsPressed() const { return FOwner->PressedCell() == this; }
  virtual void Click() {}
  virtual void UpdateState() {}
  virtual QString GetHint() const { return {}; }
  void Invalidate() { FOwner->InvalidateRect(FBounds); }
  IdxPDFViewerCellOwner* Owner() const { return FOwner; }
  int Scaled(int value) const;
  virtual QFont GetFont() const;

 protected:
  virtual void DrawBackground(QPainter&) {}
  virtual void DrawContent(QPainter&) {}
  virtual void DrawCells(QPainter&, const QRect&) {}
  virtual void DrawFocusRect(QPainter&) {}

  IdxPDFViewerCellOwner* FOwner;
  QRect FBounds;
};

class TdxPDFViewerContainerViewInfo : public TdxPDFViewerCellViewInfo {
 public:
  using TdxPDFViewerCellViewInfo::TdxPDFViewerCellViewInfo;
  TdxPDFViewerCellViewInfo* CalculateHitTest(QPoint point) override;
  void UpdateState() override;
  const std::vector<std::unique_ptr<TdxPDFViewerCellViewInfo>>& Children() const {
    return FChildren;
  }
  // The cells that take the focus, in Tab order.
  virtual void PopulateTabOrder(std::vector<TdxPDFViewerCellViewInfo*>& list);

 protected:
  void DrawCells(QPainter& painter, const QRect& clip) override;
  template <class T, class... A>
  T* Add(A&&... args) {
    auto cell = std::make_unique<T>(FOwner, std::forward<A>(args)...);
    T* raw = cell.get();
    FChildren.push_back(std::move(cell));
    return raw;
  }
  virtual void ClearChildren() { FChildren.clear(); }
  std::vector<std::unique_ptr<TdxPDFViewerCellViewInfo>> FChildren;
};

// A line of text, vertically centred, cut with an ellipsis.
class TdxPDFViewerCaptionViewInfo : public TdxPDFViewerCellViewInfo {
 public:
  using TdxPDFViewerCellViewInfo::TdxPDFViewerCellViewInfo;
  int MeasureWidth() const override;
  int MeasureHeight() const override;
  virtual QString GetText() const;

 protected:
  void DrawContent(QPainter& painter) override;
};

enum TcxButtonState { cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled };

// A button: caption and glyph, state from the owner's hot, pressed and
// focused cells; a change of state fades from the old look to the new one.
class TdxPDFViewerButtonViewInfo : public TdxPDFViewerCellViewInfo {
 public:
  explicit TdxPDFViewerButtonViewInfo(IdxPDFViewerCellOwner* owner);
  ~TdxPDFViewerButtonViewInfo() override;
  bool CanFocus() const override { return IsVisible() && IsEnabled(); }
  int MeasureWidth() const override;
  int MeasureHeight() const override;
  void CalculateLayout() override;
  void Click() override {
    if (IsEnabled()) DoClick();
  }
  void UpdateState() override;
  TcxButtonState State() const { return FState; }
  // Fading between two states is running; its share done, 0..1.
  bool IsFading() const;
  virtual bool IsEnabled() const { return true; }
  virtual bool IsDefault() const { return false; }
  virtual QString GetCaption() const { return {}; }
  virtual QIcon GetGlyph() const { return {}; }
  virtual bool IsGlyphCentered() const { return false; }
  const QRect& GlyphRect() const { return FGlyphRect; }

 protected:
  virtual TcxButtonState CalculateState() const;
  virtual void DoClick() {}
  virtual QMargins GetContentOffsets() const { return QMargins(4, 4, 4, 4); }
  virtual QSize GlyphSize() const { return GetGlyph().isNull() ? QSize() : QSize(16, 16); }
  void CalculateGlyphRect();
  void DrawContent(QPainter& painter) override;
  void DrawFocusRect(QPainter& painter) override;
  virtual void DrawButtonBackground(QPainter& painter, const QRect& rect, TcxButtonState state);
  virtual void DrawButtonContent(QPainter& painter);

  TcxButtonState FState = cxbsNormal;
  TcxButtonState FFadeFrom = cxbsNormal;
  QRect FCaptionRect;
  QRect FGlyphRect;
  std::unique_ptr<QVariantAnimation> FFading;
};

// A button with an arrow that drops a menu down.
class TdxPDFViewerCustomDropDownButtonViewInfo : public TdxPDFViewerButtonViewInfo {
 public:
  using TdxPDFViewerButtonViewInfo::TdxPDFViewerButtonViewInfo;
  int MeasureWidth() const override;
  void CalculateLayout() override;

 protected:
  void DrawButtonContent(QPainter& painter) override;
  QRect FDropDownButtonArrowRect;
};
