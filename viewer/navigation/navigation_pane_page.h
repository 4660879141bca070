#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "viewer/menus/custom_popup_menu.h"
#include "viewer/navigation/navigation_pane_options.h"
#include "viewer/view_info_cell.h"

class QWidget;
class TdxPDFCustomViewer;
class TdxPDFViewerNavigationPane;
class TdxPDFViewerNavigationPaneToolBarViewInfo;

// A page of the navigation pane: caption, glyph, visibility, its control
// (a child widget of the pane) and the buttons of its tool bar.
class TdxPDFViewerNavigationPanePage {
 public:
  explicit TdxPDFViewerNavigationPanePage(TdxPDFViewerNavigationPane* pane);
  virtual ~TdxPDFViewerNavigationPanePage();
  TdxPDFViewerNavigationPanePage(const TdxPDFViewerNavigationPanePage&) = delete;
  TdxPDFViewerNavigationPanePage& operator=(const TdxPDFViewerNavigationPanePage&) = delete;

  TdxPDFViewerNavigationPane* Pane() const { return FPane; }
  TdxPDFCustomViewer* Viewer() const;
  virtual TdxPDFViewerNavigationPaneActivePage Kind() const = 0;
  virtual QString GetCaption() const = 0;
  // The user's glyph when set, else the page's own.
  QIcon Glyph() const;
  virtual TdxPDFViewerOptionsNavigationPage& Options() const = 0;
  // bTrue; bDefault while the control is not empty.
  virtual bool IsVisible() const;
  // The control shows nothing (no document, no bookmarks, no attachments).
  virtual bool IsEmpty() const = 0;
  virtual void Clear() = 0;
  virtual void Populate() = 0;
  void Refresh() {
    Clear();
    Populate();
  }
  virtual QWidget* Control() const = 0;
  // Shown exactly when the bounds are not empty.
  virtual void SetControlBounds(const QRect& rect);
  // Its tool bar's own cells.
  virtual void CreateToolBarCells(TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar) = 0;
  // The tool bar's area right of its cells, after each layout.
  virtual void ToolBarLaidOut(const QRect& freeArea) { (void)freeArea; }
  // The menu of the tool bar's options button; null for none.
  virtual std::unique_ptr<TdxPDFViewerCustomPopupMenu> CreateOptionsMenu() const { return nullptr; }
  virtual void UpdateTextSize() {}

 protected:
  virtual QIcon DefaultGlyph() const = 0;
  TdxPDFViewerNavigationPane* FPane;
};

// A button of a pane page's tool bar: glyph, hint, enabled state and click
// given by the page.
class TdxPDFViewerNavigationPaneToolButton : public TdxPDFViewerButtonViewInfo {
 public:
  TdxPDFViewerNavigationPaneToolButton(IdxPDFViewerCellOwner* owner, QIcon glyph, QString hint,
                                       std::function<bool()> enabled, std::function<void()> click)
      : TdxPDFViewerButtonViewInfo(owner),
        FGlyph(std::move(glyph)),
        FHint(std::move(hint)),
        FEnabled(std::move(enabled)),
        FClick(std::move(click)) {}
  bool CanFocus() const override { return false; }
  int MeasureWidth() const override { return Scaled(26); }
  int MeasureHeight() const override { return Scaled(26); }
  bool IsEnabled() const override { return !FEnabled || FEnabled(); }
  QIcon GetGlyph() const override { return FGlyph; }
  bool IsGlyphCentered() const override { return true; }
  QString GetHint() const override { return FHint; }
  void SetGlyph(const QIcon& glyph) { FGlyph = glyph; }
  void SetHint(const QString& hint) { FHint = hint; }

 protected:
  void DoClick() override {
    if (FClick) FClick();
  }
  void DrawButtonBackground(QPainter& painter, const QRect& rect, TcxButtonState state) override;

 private:
  QIcon FGlyph;
  QString FHint;
  std::function<bool()> FEnabled;
  std::function<void()> FClick;
};
