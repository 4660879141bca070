/*
 * Edits a list-box field and converts between the widget's state and a flat list of indexes.
 * SetItems has to come before SetEditValue, because indexes are checked against the items present
 * and the selection mode decides how the current item is set. EditValue and SetEditValue use the
 * same order, so a value read from one can be given to the other.
 */
#include "viewer/list_box_editor.h"

#include <QScrollBar>
#include <algorithm>

TdxPDFListBox::TdxPDFListBox(QWidget* parent) : QListWidget(parent) {
  setFrameShape(QFrame::NoFrame);
  // Lets Qt measure one item for all of them, which holds as long as the rows have equal height.
  setUniformItemSizes(true);
}

void TdxPDFListBox::SetItems(const QStringList& items, bool multiSelect) {
  clear();
  addItems(items);
  // A click picks one item, Ctrl+click adds or removes one, Shift+click a run,
  // as in the lists of the desktop.
  setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
}

QVariant TdxPDFListBox::EditValue() const {
  QList<int> value;
  // The point lies one pixel inside the viewport's corner; an empty list has no item there and
  // reports 0.
  QListWidgetItem* top = itemAt(viewport()->rect().topLeft() + QPoint(1, 1));
  value.append(top ? row(top) : 0);
  QList<int> selected;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) selected.append(i);
  int current = currentRow();
  // Moves the current item to the end without adding it twice: top 2, selected 1, 3 and 5, current
  // 3 give [2, 1, 5, 3].
  if (current >= 0 && selected.removeOne(current)) selected.append(current);
  value.append(selected);
  return QVariant::fromValue(value);
}

void TdxPDFListBox::SetEditValue(const QVariant& value) {
  QList<int> indexes = value.value<QList<int>>();
  // The list's own signals stay blocked until return, so loading a value does not look like a
  // user's change.
  const QSignalBlocker blocker(this);
  clearSelection();
  for (qsizetype i = 0; i < indexes.size(); ++i) {
    int index = indexes[i];
    if (index < 0 || index >= count()) continue;
    if (i == 0) {
      scrollToItem(item(index), QAbstractItemView::PositionAtTop);
      continue;
    }
    item(index)->setSelected(true);
    // NoUpdate moves the current item without touching the selection just built. In a multiple
    // list the last element becomes current, and stays unset if that index was skipped.
    if (selectionMode() == QAbstractItemView::SingleSelection || i == indexes.size() - 1)
      setCurrentItem(item(index), QItemSelectionModel::NoUpdate);
  }
}

void TdxPDFListBox::PickByPress(QListWidgetItem* picked, Qt::KeyboardModifiers modifiers) {
  const bool multi = selectionMode() == QAbstractItemView::ExtendedSelection;
  if (multi && (modifiers & Qt::ControlModifier)) {
    picked->setSelected(!picked->isSelected());
  } else if (multi && (modifiers & Qt::ShiftModifier) && currentRow() >= 0) {
    // The run may go either way: current 5 and a press on 2 select 2 to 5. The current row then
    // becomes 2, so the next Shift press starts there.
    const int from = std::min(currentRow(), row(picked)), to = std::max(currentRow(), row(picked));
    clearSelection();
    for (int i = from; i <= to; ++i) item(i)->setSelected(true);
  } else {
    clearSelection();
    picked->setSelected(true);
  }
  setCurrentItem(picked, QItemSelectionModel::NoUpdate);
}
