/*
 * Runs one editor widget at a time for the form field that has the focus in the viewer. The
 * ShowEdit calls go through PrepareEdit, which creates the editor, loads the field's value,
 * connects change signals that only raise FModified, and then places and shows it. Key presses
 * come back through eventFilter to HandleEditorKey, which either closes the edit, passes the key
 * to the viewer controller or leaves it to the editor. HideEdit is the one place that writes to
 * the field, and only for an accepted, modified value. FEditor tells whether an edit is open,
 * while FPreparing and FHiding stop nested calls from opening or closing it halfway.
 */
#include "viewer/editing_controller.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "pdf/base/utils/pdf_exceptions.h"
#include "platform/scope_exit.h"
#include "viewer/field_widget_view_infos.h"
#include "viewer/find_panel.h"
#include "viewer/list_box_editor.h"
#include "viewer/pdf_viewer.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"

namespace {

// The parent owns the new editor. A kind with no editor gives null, on which PrepareEdit gives up.
QWidget* CreateEditor(TdxPDFViewerEditorKind kind, QWidget* parent) {
  switch (kind) {
    case ekTextEdit:
      return new QLineEdit(parent);
    case ekMemo:
      return new QPlainTextEdit(parent);
    case ekComboBox:
      return new QComboBox(parent);
    case ekListBox:
      return new TdxPDFListBox(parent);
    default:
      return nullptr;
  }
}

// The widget that takes the editor's keys.
QWidget* KeyTarget(QWidget* editor) {
  // Typing in an editable combo box goes to its inner line edit, so focus, key filter and sent
  // keys must aim there. A combo box that is not editable has no line edit and takes the keys
  // itself.
  if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
    return combo->lineEdit();
  return editor;
}

// Only a missing value or an empty string counts as empty; a number 0 does not. The string needs
// its own test because a variant holding an empty string is still valid and not null.
bool IsEmptyValue(const QVariant& value) {
  return value.isNull() || !value.isValid() ||
         (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

}  // namespace

TdxPDFViewerEditingController::TdxPDFViewerEditingController(TdxPDFCustomViewer* viewer)
    : FViewer(viewer) {}

TdxPDFViewerEditingController::~TdxPDFViewerEditingController() {
  // The viewport is the editor's parent and may have destroyed it already; the QPointer is null
  // then and the delete does nothing.
  delete FEditor.data();
}

// Null without a controller, without a focused cell, or when the focused cell is not a form
// widget. Callers must check it and not keep it, since a commit replaces the cells.
TdxPDFViewerWidgetViewInfo* TdxPDFViewerEditingController::FocusedWidget() const {
  TdxPDFViewerController* controller = FViewer->Controller();
  return controller ? dynamic_cast<TdxPDFViewerWidgetViewInfo*>(controller->FocusedCell())
                    : nullptr;
}

bool TdxPDFViewerEditingController::CanEdit() const {
  TdxPDFViewerWidgetViewInfo* widget = FocusedWidget();
  return widget && !widget->IsDetached() && !widget->IsReadOnly() &&
         FViewer->RotationAngle() == ra0 && widget->Widget()->GetVisible() &&
         widget->EditorKind() != ekNone;
}

bool TdxPDFViewerEditingController::IsEditing() const {
  // An open editor alone is not enough: once the view is rotated or the field turns read-only this
  // is false, although FEditor is still set.
  return FEditor && CanEdit();
}

bool TdxPDFViewerEditingController::PrepareEdit(bool byMouse) {
  // Creating, filling and focusing an editor can call back into here, and so can closing one. Such
  // a nested call changes nothing and just reports whether an edit is open; during a close that is
  // false, as HideEdit clears FEditor first.
  if (FPreparing || FHiding || !CanEdit()) return IsEditing();
  if (FEditor) return true;
  FPreparing = true;
  TdxScopeExit done([this] { FPreparing = false; });
  TdxPDFViewerWidgetViewInfo* widget = FocusedWidget();
  QWidget* editor = CreateEditor(widget->EditorKind(), FViewer->viewport());
  if (!editor) return false;
  FEditor = editor;
  editor->hide();
  widget->InitEditor(editor, *FViewer);
  widget->SetEditorValue(editor, widget->EditValue());
  FStartValue = widget->EditorValue(editor);
  // The signals below are connected only after the field's value is loaded. The memo, combo box
  // and list signals also fire for changes made by code, so connecting earlier would mark an
  // untouched field as modified.
  FModified = false;
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    connect(line, &QLineEdit::textEdited, this, [this] {
      MarkModified();
      UpdateEditFontSize();
    });
    // A press with the mouse sets the caret itself in ShowEditByMouse, so the text is not selected
    // then.
    if (!byMouse) line->selectAll();
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    auto* text = dynamic_cast<TdxPDFViewerTextFieldWidgetViewInfo*>(widget);
    int maxLength = text ? text->MaxLength() : 0;
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, maxLength] {
      // A memo has no length limit of its own.
      QString value = memo->toPlainText();
      // Cuts typed or pasted text back to the limit. With a limit of 5, a paste that makes 8
      // characters with the caret at 8 keeps the first 5 and puts the caret at min(8, 5) = 5.
      // setPlainText resets the caret, hence the saved position. It also fires textChanged again,
      // but that nested call finds 5 characters and does not cut. A limit of 0 means none.
      if (maxLength > 0 && value.size() > maxLength) {
        QTextCursor cursor = memo->textCursor();
        int position = std::min<int>(cursor.position(), maxLength);
        memo->setPlainText(value.left(maxLength));
        cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
      }
      MarkModified();
      UpdateEditFontSize();
    });
    if (!byMouse) memo->selectAll();
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { MarkModified(); });
    if (combo->lineEdit()) {
      // Typing in the box does not by itself change the current index, so the text needs a signal
      // of its own.
      connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] {
        MarkModified();
        UpdateEditFontSize();
      });
      if (!byMouse) combo->lineEdit()->selectAll();
    }
  } else if (auto* list = qobject_cast<QListWidget*>(editor)) {
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { MarkModified(); });
  }
  editor->installEventFilter(this);
  if (KeyTarget(editor) != editor) KeyTarget(editor)->installEventFilter(this);
  if (FViewer->Controller()->SelectionController())
    FViewer->Controller()->SelectionController()->Clear();
  UpdateEditBounds();
  // UpdateEditBounds closes the edit when the widget is gone, which clears FEditor. The local
  // pointer must not be shown or focused after that.
  if (!FEditor) return false;
  editor->show();
  editor->raise();
  KeyTarget(editor)->setFocus(Qt::OtherFocusReason);
  return true;
}

