/*
 * Runs the viewer's search panel: a real line edit for the text and cells, laid out and drawn by
 * the view info, around it. Typed text goes from the line edit into the options, which reset the
 * running search results if they are highlighted; Enter or F3 then starts the search. The hot,
 * pressed and focused cells are plain pointers into the view info, dropped before each new layout
 * and when a cell reports its end. FVisible holds the wanted state, and the widget's real
 * visibility may lag behind it while an animation runs.
 */
#include "viewer/find_panel.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVariantAnimation>

#include "viewer/find_panel_view_info.h"
#include "viewer/find_strings.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_text_search.h"

// Options

void TdxPDFViewerOptionsFindPanel::SetAlignment(TdxPDFViewerFindPanelAlignment value) {
  if (FAlignment == value) return;
  FAlignment = value;
  FPanel->Recalculate();
}

void TdxPDFViewerOptionsFindPanel::SetDisplayMode(TdxPDFViewerFindPanelDisplayMode value) {
  if (FDisplayMode == value) return;
  FDisplayMode = value;
  // The always mode shows the panel only if a document is loaded at this moment. Modes other than
  // always and never leave the visibility as it is.
  if (value == fpdmAlways)
    FPanel->SetVisible(FPanel->Viewer()->IsDocumentLoaded());
  else if (value == fpdmNever)
    FPanel->SetVisible(false);
  FPanel->Recalculate();
}

void TdxPDFViewerOptionsFindPanel::SetShowButtons(bool close, bool next, bool options,
                                                  bool previous) {
  FShowCloseButton = close;
  FShowNextButton = next;
  FShowOptionsButton = options;
  FShowPreviousButton = previous;
  FPanel->Recalculate();
}

void TdxPDFViewerOptionsFindPanel::SearchChanged() {
  // Without highlighting there are no marked results to renew, so the search is left alone. The
  // text search may also not exist yet.
  if (FHighlightSearchResults && FPanel->Viewer()->TextSearch())
    FPanel->Viewer()->TextSearch()->ResetSearch();
}

void TdxPDFViewerOptionsFindPanel::SetHighlightSearchResults(bool value) {
  if (FHighlightSearchResults == value) return;
  FHighlightSearchResults = value;
  SearchChanged();
}

void TdxPDFViewerOptionsFindPanel::SetSearchString(const std::u16string& value) {
  if (FSearchString == value) return;
  // Stored before the line edit is touched: setting its text fires textChanged, which calls this
  // method again with the same value, and the test at the top then ends the loop. SearchChanged
  // thus runs once for a change.
  FSearchString = value;
  if (FPanel->SearchText().toStdU16String() != value)
    FPanel->SetSearchText(QString::fromStdU16String(value));
  SearchChanged();
}

void TdxPDFViewerOptionsFindPanel::SetCaseSensitive(bool value) {
  if (FSearchOptions.CaseSensitive == value) return;
  FSearchOptions.CaseSensitive = value;
  SearchChanged();
}

void TdxPDFViewerOptionsFindPanel::SetWholeWords(bool value) {
  if (FSearchOptions.WholeWords == value) return;
  FSearchOptions.WholeWords = value;
  SearchChanged();
}

// Panel

TdxPDFViewerFindPanel::TdxPDFViewerFindPanel(IdxPDFViewerPaneOwner* viewer)
    : QWidget(viewer->OwnerControl()),
      FViewer(viewer),
      FOptions(std::make_unique<TdxPDFViewerOptionsFindPanel>(this)),
      FEdit(new QLineEdit(this)),
      FViewInfo(std::make_unique<TdxPDFViewerFindPanelViewInfo>(this)) {
  setObjectName(QStringLiteral("findPanel"));
  setAutoFillBackground(false);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  FEdit->setObjectName(QStringLiteral("findPanelSearchBox"));
  // The filter sees the keys before the line edit does, which lets EditKeyDown take Tab, Enter and
  // others away from it.
  FEdit->installEventFilter(this);
  QObject::connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    FOptions->SetSearchString(text.toStdU16String());
    UpdateState();
  });
  // Watched for resizing, since the panel is laid out inside the viewport's rectangle.
  viewer->OwnerViewport()->installEventFilter(this);
  hide();
}

