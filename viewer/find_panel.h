#pragma once

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <string>

#include "pdf/content/document_text_search.h"
#include "viewer/view_info_cell.h"
#include "viewer/viewer_pane_owner.h"

class QLineEdit;
class QVariantAnimation;
class TdxPDFViewerFindPanel;
class TdxPDFViewerFindPanelViewInfo;

enum TdxPDFViewerFindPanelAlignment {
  fpalTopClient,
  fpalTopRight,
  fpalTopCenter,
  fpalTopLeft,
  fpalBottomClient,
  fpalBottomRight,
  fpalBottomCenter,
  fpalBottomLeft
};
enum TdxPDFViewerFindPanelAnimation { fpaSlide, fpaFade };
enum TdxPDFViewerFindPanelDisplayMode { fpdmManual, fpdmAlways, fpdmNever };

// The find panel's settings; a change relays the panel out, and a change of
// what is searched for starts the next highlighted search anew.
class TdxPDFViewerOptionsFindPanel {
 public:
  explicit TdxPDFViewerOptionsFindPanel(TdxPDFViewerFindPanel* panel) : FPanel(panel) {}
  TdxPDFViewerFindPanelAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TdxPDFViewerFindPanelAlignment value);
  TdxPDFViewerFindPanelAnimation Animation() const { return FAnimation; }
  void SetAnimation(TdxPDFViewerFindPanelAnimation value) { FAnimation = value; }
  int AnimationTime() const { return FAnimationTime; }
  void SetAnimationTime(int value) { FAnimationTime = std::max(0, value); }
  bool ClearSearchStringOnClose() const { return FClearSearchStringOnClose; }
  void SetClearSearchStringOnClose(bool value) { FClearSearchStringOnClose = value; }
  TdxPDFViewerFindPanelDisplayMode DisplayMode() const { return FDisplayMode; }
  void SetDisplayMode(TdxPDFViewerFindPanelDisplayMode value);
  bool HighlightSearchResults() const { return FHighlightSearchResults; }
  void SetHighlightSearchResults(bool value);
  const std::u16string& SearchString() const { return FSearchString; }
  void SetSearchString(const std::u16string& value);
  bool CaseSensitive() const { return FSearchOptions.CaseSensitive; }
  void SetCaseSensitive(bool value);
  bool WholeWords() const { return FSearchOptions.WholeWords; }
  void SetWholeWords(bool value);
  TdxPDFDocumentTextSearchDirection Direction() const { return FSearchOptions.Direction; }
  void SetDirection(TdxPDFDocumentTextSearchDirection value) { FSearchOptions.Direction = value; }
  const TdxPDFDocumentTextSearchOptions& SearchOptions() const { return FSearchOptions; }
  bool ShowCloseButton() const { return FShowCloseButton; }
  bool ShowNextButton() const { return FShowNextButton; }
  bool ShowOptionsButton() const { return FShowOptionsButton; }
  bool ShowPreviousButton() const { return FShowPreviousButton; }
  void SetShowButtons(bool close, bool next, bool options, bool previous);

 private:
  void SearchChanged();
  TdxPDFViewerFindPanel* FPanel;
  TdxPDFViewerFindPanelAlignment FAlignment = fpalTopClient;
  TdxPDFViewerFindPanelAnimation FAnimation = fpaSlide;
  int FAnimationTime = 200;
  bool FClearSearchStringOnClose = false;
  TdxPDFViewerFindPanelDisplayMode FDisplayMode = fpdmManual;
  bool FHighlightSearchResults = false;
  std::u16string FSearchString;
  TdxPDFDocumentTextSearchOptions FSearchOptions;
  bool FShowCloseButton = true;
  bool FShowNextButton = true;
  bool FShowOptionsButton = true;
  bool FShowPreviousButton = true;
};

// The bar along the top or bottom of the page area with a caption, a search
// box, options, Previous, Next and Close. Its parts are cells it lays out,
// draws and hit-tests itself; the search box is a line edit placed on its
// cell. It slides or fades in and out, drawn from its own rendering.
class TdxPDFViewerFindPanel : public QWidget, public IdxPDFViewerCellOwner {
 public:
  explicit TdxPDFViewerFindPanel(IdxPDFViewerPaneOwner* viewer);
  ~TdxPDFViewerFindPanel() override;

  TdxPDFViewerOptionsFindPanel& Options() { return *FOptions; }
  IdxPDFViewerPaneOwner* Viewer() const { return FViewer; }
  bool IsVisible() const { return FVisible; }
  void SetVisible(bool value);
  // The viewer's keys: Esc hides, F3 shows and finds the next match; true
  // when the panel was visible before the key.
  bool KeyDown(int key);
  void Find();
  bool CanFind() const;
  void FocusSearchBox();
  void SetSearchText(const QString& text);
  QString SearchText() const;
  QLineEdit* SearchBox() const { return FEdit; }
  // Over the panel (viewer client point) and no drag of the page area running.
  bool IsMouseOver(QPoint clientPoint) const;
  // The panel's place in the viewer's client area; empty when hidden.
  QRect PanelBounds() const;
  // After the search starts or ends and after option changes.
  void UpdateState();
  // Percent of a running search, -1 when none runs.
  void SetProgress(int percent);
  int Progress() const { return FProgress; }
  void Recalculate();
  bool IsAnimating() const;
  TdxPDFViewerFindPanelViewInfo* ViewInfo() const { return FViewInfo.get(); }
  // The panel's cells that take the focus, in Tab order.
  std::vector<TdxPDFViewerCellViewInfo*> TabOrder() const;
  void FocusNextCell(bool forward);
  void SetFocusedCell(TdxPDFViewerCellViewInfo* cell);
  void ShowOptionsMenu(QPoint globalPoint);

  // IdxPDFViewerCellOwner
  TdxPDFViewerCellViewInfo* HotCell() const override { return FHotCell; }
  TdxPDFViewerCellViewInfo* PressedCell() const override { return FPressedCell; }
  TdxPDFViewerCellViewInfo* FocusedCell() const override { return FFocusedCell; }
  void CellDestroyed(TdxPDFViewerCellViewInfo* cell) override;
  void InvalidateRect(const QRect& rect) override { update(rect); }
  QWidget* Widget() const override { return const_cast<TdxPDFViewerFindPanel*>(this); }
  double ScaleFactor() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new language: the captions are measured again.
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  bool EditKeyDown(QKeyEvent* event);
  void Animate(bool hiding);
  void SetHotCell(TdxPDFViewerCellViewInfo* cell);
  void SetPressedCell(TdxPDFViewerCellViewInfo* cell);

  IdxPDFViewerPaneOwner* FViewer;
  std::unique_ptr<TdxPDFViewerOptionsFindPanel> FOptions;
  QLineEdit* FEdit;
  std::unique_ptr<TdxPDFViewerFindPanelViewInfo> FViewInfo;
  TdxPDFViewerCellViewInfo* FHotCell = nullptr;
  TdxPDFViewerCellViewInfo* FPressedCell = nullptr;
  TdxPDFViewerCellViewInfo* FFocusedCell = nullptr;
  bool FVisible = false;
  int FProgress = -1;
  // The show or hide animation: the panel's own picture moving or fading.
  std::unique_ptr<QVariantAnimation> FAnimation;
  QPixmap FAnimationImage;
  bool FAnimationHiding = false;
};