bool TdxPDFViewerEditingController::ShowEdit() {
  return PrepareEdit(false);
}

bool TdxPDFViewerEditingController::ShowEditByKey(const QString& text) {
  if (!PrepareEdit(false)) return false;
  QWidget* target = KeyTarget(FEditor);
  if (!text.isEmpty()) {
    // Key code 0 matches no case in HandleEditorKey, so the press passes the filter and the editor
    // inserts its text. As a newly opened text editor has everything selected, typing J over Smith
    // leaves J; in an editor already open it goes in at the caret.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
  }
  return true;
}

bool TdxPDFViewerEditingController::ShowEditByMouse(QPoint point) {
  if (!PrepareEdit(true)) return false;
  QWidget* editor = FEditor;
  QPoint local = editor->mapFrom(FViewer->viewport(), point);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    // A press outside the line edit, for instance on the field's border, puts the caret at the end
    // of the text.
    line->setCursorPosition(line->rect().contains(local) ? line->cursorPositionAt(local)
                                                         : static_cast<int>(line->text().size()));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    if (memo->rect().contains(local))
      memo->setTextCursor(memo->cursorForPosition(memo->viewport()->mapFrom(memo, local)));
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // An editable one: a press on its text puts the caret there; one on its
    // drop-down button goes to the box, which drops its list (and keeps it
    // open over the release that follows).
    QLineEdit* line = combo->isEditable() ? combo->lineEdit() : nullptr;
    if (!line) {
      combo->showPopup();
    } else if (line->geometry().contains(local)) {
      line->setCursorPosition(line->cursorPositionAt(line->mapFrom(combo, local)));
    } else if (combo->rect().contains(local)) {
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(local),
                        QPointF(combo->mapToGlobal(local)), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(combo, &press);
    }
  } else if (auto* list = dynamic_cast<TdxPDFListBox*>(editor)) {
    // The press that opened the list also picks the item under it, with the modifier keys held at
    // that moment. A press below the last item picks nothing.
    if (QListWidgetItem* item = list->itemAt(list->viewport()->mapFrom(list, local)))
      list->PickByPress(item, QGuiApplication::keyboardModifiers());
  }
  return true;
}

