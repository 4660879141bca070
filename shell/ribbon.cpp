/*
 * Builds the ribbon from Qt widgets and keeps it usable in narrow windows by trading captions for
 * bare icons. The ribbon stacks a title bar, a row of tab buttons and the tabs' pages; a tab
 * button and its page share one index. When a tab is resized or the language changes, Fit gives
 * the captions back, sums the groups' widths and has the groups drop captions, from the right,
 * until the sum fits. The title bar, the tab row and a tab's layout end in a stretch, so new
 * widgets are inserted just before it.
 */
#include "shell/ribbon.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
const char* const Accent = "#D35230";

// A floor for captioned large buttons only; a compact one may be narrower.
constexpr int LargeButtonMinWidth = 52;

// The popup mode is chosen once, here: an action must have its menu before its button is added for
// a plain click to open it.
void BindAction(QToolButton* button, QAction* action) {
  button->setDefaultAction(action);
  button->setAutoRaise(true);
  if (action->menu()) button->setPopupMode(QToolButton::InstantPopup);
}

}  // namespace

// The size with the caption, also while the button is compact: SetCompact leaves the tool button
// style alone, so the base class still measures icon and text.
QSize TqvRibbonButton::FullHint() const {
  return QToolButton::sizeHint();
}

// Asks the style for the icon-only size through a local option, so measuring changes nothing on
// the button itself.
QSize TqvRibbonButton::CompactHint() const {
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.toolButtonStyle = Qt::ToolButtonIconOnly;
  return style()->sizeFromContents(QStyle::CT_ToolButton, &option, iconSize(), this);
}

void TqvRibbonButton::SetCompact(bool value) {
  // Stops here when nothing changes, which spares a new layout and repaint for buttons that Fit
  // leaves as they were.
  if (FCompact == value) return;
  FCompact = value;
  updateGeometry();
  update();
}

// Compact drawing overrides the style in the option alone. Setting the real tool button style
// instead would make FullHint lose the caption's width, which the fit compares by.
void TqvRibbonButton::paintEvent(QPaintEvent* event) {
  if (!FCompact) return QToolButton::paintEvent(event);
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.toolButtonStyle = Qt::ToolButtonIconOnly;
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

QSize TqvRibbonLargeButton::sizeHint() const {
  if (Compact()) return CompactHint();
  QSize size = FullHint();
  // A caption needing 40 pixels gives a width of 52, one needing 70 keeps 70.
  return {std::max(size.width(), LargeButtonMinWidth), size.height()};
}

TqvRibbonGroup::TqvRibbonGroup(QWidget* parent) : QFrame(parent) {
  setObjectName("ribbonGroup");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 0);
  layout->setSpacing(0);
  auto* buttons = new QWidget(this);
  FButtons = new QHBoxLayout(buttons);
  FButtons->setContentsMargins(0, 0, 0, 0);
  FButtons->setSpacing(2);
  layout->addWidget(buttons, 1);
  FCaption = new QLabel(this);
  FCaption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  FCaption->setObjectName("ribbonGroupCaption");
  layout->addWidget(FCaption);
}

QToolButton* TqvRibbonGroup::AddLargeButton(QAction* action) {
  // Closes the open column, so a small button added next starts a new one to the right of this
  // button instead of joining a column on its left.
  FSmallColumn = nullptr;
  auto* button = new TqvRibbonLargeButton(this);
  FLargeButtons.push_back(button);
  BindAction(button, action);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setIconSize(QSize(LargeIconSize, LargeIconSize));
  // Its width may go down to the icon alone, so the window can be narrower
  // than the captions: the fit then drops them whole.
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  FButtons->addWidget(button);
  return button;
}