TdxPDFViewerFindPanel::~TdxPDFViewerFindPanel() {
  FViewer->OwnerViewport()->removeEventFilter(this);
  // Cells report their end to this panel: they go first.
  FViewInfo.reset();
}

double TdxPDFViewerFindPanel::ScaleFactor() const {
  // 96 dots per inch is scale 1, so a screen at 144 gives 1.5.
  return logicalDpiX() / 96.0;
}

// Clears whichever of the three pointers still names the dying cell, so that none is left
// dangling.
void TdxPDFViewerFindPanel::CellDestroyed(TdxPDFViewerCellViewInfo* cell) {
  if (FHotCell == cell) FHotCell = nullptr;
  if (FPressedCell == cell) FPressedCell = nullptr;
  if (FFocusedCell == cell) FFocusedCell = nullptr;
}

QRect TdxPDFViewerFindPanel::PanelBounds() const {
  return FViewInfo->Bounds();
}

void TdxPDFViewerFindPanel::Recalculate() {
  // The layout may replace the cells, so focus is remembered as "the search box had it" and not as
  // a pointer. Focus on another cell is lost here.
  bool editFocused = FFocusedCell && FFocusedCell == FViewInfo->Edit();
  FHotCell = FPressedCell = FFocusedCell = nullptr;
  FViewInfo->Calculate(FViewer->OwnerViewport()->rect());
  if (editFocused) FFocusedCell = FViewInfo->Edit();
  // The bounds are in viewport coordinates, but the panel is a child of the owner control, so the
  // viewport's own position is added before they become the geometry.
  QRect bounds = PanelBounds();
  if (!bounds.isEmpty())
    setGeometry(bounds.translated(FViewer->OwnerViewport()->geometry().topLeft()));
  bool shown = FVisible && !bounds.isEmpty();
  // While an animation runs the widget must stay shown, even when hiding; the animation's finished
  // handler sets the final visibility.
  if (shown != isVisibleTo(FViewer->OwnerControl()) && !IsAnimating()) setVisible(shown);
  FViewInfo->UpdateState();
  update();
}

bool TdxPDFViewerFindPanel::IsAnimating() const {
  return FAnimation && FAnimation->state() == QAbstractAnimation::Running;
}

// Takes a point in viewport coordinates. While the left button is held in the viewer the answer is
// false even inside the panel.
bool TdxPDFViewerFindPanel::IsMouseOver(QPoint clientPoint) const {
  return FVisible && PanelBounds().contains(clientPoint) &&
         !(FViewer->Controller() && FViewer->Controller()->IsLeftButtonPressed());
}

void TdxPDFViewerFindPanel::SetVisible(bool value) {
  if (FVisible == value) return;
  // Set first, because Recalculate and the animation's end both read it.
  FVisible = value;
  if (value) {
    // Its icon is read from the style's pictures: at the first showing, not
    // while the window starts.
    FEdit->setClearButtonEnabled(true);
    FEdit->setText(QString::fromStdU16String(FOptions->SearchString()));
    // The layout has to be done before the search box cell can be focused and before Animate takes
    // its picture at the panel's size.
    Recalculate();
    SetFocusedCell(FViewInfo->Edit());
  } else {
    SetFocusedCell(nullptr);
    // Clearing the line edit also empties the search string in the options, through textChanged.
    if (FOptions->ClearSearchStringOnClose()) FEdit->clear();
    if (FViewer->OwnerControl()->focusPolicy() != Qt::NoFocus) FViewer->OwnerControl()->setFocus();
  }
  // Comes before Recalculate: once the animation runs, Recalculate leaves the widget's visibility
  // alone, so a closing panel can still slide or fade out. Without an animation Recalculate shows
  // or hides it at once.
  Animate(!value);
  Recalculate();
  if (value) FocusSearchBox();
  FViewer->OwnerViewport()->update();
}

