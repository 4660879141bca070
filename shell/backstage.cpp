/*
 * Builds the backstage: a column of commands and sheet selectors beside a stack of sheets, and a
 * scrolling list of files. The gallery holds the entries it is given until it is polished or asked
 * for an item, then makes one widget for each. An item reports clicks and arrow keys through
 * callbacks the gallery sets; the gallery moves the focus itself and passes a clicked item's path
 * to OnItemClick. In the view, selectors and sheets share one index, and the order of the command
 * column rests on insert positions counted around the back button and the final stretch.
 */
#include "shell/backstage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>
#include <utility>

#include "viewer/viewer_icons.h"

TqvGalleryItem::TqvGalleryItem(const TqvFileListItem& item, QWidget* parent)
    : QFrame(parent), FDescription(QString::fromStdString(item.Description)) {
  setObjectName("galleryItem");
  setCursor(Qt::PointingHandCursor);
  // Reached by Tab as the pin beside it is: the keys open a file too.
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  auto* glyph = new QLabel(this);
  glyph->setPixmap(TdxViewerIcons::Get("application-pdf").pixmap(32, 32));
  layout->addWidget(glyph);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  // A file's name and folder as they are written: names may hold what looks
  // like markup, which a label would draw as rich text.
  FCaption = new QLabel(QString::fromStdString(item.Caption), this);
  FCaption->setTextFormat(Qt::PlainText);
  QFont bold = FCaption->font();
  bold.setBold(true);
  FCaption->setFont(bold);
  auto* path = new QLabel(FDescription, this);
  path->setTextFormat(Qt::PlainText);
  path->setObjectName("galleryItemPath");
  texts->addWidget(FCaption);
  texts->addWidget(path);
  layout->addLayout(texts, 1);
  FPin = new QToolButton(this);
  FPin->setCheckable(true);
  FPin->setChecked(item.Pinned);
  FPin->setAutoRaise(true);
  FPin->setIcon(TdxViewerIcons::Get("pin"));
  FPin->setToolTip("Pin");
  layout->addWidget(FPin);
}

QString TqvGalleryItem::Caption() const {
  return FCaption->text();
}

bool TqvGalleryItem::Pinned() const {
  return FPin->isChecked();
}

void TqvGalleryItem::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // The press gives the item the mouse until the release, so letting go outside the item cancels
  // the click.
  if (rect().contains(event->position().toPoint()) && OnClick) OnClick(this);
}

void TqvGalleryItem::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // Enter on the numeric keypad carries KeypadModifier, so that one is allowed. With Ctrl, Alt
      // or Shift the key goes on to the base class.
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      if (OnClick) OnClick(this);
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The key counts as handled even when there is no further item, so it does not go on to
      // scroll the area.
      if (OnStep) OnStep(this, event->key() == Qt::Key_Down ? 1 : -1);
      return;
    default:
      break;
  }
  QFrame::keyPressEvent(event);
}

TqvGalleryControl::TqvGalleryControl(QWidget* parent) : QScrollArea(parent) {
  // The items take the focus and scroll themselves into view: the area
  // itself would be a Tab stop that shows nothing.
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  FContent = new QWidget(this);
  FContent->setObjectName("galleryContent");
  FLayout = new QVBoxLayout(FContent);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(0);
  // The stretch stays last in the layout and keeps a short list at the top; MakeItems inserts in
  // front of it.
  FLayout->addStretch();
  setWidget(FContent);
  setStyleSheet(R"(
    QScrollArea, #galleryContent { background: white; }
    #galleryItem { background: transparent; border: 1px solid transparent; }
    #galleryItem:hover { background: #FCE4DC; border: 1px solid #F0B8A6; }
    #galleryItem:focus { border: 1px solid #D35230; }
    #galleryItemPath { color: #666666; }
  )");
}

void TqvGalleryControl::SetItems(const std::vector<TqvFileListItem>& items) {
  // Only the latest list is kept: one that is replaced before its widgets are made never gets any.
  FPending = items;
  FHasPending = true;
  // Shown already: at once.
  if (testAttribute(Qt::WA_WState_Polished)) MakeItems();
}

int TqvGalleryControl::ItemCount() {
  // Without this the count would be that of the previous list while a new one is waiting.
  MakeItems();
  return static_cast<int>(FItems.size());
}

TqvGalleryItem* TqvGalleryControl::Item(int index) {
  MakeItems();
  // An index out of range throws std::out_of_range.
  return FItems.at(index);
}

bool TqvGalleryControl::event(QEvent* event) {
  // Before its layout is activated and its children are shown.
  if (event->type() == QEvent::Polish) MakeItems();
  return QScrollArea::event(event);
}