QToolButton* TqvRibbonGroup::AddSmallButton(QAction* action) {
  // A column is opened after a large button or separator, for the group's first small button, and
  // when three are in: seven small buttons in a row make columns of 3, 3 and 1. The widget and its
  // FColumns entry are made together, so FColumns.back() is the open column below.
  if (!FSmallColumn || FSmallCount == 3) {
    FSmallColumn = new QWidget(this);
    FColumns.push_back({FSmallColumn, {}});
    auto* column = new QVBoxLayout(FSmallColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    FButtons->addWidget(FSmallColumn);
    FSmallCount = 0;
  }
  auto* button = new TqvRibbonSmallButton(FSmallColumn);
  FColumns.back().Buttons.push_back(button);
  BindAction(button, action);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize(QSize(SmallIconSize, SmallIconSize));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = static_cast<QVBoxLayout*>(FSmallColumn->layout());
  // The column's last item is its stretch. Inserting before it keeps the buttons in the order they
  // were added and packed at the top.
  column->insertWidget(column->count() - 1, button);
  ++FSmallCount;
  return button;
}

void TqvRibbonGroup::AddSeparator() {
  FSmallColumn = nullptr;
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  FButtons->addWidget(line);
}

void TqvRibbonGroup::SetCaption(const QString& caption) {
  FCaption->setText(caption);
}

QString TqvRibbonGroup::Caption() const {
  return FCaption->text();
}

namespace {

int ButtonWidth(const TqvRibbonSmallButton* button) {
  return (button->Compact() ? button->CompactHint() : button->FullHint()).width();
}

}  // namespace

// Adds up the hints itself, reading small buttons one by one, so the result follows a SetCompact
// at once. A large button of 52 and a column whose widest button is 80 give 52 + 80 + 2 of spacing
// = 134; with margins of 4 on both sides that is 142, unless the group's caption is wider than
// 134.
int TqvRibbonGroup::Width() const {
  int buttons = 0, items = 0;
  for (int i = 0; i < FButtons->count(); ++i) {
    QWidget* widget = FButtons->itemAt(i)->widget();
    // isHidden asks about the widget itself, while isVisible would also need its parents shown.
    if (!widget || widget->isHidden()) continue;
    int width = widget->sizeHint().width();
    for (const TColumn& column : FColumns) {
      if (column.Widget != widget) continue;
      width = 0;
      for (TqvRibbonSmallButton* button : column.Buttons)
        width = std::max(width, ButtonWidth(button));
    }
    buttons += width;
    ++items;
  }
  if (items > 1) buttons += FButtons->spacing() * (items - 1);
  QMargins margins = layout()->contentsMargins();
  return std::max(buttons, FCaption->sizeHint().width()) + margins.left() + margins.right();
}

void TqvRibbonGroup::SetCompact(bool compact) {
  for (const TColumn& column : FColumns)
    for (TqvRibbonSmallButton* button : column.Buttons) button->SetCompact(compact);
  for (TqvRibbonLargeButton* button : FLargeButtons) button->SetCompact(compact);
}

bool TqvRibbonGroup::CompactNext() {
  // Columns are stored in the order they were added, left to right, so the reverse walk starts at
  // the right. In a column with captions of 90, 70 and 60 pixels the first call drops the 90, the
  // next the 70; a column with no captions left passes the turn to its left neighbour.
  for (auto column = FColumns.rbegin(); column != FColumns.rend(); ++column) {
    if (column->Widget->isHidden()) continue;
    TqvRibbonSmallButton* widest = nullptr;
    for (TqvRibbonSmallButton* button : column->Buttons) {
      if (button->Compact() || button->isHidden()) continue;
      if (!widest || button->FullHint().width() > widest->FullHint().width()) widest = button;
    }
    if (!widest) continue;
    widest->SetCompact(true);
    return true;
  }
  return false;
}

bool TqvRibbonGroup::CompactNextLarge() {
  for (auto button = FLargeButtons.rbegin(); button != FLargeButtons.rend(); ++button) {
    if ((*button)->Compact() || (*button)->isHidden()) continue;
    (*button)->SetCompact(true);
    return true;
  }
  return false;
}

bool TqvRibbonGroup::Compact() const {
  for (const TColumn& column : FColumns)
    for (TqvRibbonSmallButton* button : column.Buttons)
      if (button->Compact()) return true;
  return false;
}

int TqvRibbonGroup::CaptionCount() const {
  int count = 0;
  for (const TColumn& column : FColumns)
    for (TqvRibbonSmallButton* button : column.Buttons)
      if (!button->Compact()) ++count;
  return count;
}

int TqvRibbonGroup::LargeCaptionCount() const {
  return static_cast<int>(std::count_if(FLargeButtons.begin(), FLargeButtons.end(),
                                        [](auto* button) { return !button->Compact(); }));
}

TqvRibbonTab::TqvRibbonTab(QWidget* parent) : QWidget(parent) {
  FLayout = new QHBoxLayout(this);
  FLayout->setContentsMargins(2, 2, 2, 2);
  FLayout->setSpacing(0);
  FLayout->addStretch();
}

// Ends when the groups fit or no captions are left, so the tab may still be narrower than its
// content. With a width of 340 and a total of 357, captions go until at least 17 pixels are saved.
void TqvRibbonTab::Fit() {
  QMargins margins = FLayout->contentsMargins();
  int fixed = margins.left() + margins.right();
  for (int i = 0; i < FLayout->count(); ++i) {
    // The stretch has no widget and is skipped; what remains besides the groups is the lines
    // between them, whose width never changes here.
    QWidget* widget = FLayout->itemAt(i)->widget();
    if (widget && !qobject_cast<TqvRibbonGroup*>(widget)) fixed += widget->sizeHint().width();
  }
  // Starts over with all captions shown, so a tab that has grown gets back those it can hold.
  for (TqvRibbonGroup* group : FGroups) group->SetCompact(false);
  auto total = [&] {
    int sum = fixed;
    for (TqvRibbonGroup* group : FGroups) sum += group->Width();
    return sum;
  };
  // The index is tested before it is lowered, so three groups are visited as 2, 1, 0 and an empty
  // tab not at all. Large buttons wait for the second loop, after the small ones of every group.
  for (size_t i = FGroups.size(); i-- > 0;)
    while (total() > width() && FGroups[i]->CompactNext()) {
    }
  for (size_t i = FGroups.size(); i-- > 0;)
    while (total() > width() && FGroups[i]->CompactNextLarge()) {
    }
}

void TqvRibbonTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Fit();
}