void TdxPDFViewerFindPanel::Animate(bool hiding) {
  if (FOptions->AnimationTime() <= 0 || !FViewer->OwnerControl()->isVisible() ||
      PanelBounds().isEmpty()) {
    // No animation is possible or wanted; an earlier one is dropped so that IsAnimating turns
    // false.
    FAnimation.reset();
    return;
  }
  // The panel's own picture (not the screen's): grab renders the widget.
  if (!isVisible()) {
    show();
    FEdit->show();
  }
  // Taken while the line edit is shown, so that the picture includes it.
  FAnimationImage = grab();
  FAnimationHiding = hiding;
  FAnimation = std::make_unique<QVariantAnimation>();
  FAnimation->setDuration(FOptions->AnimationTime());
  FAnimation->setStartValue(0.0);
  FAnimation->setEndValue(1.0);
  QObject::connect(FAnimation.get(), &QVariantAnimation::valueChanged, this, [this] { update(); });
  // Reads FVisible at the end of the run, not the direction it started with, so the last wanted
  // state wins.
  QObject::connect(FAnimation.get(), &QVariantAnimation::finished, this, [this] {
    FEdit->show();
    setVisible(FVisible && !PanelBounds().isEmpty());
    if (FVisible) FocusSearchBox();
    update();
  });
  // The real line edit would stand still over the moving picture, so it is hidden until the
  // animation ends.
  FEdit->hide();
  show();
  FAnimation->start();
}

void TdxPDFViewerFindPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  // A hidden panel is measured when it shows: its cells' pictures are read
  // then, not while the window starts.
  if (!FVisible && !IsAnimating()) return;
  Recalculate();
  update();
}

void TdxPDFViewerFindPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (IsAnimating()) {
    double t = FAnimation->currentValue().toDouble();
    QSize size = FAnimationImage.deviceIndependentSize().toSize();
    if (FOptions->Animation() == fpaFade) {
      painter.setOpacity(FAnimationHiding ? 1 - t : t);
      painter.drawPixmap(0, 0, FAnimationImage);
      return;
    }
    // Relies on the order of the enum: values up to fpalTopLeft are the alignments at the top.
    bool top = FOptions->Alignment() <= fpalTopLeft;
    int h = size.height(), p = static_cast<int>(t * h);
    // With a height of 40 and t at 0.25, p is 10. A panel at the top is drawn at -10 while hiding
    // and at -30 while showing, one at the bottom at 10 and at 30.
    int y = top ? (FAnimationHiding ? -p : p - h) : (FAnimationHiding ? p : h - p);
    painter.drawPixmap(0, y, FAnimationImage);
    return;
  }
  // The cells keep viewport coordinates, so the painter is shifted back by the panel's corner and
  // the area to redraw is shifted forward by it.
  painter.translate(-PanelBounds().topLeft());
  FViewInfo->Draw(painter, event->rect().translated(PanelBounds().topLeft()), true);
}

// Focus and cells

std::vector<TdxPDFViewerCellViewInfo*> TdxPDFViewerFindPanel::TabOrder() const {
  std::vector<TdxPDFViewerCellViewInfo*> list;
  FViewInfo->PopulateTabOrder(list);
  return list;
}

void TdxPDFViewerFindPanel::SetFocusedCell(TdxPDFViewerCellViewInfo* cell) {
  if (cell && !cell->CanFocus()) return;
  // The cell already has the focus, but the keyboard may have gone elsewhere; the line edit then
  // takes it back.
  if (cell == FFocusedCell) {
    if (cell == FViewInfo->Edit() && !FEdit->hasFocus() && FEdit->isVisible()) FEdit->setFocus();
    return;
  }
  // Set before setFocus, because the FocusIn event comes back through eventFilter, which then
  // finds the cell already in place.
  FFocusedCell = cell;
  // Dropping the cell does not move the keyboard focus; SetVisible hands it to the owner control
  // itself.
  if (!cell) {
    FViewInfo->UpdateState();
    update();
    return;
  }
  // Only the search box is a real widget. For the drawn cells the panel takes the keyboard itself,
  // and keyPressEvent acts on the focused cell.
  if (cell == FViewInfo->Edit())
    FEdit->setFocus();
  else
    setFocus();
  FViewInfo->UpdateState();
  update();
}

