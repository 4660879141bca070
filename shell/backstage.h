#pragma once

#include <QFrame>
#include <QScrollArea>
#include <functional>
#include <vector>

#include "shell/settings.h"

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// One entry of the gallery: glyph, file name, full path and a pin.
class TqvGalleryItem : public QFrame {
  Q_OBJECT
 public:
  TqvGalleryItem(const TqvFileListItem& item, QWidget* parent);
  const QString& Description() const { return FDescription; }
  QString Caption() const;
  bool Pinned() const;
  QToolButton* PinButton() const { return FPin; }

  std::function<void(TqvGalleryItem*)> OnClick;
  // Up (-1) or Down (+1) pressed on the item.
  std::function<void(TqvGalleryItem*, int step)> OnStep;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString FDescription;
  QLabel* FCaption;
  QToolButton* FPin;
};

// The backstage gallery of files: one column, text right of the glyph; a
// click, or Enter or Space on the focused item, hands the item's full path
// on; Up and Down move between the items. Pinning shows but is not stored.
class TqvGalleryControl : public QScrollArea {
  Q_OBJECT
 public:
  explicit TqvGalleryControl(QWidget* parent = nullptr);
  // Replaces the items (the gallery's one group) with these. Their widgets
  // are made when the gallery is first polished (before it is first shown)
  // or asked for them: the window's first frame does not show the gallery,
  // and the first item's glyph alone loads a font.
  void SetItems(const std::vector<TqvFileListItem>& items);
  int ItemCount();
  TqvGalleryItem* Item(int index);

  std::function<void(const QString& description)> OnItemClick;

 protected:
  bool event(QEvent* event) override;

 private:
  void MakeItems();

  QWidget* FContent;
  QVBoxLayout* FLayout;
  std::vector<TqvGalleryItem*> FItems;
  std::vector<TqvFileListItem> FPending;
  bool FHasPending = false;
};

// The backstage view the application button opens: commands and tab sheets
// on the left, the active sheet on the right.
class TqvBackstageView : public QFrame {
  Q_OBJECT
 public:
  explicit TqvBackstageView(QWidget* parent = nullptr);
  void AddButton(QAction* action);
  // A new sheet; its selector goes below the buttons.
  QWidget* AddTabSheet(const QString& caption);
  void SetTabSheetCaption(int index, const QString& caption);
  QString TabSheetCaption(int index) const;
  void SetActiveTabSheet(int index);
  int ActiveTabSheet() const;

  // The back arrow or Escape.
  std::function<void()> OnBack;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QVBoxLayout* FCommands;
  int FButtonCount = 0;
  std::vector<QPushButton*> FTabButtons;
  QStackedWidget* FSheets;
};
