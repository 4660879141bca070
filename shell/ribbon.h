#pragma once

#include <QFrame>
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

 private:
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