void TdxPDFViewerEditingController::HideEdit(bool accept) {
  if (!FEditor || FHiding) return;
  FHiding = true;
  TdxScopeExit done([this] { FHiding = false; });
  QPointer<QWidget> editor = FEditor;
  // Cleared before the field is written, so that code called back from the commit sees no open
  // editor. The local QPointer turns null if the widget is destroyed meanwhile, which is why it is
  // tested again below.
  FEditor.clear();
  TdxPDFViewerWidgetViewInfo* widget = FocusedWidget();
  if (accept && FModified && widget && !widget->IsDetached() && !widget->IsReadOnly()) {
    QVariant value = widget->EditorValue(editor);
    // Keeps the field alive while SetEditValue replaces the cells. The widget pointer must not be
    // used after that call; the code below asks the controller for the focused cell again.
    std::shared_ptr<TdxPDFCustomField> hold = widget->FieldRef();
    // A value typed and then restored by hand equals the field's own, so nothing is written.
    if (value != widget->EditValue()) {
      try {
        // The change rebuilds the page's cells: the widget cell goes.
        widget->SetEditValue(value);
      } catch (const EdxPDFException&) {
        // A value the field refuses, or a field the form dropped: nothing written.
      }
    }
  }
  FModified = false;
  // Asked before hide(), which takes the focus away from the editor. It also holds when the focus
  // is on a child, such as a combo box's line edit.
  const bool hadFocus = editor && editor->isAncestorOf(QApplication::focusWidget());
  if (editor) {
    editor->removeEventFilter(this);
    editor->hide();
    // Not deleted at once: Escape, Enter and Tab arrive here from inside the editor's own key
    // event.
    editor->deleteLater();
  }
  if (hadFocus && FViewer->isVisible()) FViewer->setFocus(Qt::OtherFocusReason);
  // The field's new appearance (or the old one again) shows.
  if (TdxPDFViewerController* controller = FViewer->Controller())
    if (auto* cell = controller->FocusedCell()) {
      int index = cell->PageIndex();
      if (index >= 0 && index < FViewer->PageCount()) FViewer->Page(index)->Invalidate();
    }
}

void TdxPDFViewerEditingController::UpdateEditBounds() {
  if (!FEditor || FHiding) return;
  TdxPDFViewerWidgetViewInfo* widget = FocusedWidget();
  if (!widget || widget->IsDetached()) {
    HideEdit(false);
    return;
  }
  QRect bounds = widget->EditBounds(*FViewer);
  if (widget->NeedsExtraEditWidth()) {
    const int extra = QFontMetrics(FEditor->font()).maxWidth();
    bounds.setWidth(bounds.width() + extra);
    // The extra width lies outside the field, where the mask hides it: on the
    // side away from the text, or right-aligned text would be typed out of view.
    if (auto* line = qobject_cast<QLineEdit*>(FEditor)) {
      // With bounds starting at 100, 80 wide and an extra of 12, the editor becomes 92 wide.
      // Right-aligned it starts at 88, so its right edge stays at 180; centred it starts at 94,
      // with 6 more on either side. Left-aligned it keeps its start and grows to the right.
      const Qt::Alignment alignment = line->alignment() & Qt::AlignHorizontal_Mask;
      if (alignment & Qt::AlignRight)
        bounds.translate(-extra, 0);
      else if (alignment & Qt::AlignHCenter)
        bounds.translate(-extra / 2, 0);
    }
  }
  QRectF page = widget->PageRect();
  QRect cell = FViewer
                   ->ToViewerRect(widget->PageIndex(),
                                  TdxRectF(page.left(), page.bottom(), page.right(), page.top()))
                   .toAlignedRect();
  QRect visible = FViewer->ClientBounds().intersected(cell);
  FRegion = QRegion();
  FEditor->setGeometry(bounds);
  if (visible.isEmpty()) {
    FEditor->clearMask();
    return;
  }
  QRegion region(visible);
  if (FViewer->IsFindPanelVisible() && FViewer->FindPanel())
    region -= QRegion(FViewer->FindPanel()->PanelBounds());
  // A mask is in the editor's own coordinates. If the visible part starts at 98 and the editor at
  // 88, the mask starts at 10.
  FRegion = region.translated(-bounds.topLeft());
  FEditor->setMask(FRegion);
}