void TqvGalleryControl::MakeItems() {
  // A flag, rather than a test for an empty FPending, lets an empty list clear the gallery. It is
  // reset first, so later calls return at once until SetItems is called again.
  if (!std::exchange(FHasPending, false)) return;
  const std::vector<TqvFileListItem> items = std::move(FPending);
  FPending.clear();
  for (TqvGalleryItem* item : FItems) delete item;
  FItems.clear();
  for (const TqvFileListItem& entry : items) {
    auto* item = new TqvGalleryItem(entry, FContent);
    item->OnClick = [this](TqvGalleryItem* clicked) {
      // The handler may replace the items: keep the path, not the widget.
      QString description = clicked->Description();
      if (OnItemClick) OnItemClick(description);
    };
    item->OnStep = [this](TqvGalleryItem* from, int step) {
      auto at = std::find(FItems.begin(), FItems.end(), from);
      if (at == FItems.end()) return;
      // The difference is signed, so stepping up from the first item gives -1 and is rejected
      // below, as is 3 when stepping down from the last of three.
      const auto index = (at - FItems.begin()) + step;
      if (index < 0 || index >= static_cast<std::ptrdiff_t>(FItems.size())) return;
      FItems[index]->setFocus(Qt::TabFocusReason);
      ensureWidgetVisible(FItems[index]);
    };
    // The layout's count includes the stretch, so count - 1 is the stretch's place and the item
    // lands just above it, after the items already added.
    FLayout->insertWidget(FLayout->count() - 1, item);
    FItems.push_back(item);
  }
}

TqvBackstageView::TqvBackstageView(QWidget* parent) : QFrame(parent) {
  setObjectName("backstage");
  setStyleSheet(R"(
    #backstage { background: white; }
    #backstageCommands { background: #D35230; }
    #backstageCommands QPushButton { color: white; border: none; padding: 8px 24px;
                                     text-align: left; background: transparent; }
    #backstageCommands QPushButton:hover { background: #B8431F; }
    #backstageCommands QPushButton:checked { background: #A33B1B; }
    #backstageCommands QPushButton:disabled { color: #F0B8A6; }
    #backstageHeader { font-size: 20pt; color: #444444; }
  )");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* commands = new QWidget(this);
  commands->setObjectName("backstageCommands");
  // Asks for the style sheet's background to be drawn on this plain container.
  commands->setAttribute(Qt::WA_StyledBackground);
  commands->setFixedWidth(220);
  FCommands = new QVBoxLayout(commands);
  FCommands->setContentsMargins(0, 8, 0, 8);
  FCommands->setSpacing(0);
  auto* back = new QPushButton(commands);
  back->setText(QString::fromUtf8("\u2190"));
  back->setObjectName("backstageBack");
  connect(back, &QPushButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });
  FCommands->addWidget(back);
  // The column runs: back button at 0, commands from 1, sheet selectors, then this stretch.
  FCommands->addStretch();
  layout->addWidget(commands);
  FSheets = new QStackedWidget(this);
  layout->addWidget(FSheets, 1);
}

void TqvBackstageView::AddButton(QAction* action) {
  // A flat push button that follows the action (its text can be left-aligned).
  auto* button = new QPushButton(action->text(), this);
  button->setEnabled(action->isEnabled());
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // With the button as the context object, the connection ends when the button is destroyed, so
  // the lambda cannot run on a deleted one.
  connect(action, &QAction::changed, button, [button, action] {
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
  });
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  // The first command goes to position 1 and the second to 2, so commands stay above the selectors
  // even when a sheet was added earlier. The layout also makes the button a child of the command
  // column, which the style sheet's selectors need.
  FCommands->insertWidget(1 + FButtonCount++, button);
}

QWidget* TqvBackstageView::AddTabSheet(const QString& caption) {
  auto* sheet = new QWidget(FSheets);
  // The sheet's index is also its selector's index in FTabButtons, as both are appended here
  // together. A sheet inserted or removed elsewhere would break that match. The stack shows the
  // first sheet by itself, but its selector is not checked until SetActiveTabSheet runs.
  int index = FSheets->addWidget(sheet);
  auto* button = new QPushButton(caption, this);
  button->setCheckable(true);
  // Exclusive among the buttons of the same parent: checking one selector unchecks the other.
  button->setAutoExclusive(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(button, &QPushButton::clicked, this, [this, index] { SetActiveTabSheet(index); });
  FCommands->insertWidget(FCommands->count() - 1, button);
  FTabButtons.push_back(button);
  return sheet;
}

void TqvBackstageView::SetTabSheetCaption(int index, const QString& caption) {
  // An index without a sheet throws std::out_of_range.
  FTabButtons.at(index)->setText(caption);
}

QString TqvBackstageView::TabSheetCaption(int index) const {
  return FTabButtons.at(index)->text();
}

void TqvBackstageView::SetActiveTabSheet(int index) {
  FSheets->setCurrentIndex(index);
  // Needed when the call comes from code rather than a click: the selector then follows the sheet.
  FTabButtons.at(index)->setChecked(true);
}

int TqvBackstageView::ActiveTabSheet() const {
  // Gives -1 while there are no sheets.
  return FSheets->currentIndex();
}

void TqvBackstageView::keyPressEvent(QKeyEvent* event) {
  // Without an OnBack handler Escape goes on to the base class like other keys.
  if (event->key() == Qt::Key_Escape && OnBack) return OnBack();
  // Enter presses the focused command or sheet button as Space does (push
  // buttons outside a dialog leave Enter to their parent).
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
    // This is the focus widget within this view, so a push button placed on a sheet is pressed
    // too. With other kinds of widget the cast gives null and Enter goes to the base class.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && isAncestorOf(button) && button->isEnabled()) return button->click();
  }
  QFrame::keyPressEvent(event);
}