void TdxPDFViewerFindPanel::FocusNextCell(bool forward) {
  std::vector<TdxPDFViewerCellViewInfo*> list = TabOrder();
  if (list.empty()) return;
  auto it = std::find(list.begin(), list.end(), FFocusedCell);
  int index = it == list.end() ? -1 : static_cast<int>(it - list.begin());
  int count = static_cast<int>(list.size());
  // Wraps at both ends: with 4 cells, going back from 0 gives -1, and adding the count before the
  // second remainder makes it 3. Without a focused cell it starts at the first cell, or at the
  // last when going back.
  index = index < 0 ? (forward ? 0 : count - 1)
                    : ((index + (forward ? 1 : -1)) % count + count) % count;
  SetFocusedCell(list[static_cast<size_t>(index)]);
}

void TdxPDFViewerFindPanel::FocusSearchBox() {
  // Forgetting the cell first gets past the early return in SetFocusedCell, so the line edit
  // receives the focus in any case.
  FFocusedCell = nullptr;
  SetFocusedCell(FViewInfo->Edit());
}

void TdxPDFViewerFindPanel::SetHotCell(TdxPDFViewerCellViewInfo* cell) {
  if (cell == FHotCell) return;
  FHotCell = cell;
  FViewInfo->UpdateState();
}

void TdxPDFViewerFindPanel::SetPressedCell(TdxPDFViewerCellViewInfo* cell) {
  if (cell == FPressedCell) return;
  FPressedCell = cell;
  FViewInfo->UpdateState();
}

void TdxPDFViewerFindPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Mouse events arrive in panel coordinates, while the cells are hit-tested in viewport
  // coordinates.
  QPoint p = event->position().toPoint() + PanelBounds().topLeft();
  TdxPDFViewerCellViewInfo* cell = FViewInfo->CalculateHitTest(p);
  SetHotCell(cell);
  SetPressedCell(cell);
  if (cell && cell->CanFocus()) SetFocusedCell(cell);
}

void TdxPDFViewerFindPanel::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint() + PanelBounds().topLeft();
  TdxPDFViewerCellViewInfo* cell = FViewInfo->CalculateHitTest(p);
  SetHotCell(cell);
  QString hint = cell ? cell->GetHint() : QString();
  setToolTip(hint);
}

void TdxPDFViewerFindPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QPoint p = event->position().toPoint() + PanelBounds().topLeft();
  TdxPDFViewerCellViewInfo* cell = FViewInfo->CalculateHitTest(p);
  // Kept aside before the pressed state is cleared, which has to happen before Click, as a click
  // may close the panel or lay it out anew.
  TdxPDFViewerCellViewInfo* pressed = FPressedCell;
  SetPressedCell(nullptr);
  // Released over the cell it was pressed on: a click.
  if (cell && cell == pressed) cell->Click();
}

void TdxPDFViewerFindPanel::leaveEvent(QEvent*) {
  SetHotCell(nullptr);
}

// Handles keys while the panel itself has the focus, that is, while a drawn cell is focused; keys
// in the search box go through EditKeyDown.
void TdxPDFViewerFindPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      FocusNextCell(event->key() == Qt::Key_Tab);
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (FFocusedCell) FFocusedCell->Click();
      return;
    case Qt::Key_Escape:
      FViewer->HideFindPanel();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

bool TdxPDFViewerFindPanel::focusNextPrevChild(bool) {
  // Qt moves the focus between widgets on Tab unless this fails. With false, Tab reaches
  // keyPressEvent, which steps through the cells.
  return false;
}