void TdxPDFViewerEditingController::UpdateEditFontSize() {
  if (!FEditor) return;
  TdxPDFViewerWidgetViewInfo* widget = FocusedWidget();
  // Only a font size of 0, which in PDF means fitted automatically, is computed anew as the text
  // changes. A field with a set size keeps the font it was opened with.
  if (!widget || widget->IsDetached() || std::abs(widget->Widget()->GetFontSize()) > 0.0001) return;
  QVariant text = widget->EditorValue(FEditor);
  QString current = text.typeId() == QMetaType::QString ? text.toString() : QString();
  FEditor->setFont(widget->EditorFont(*FViewer, current));
}

bool TdxPDFViewerEditingController::KeyLeavesEditor(int key) const {
  TdxPDFViewerWidgetViewInfo* widget = FocusedWidget();
  if (!widget) return true;
  // With nothing in the editor or nothing stored in the field, every navigation key leaves,
  // wherever the caret is.
  if (IsEmptyValue(widget->EditorValue(FEditor)) || IsEmptyValue(widget->EditValue())) return true;
  QLineEdit* line = qobject_cast<QLineEdit*>(KeyTarget(FEditor));
  auto* memo = qobject_cast<QPlainTextEdit*>(FEditor.data());
  // List boxes and combo boxes without a line edit have no caret to move, so the key goes to the
  // viewer.
  if (!line && !memo) return true;
  int position = line ? line->cursorPosition() : memo->textCursor().position();
  int length =
      line ? static_cast<int>(line->text().size()) : static_cast<int>(memo->toPlainText().size());
  bool selected = line ? line->hasSelectedText() : memo->textCursor().hasSelection();
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // A memo moves its caret between its lines.
      return !memo;
    // A selection is the editor's to collapse: Tab leaves the whole value
    // selected with the caret at its end, and End there would leave it
    // selected for the next key to type over.
    case Qt::Key_Home:
    case Qt::Key_Left:
      // In the text abc, Left leaves only from position 0, and Right, below, only from position 3;
      // elsewhere they move the caret.
      return !selected && position == 0;
    case Qt::Key_End:
    case Qt::Key_Right:
      return !selected && position == length;
    default:
      return false;
  }
}

// True means the key is used up and the editor never sees it; false lets the editor handle it.
bool TdxPDFViewerEditingController::HandleEditorKey(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  TdxPDFViewerController* controller = FViewer->Controller();
  switch (key) {
    case Qt::Key_Escape:
      HideEdit(false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A memo takes new lines.
      if (qobject_cast<QPlainTextEdit*>(FEditor.data())) return false;
      [[fallthrough]];
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Closed first, so the value is written and the cells are rebuilt before the controller acts
      // on the key.
      HideEdit(true);
      controller->KeyDown(key, modifiers);
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (!KeyLeavesEditor(key)) return false;
      controller->KeyDown(key, modifiers);
      return true;
    default:
      return false;
  }
}

bool TdxPDFViewerEditingController::eventFilter(QObject* watched, QEvent* event) {
  // Once HideEdit has cleared FEditor, a late key press to the closing editor is no longer handled
  // here.
  if (event->type() == QEvent::KeyPress && FEditor &&
      (watched == FEditor || watched == KeyTarget(FEditor)))
    return HandleEditorKey(static_cast<QKeyEvent*>(event));
  return QObject::eventFilter(watched, event);
}