void TqvRibbonTab::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new language changes the captions' widths without a resize of the tab.
  if (event->type() == QEvent::LanguageChange) Fit();
}

TqvRibbonGroup* TqvRibbonTab::AddGroup() {
  // Lines stand between groups only, so the first group gets none.
  if (!FGroups.empty()) {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setObjectName("ribbonGroupSeparator");
    FLayout->insertWidget(FLayout->count() - 1, line);
  }
  auto* group = new TqvRibbonGroup(this);
  FLayout->insertWidget(FLayout->count() - 1, group);
  FGroups.push_back(group);
  return group;
}

TqvRibbon::TqvRibbon(QWidget* parent) : QFrame(parent) {
  setObjectName("ribbon");
  setStyleSheet(QString(R"(
    #ribbon { background: #F3F3F3; border-bottom: 1px solid #D6D6D6; }
    #ribbonTitleBar { background: %1; }
    #ribbonTitleBar QToolButton { color: white; border: none; padding: 2px; }
    #ribbonTitleBar QToolButton:hover { background: rgba(255,255,255,60); }
    #ribbonTabRow { background: %1; }
    #ribbonApplicationButton { background: %1; color: white; border: none; padding: 4px 16px;
                               font-weight: bold; }
    #ribbonApplicationButton:hover { background: #B8431F; }
    #ribbonTabRow QToolButton { color: white; border: none; padding: 4px 14px; }
    #ribbonTabRow QToolButton:checked { background: #F3F3F3; color: %1; }
    #ribbonGroupCaption { color: #666666; }
    #ribbonGroupSeparator { color: #D6D6D6; }
    TqvRibbonGroup QToolButton { border: 1px solid transparent; padding: 1px 3px; }
    TqvRibbonGroup QToolButton:hover { background: #FCE4DC; border: 1px solid #F0B8A6; }
    TqvRibbonGroup QToolButton:checked { background: #F8CBBE; border: 1px solid #E59A83; }
  )")
                    .arg(Accent));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* titleBar = new QWidget(this);
  titleBar->setObjectName("ribbonTitleBar");
  // Lets a plain QWidget paint the background its style sheet gives it.
  titleBar->setAttribute(Qt::WA_StyledBackground);
  FQuickAccess = new QHBoxLayout(titleBar);
  FQuickAccess->setContentsMargins(4, 1, 4, 1);
  FQuickAccess->setSpacing(1);
  FQuickAccess->addStretch();
  layout->addWidget(titleBar);

  auto* tabRow = new QWidget(this);
  tabRow->setObjectName("ribbonTabRow");
  tabRow->setAttribute(Qt::WA_StyledBackground);
  FTabRow = new QHBoxLayout(tabRow);
  FTabRow->setContentsMargins(0, 0, 0, 0);
  FTabRow->setSpacing(0);
  FApplicationButton = new QPushButton(tabRow);
  FApplicationButton->setObjectName("ribbonApplicationButton");
  FApplicationButton->setCursor(Qt::PointingHandCursor);
  // The callback is looked up at the click, so it may be set or replaced after construction.
  connect(FApplicationButton, &QPushButton::clicked, this, [this] {
    if (OnApplicationButtonClick) OnApplicationButtonClick();
  });
  FTabRow->addWidget(FApplicationButton);
  // Alt+F opens the backstage view in every language (the button's text
  // carries no mnemonic).
  auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this);
  // Goes through click(), so key and mouse share one handler and a disabled button ignores both.
  connect(shortcut, &QShortcut::activated, FApplicationButton, &QPushButton::click);
  FTabRow->addStretch();
  layout->addWidget(tabRow);

  FPages = new QStackedWidget(this);
  // One height for all pages, so changing tabs does not move what lies below the ribbon.
  FPages->setFixedHeight(96);
  layout->addWidget(FPages);
}

