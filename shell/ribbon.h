#pragma once

#include <QFrame>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

// A button of a ribbon group with its caption, or only its icon (the
// caption stays its tooltip) while the ribbon is too narrow for it.
class TqvRibbonButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  QSize FullHint() const;
  QSize CompactHint() const;
  bool Compact() const { return FCompact; }
  void SetCompact(bool value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FCompact = false;
};

// A small button: its caption beside the icon.
class TqvRibbonSmallButton : public TqvRibbonButton {
 public:
  using TqvRibbonButton::TqvRibbonButton;
  QSize sizeHint() const override { return Compact() ? CompactHint() : FullHint(); }
  QSize minimumSizeHint() const override { return CompactHint(); }
};

// A large button: its caption under the icon, whole or not at all.
class TqvRibbonLargeButton : public TqvRibbonButton {
 public:
  using TqvRibbonButton::TqvRibbonButton;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return CompactHint(); }
};

// A group of a ribbon tab: large buttons (icon over text) and columns of up
// to three small buttons, with the group's caption under them.
class TqvRibbonGroup : public QFrame {
  Q_OBJECT
 public:
  explicit TqvRibbonGroup(QWidget* parent = nullptr);
  QToolButton* AddLargeButton(QAction* action);
  QToolButton* AddSmallButton(QAction* action);
  void AddSeparator();
  void SetCaption(const QString& caption);
  QString Caption() const;
  // The width the group asks for as its buttons show their captions now.
  int Width() const;
  // Every button with its caption or without.
  void SetCompact(bool compact);
  // The next small button from the right drops its caption (in a column,
  // the widest first, so that each step narrows it); false when none is left.
  bool CompactNext();
  // The next large button from the right drops its caption; false when none
  // is left.
  bool CompactNextLarge();
  // Some small button shows no caption.
  bool Compact() const;
  // The small buttons that show their captions.
  int CaptionCount() const;
  // The large buttons that show their captions.
  int LargeCaptionCount() const;

 private:
  struct TColumn {
    QWidget* Widget;
    std::vector<TqvRibbonSmallButton*> Buttons;
  };
  std::vector<TColumn> FColumns;
  std::vector<TqvRibbonLargeButton*> FLargeButtons;
  QHBoxLayout* FButtons;
  QWidget* FSmallColumn = nullptr;
  int FSmallCount = 0;
  QLabel* FCaption;
};

// A tab of the ribbon: its groups side by side.
class TqvRibbonTab : public QWidget {
  Q_OBJECT
 public:
  explicit TqvRibbonTab(QWidget* parent = nullptr);
  TqvRibbonGroup* AddGroup();
  TqvRibbonGroup* Group(int index) const { return FGroups.at(index); }
  int GroupCount() const { return static_cast<int>(FGroups.size()); }
  // Small buttons drop their captions one at a time from the right, only
  // until the groups fit the tab's width, as in a longer language or a
  // narrow window: the window never grows past the screen for the ribbon's
  // sake. When every small button has dropped its caption, the large ones
  // drop theirs the same way.
  void Fit();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QHBoxLayout* FLayout;
  std::vector<TqvRibbonGroup*> FGroups;
};

// The ribbon: a quick-access toolbar, the application button that opens the
// backstage view, the tab row and the tabs' pages.
class TqvRibbon : public QFrame {
  Q_OBJECT
 public:
  explicit TqvRibbon(QWidget* parent = nullptr);
  TqvRibbonTab* AddTab(const QString& caption);
  void SetTabCaption(int index, const QString& caption);
  QString TabCaption(int index) const;
  void AddQuickAccessAction(QAction* action);
  void AddQuickAccessSeparator();
  void SetApplicationButtonText(const QString& text);
  QString ApplicationButtonText() const;
  QPushButton* ApplicationButton() const { return FApplicationButton; }
  // Shows or hides the tabs' groups (the tab row stays).
  void SetShowTabGroups(bool show);

  std::function<void()> OnApplicationButtonClick;

 private:
  void SelectTab(int index);

  QHBoxLayout* FQuickAccess;
  QHBoxLayout* FTabRow;
  QPushButton* FApplicationButton;
  std::vector<QToolButton*> FTabButtons;
  QStackedWidget* FPages;
};