bool TdxPDFViewerFindPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FViewer->OwnerViewport() && event->type() == QEvent::Resize) {
    // A hidden panel is laid out when it is shown.
    if (FVisible || IsAnimating()) Recalculate();
  } else if (watched == FEdit && event->type() == QEvent::KeyPress) {
    // True swallows the key, false lets the line edit handle it as usual.
    return EditKeyDown(static_cast<QKeyEvent*>(event));
  } else if (watched == FEdit && event->type() == QEvent::FocusIn) {
    // A mouse click can focus the line edit directly, without SetFocusedCell, so the focused cell
    // is brought in line here.
    if (FFocusedCell != FViewInfo->Edit()) {
      FFocusedCell = FViewInfo->Edit();
      FViewInfo->UpdateState();
      update();
    }
  }
  return false;
}

bool TdxPDFViewerFindPanel::EditKeyDown(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      FocusNextCell(event->key() == Qt::Key_Tab);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
      Find();
      FocusSearchBox();
      return true;
    case Qt::Key_Escape:
      FViewer->HideFindPanel();
      return true;
    // The page keys turn the document's pages while the focus stays in the search box.
    case Qt::Key_PageUp:
      FViewer->GoToPrevPage();
      return true;
    case Qt::Key_PageDown:
      FViewer->GoToNextPage();
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
      // Plus and minus zoom only with Ctrl on the numeric keypad; otherwise they are typed into
      // the search text.
      if (!ctrl || !keypad) return false;
      event->key() == Qt::Key_Plus ? FViewer->ZoomIn() : FViewer->ZoomOut();
      return true;
    default:
      return false;
  }
}

// Searching

bool TdxPDFViewerFindPanel::CanFind() const {
  // Blank text passes this test, although Find refuses text made of spaces alone.
  return FViewer->IsDocumentLoaded() && !FEdit->text().isEmpty() &&
         !(FViewer->TextSearch() && FViewer->TextSearch()->IsSearching());
}

void TdxPDFViewerFindPanel::Find() {
  if (FViewer->TextSearch()->IsSearching()) return;
  QString text = FEdit->text();
  if (text.trimmed().isEmpty()) return;
  // Text equal to the stored string returns early there, so a repeated Find does not reset the
  // search results.
  FOptions->SetSearchString(text.toStdU16String());
  FOptions->SetDirection(tsdForward);
  TdxPDFDocumentTextSearchResult result;
  FViewer->TextSearch()->Find(FOptions->SearchString(), result, FOptions->SearchOptions());
  FocusSearchBox();
}

bool TdxPDFViewerFindPanel::KeyDown(int key) {
  // The result is the visibility from before the key. F3 on a hidden panel therefore shows it,
  // searches if there is text, and still returns false; on a visible one it returns true.
  bool wasVisible = FVisible;
  if (key == Qt::Key_Escape) {
    if (wasVisible) FViewer->HideFindPanel();
    return wasVisible;
  }
  if (key == Qt::Key_F3) {
    if (!FVisible) SetVisible(true);
    if (!FViewer->TextSearch()->IsSearching() && !FEdit->text().trimmed().isEmpty()) {
      FOptions->SetSearchString(FEdit->text().toStdU16String());
      FOptions->SetDirection(tsdForward);
      TdxPDFDocumentTextSearchResult result;
      FViewer->TextSearch()->Find(FOptions->SearchString(), result, FOptions->SearchOptions());
    }
    return wasVisible;
  }
  return false;
}

void TdxPDFViewerFindPanel::SetSearchText(const QString& text) {
  // Setting equal text is skipped, which also leaves the cursor and selection in the line edit
  // alone.
  if (FEdit->text() != text) FEdit->setText(text);
}

QString TdxPDFViewerFindPanel::SearchText() const {
  return FEdit->text();
}

void TdxPDFViewerFindPanel::UpdateState() {
  FViewInfo->UpdateState();
  update();
}

void TdxPDFViewerFindPanel::SetProgress(int percent) {
  if (FProgress == percent) return;
  FProgress = percent;
  // Only the caption is redrawn, and only when the percentage really changes; the layout may have
  // no caption at all.
  if (TdxPDFViewerCellViewInfo* caption = FViewInfo->Caption()) caption->Invalidate();
}

void TdxPDFViewerFindPanel::ShowOptionsMenu(QPoint globalPoint) {
  FViewer->ShowFindPanelOptionsMenu(globalPoint);
}