TqvRibbonTab* TqvRibbon::AddTab(const QString& caption) {
  auto* tab = new TqvRibbonTab(FPages);
  int index = FPages->addWidget(tab);
  auto* button = new QToolButton(this);
  button->setText(caption);
  button->setCheckable(true);
  // Exclusive among buttons with the same parent. Inserting the button into the row below makes
  // the tab row its parent, which also brings in the row's style rules.
  button->setAutoExclusive(true);
  connect(button, &QToolButton::clicked, this, [this, index] { SelectTab(index); });
  FTabRow->insertWidget(FTabRow->count() - 1, button);
  FTabButtons.push_back(button);
  // The first tab is selected as it is added, so a button is checked from the start. This must
  // follow the push_back: SelectTab looks the button up in FTabButtons.
  if (index == 0) SelectTab(0);
  return tab;
}

// Turns the page and checks the button together, so a call from code leaves the two in step just
// as a click does.
void TqvRibbon::SelectTab(int index) {
  FPages->setCurrentIndex(index);
  FTabButtons.at(index)->setChecked(true);
}

void TqvRibbon::SetTabCaption(int index, const QString& caption) {
  FTabButtons.at(index)->setText(caption);
}

QString TqvRibbon::TabCaption(int index) const {
  return FTabButtons.at(index)->text();
}

void TqvRibbon::AddQuickAccessAction(QAction* action) {
  auto* button = new QToolButton(this);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(SmallIconSize, SmallIconSize));
  FQuickAccess->insertWidget(FQuickAccess->count() - 1, button);
}

void TqvRibbon::AddQuickAccessSeparator() {
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::VLine);
  // The title bar's style rules cover its tool buttons only, so the line carries its own colour.
  line->setStyleSheet("color: rgba(255,255,255,120);");
  FQuickAccess->insertWidget(FQuickAccess->count() - 1, line);
}

void TqvRibbon::SetApplicationButtonText(const QString& text) {
  FApplicationButton->setText(text);
}

QString TqvRibbon::ApplicationButtonText() const {
  return FApplicationButton->text();
}

void TqvRibbon::SetShowTabGroups(bool show) {
  // Hides the stack as a whole; the tab buttons still change the current page, which is there when
  // the groups are shown again.
  FPages->setVisible(show);
}
