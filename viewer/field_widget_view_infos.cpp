/*
 * Connects each kind of form field to its cell in the viewer: the cursor over it, the setup of its
 * editor, the value passed to and from that editor, and what a click does. InitEditor prepares the
 * widget, EditValue reads the field as a QVariant and SetEditValue writes one back. Reading
 * methods return an empty or default result for a detached cell. Writes and clicks can make the
 * viewer rebuild its cells, so the click handlers hold what they still need. At the end, the cell
 * classes are registered under the names that FieldClassChain produces for a field.
 */
#include "viewer/field_widget_view_infos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/model/action_annotation.h"
#include "viewer/editing_controller.h"
#include "viewer/list_box_editor.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"

namespace {

bool IsRotated(const TdxPDFCustomViewer& viewer) {
  return viewer.RotationAngle() != ra0;
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// A cursor of its own, the default one while the view is turned.
bool TextCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) {
  // The text cursor is an upright bar, which would not match turned text.
  cursor = IsRotated(viewer) ? Qt::ArrowCursor : Qt::IBeamCursor;
  return true;
}

}  // namespace

// Text fields.

bool TdxPDFViewerTextFieldWidgetViewInfo::GetCursor(const TdxPDFCustomViewer& viewer,
                                                    QCursor& cursor) const {
  return TextCursor(viewer, cursor);
}

bool TdxPDFViewerTextFieldWidgetViewInfo::IsMultiLine() const {
  return !IsDetached() && Field()->MultiLine();
}

int TdxPDFViewerTextFieldWidgetViewInfo::MaxLength() const {
  return IsDetached() ? 0 : std::max(0, Field()->MaxLength());
}

bool TdxPDFViewerTextFieldWidgetViewInfo::IsComb() const {
  // A detached cell and a field without an interactive field behind it both count as not comb.
  TdxPDFInteractiveFormField* field = IsDetached() ? nullptr : FField->InteractiveField();
  return field && field->HasFlag(TdxPDFInteractiveFormField::FlagComb);
}

void TdxPDFViewerTextFieldWidgetViewInfo::InitEditor(QWidget* editor,
                                                     const TdxPDFCustomViewer& viewer) const {
  TdxPDFViewerWidgetViewInfo::InitEditor(editor, viewer);
  // A detached cell gets the base setup alone, as the lines below read the field.
  if (IsDetached()) return;
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setEchoMode(Field()->InputType() == itPassword ? QLineEdit::Password : QLineEdit::Normal);
    // 32767 is QLineEdit's own default limit, so a field without a maximum behaves like a plain
    // line edit.
    line->setMaxLength(MaxLength() > 0 ? MaxLength() : 32767);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    memo->setVerticalScrollBarPolicy(Field()->Scrollable() ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
    // Lines wrap in a QPlainTextEdit by default, so the memo needs no sideways scrolling; the
    // field's scrollable flag decides about the vertical bar alone.
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
}

QVariant TdxPDFViewerTextFieldWidgetViewInfo::EditValue() const {
  return IsDetached() ? QVariant() : QVariant(Text(Field()->Text()));
}

void TdxPDFViewerTextFieldWidgetViewInfo::SetEditValue(const QVariant& value) {
  Field()->SetText(value.toString().toStdString());
}

// Choice fields.

bool TdxPDFViewerChoiceFieldWidgetViewInfo::GetCursor(const TdxPDFCustomViewer& viewer,
                                                      QCursor& cursor) const {
  return TextCursor(viewer, cursor);
}

QStringList TdxPDFViewerChoiceFieldWidgetViewInfo::Items() const {
  QStringList items;
  if (IsDetached()) return items;
  for (int i = 0; i < Field()->ItemCount(); ++i) items.append(Text(Field()->GetItem(i).FValue));
  return items;
}

QVariant TdxPDFViewerChoiceFieldWidgetViewInfo::EditValue() const {
  if (IsDetached()) return {};
  int index = Field()->ItemIndex();
  // The index is checked against the current options, so -1 or an index past the end gives null
  // instead of reading a missing item.
  if (Field()->ItemCount() == 0 || index < 0 || index >= Field()->ItemCount()) return {};
  return Text(Field()->GetItem(index).FValue);
}

void TdxPDFViewerChoiceFieldWidgetViewInfo::SetEditValue(const QVariant& value) {
  // A null value means no selection and is stored as index -1; other values are looked up by their
  // display text.
  Field()->SetItemIndex(value.isNull() ? -1 : Field()->IndexOf(value.toString().toStdString()));
}

// Combo boxes.

bool TdxPDFComboBoxFieldWidgetViewInfo::IsEditable() const {
  return !IsDetached() && Field()->Editable();
}

void TdxPDFComboBoxFieldWidgetViewInfo::InitEditor(QWidget* editor,
                                                   const TdxPDFCustomViewer& viewer) const {
  // The edit mode and the options are set before the base setup runs, and the inner line edit is
  // adjusted after it.
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->clear();
    combo->setEditable(IsEditable());
    // Typed text stays text: the box must not add it to its options.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(Items());
  }
  TdxPDFViewerChoiceFieldWidgetViewInfo::InitEditor(editor, viewer);
  // A combo box has a line edit only while it is editable, so a plain drop-down list skips this
  // block.
  if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit()) {
    combo->lineEdit()->setReadOnly(IsReadOnly());
    combo->lineEdit()->setFrame(false);
  }
}

QRect TdxPDFComboBoxFieldWidgetViewInfo::DropDownButtonBounds(
    const TdxPDFCustomViewer& viewer) const {
  QRect edit = EditBounds(viewer);
  // The button is as wide as the field is high, between 8 and 18 pixels, but at most half the
  // field. A field of 100 by 30 gets 18, one of 100 by 6 gets 8, and one of 10 by 30 gets 5.
  int width = std::min(edit.width() / 2, std::max(8, std::min(edit.height(), 18)));
  // QRect::right() is left + width - 1, so the + 1 makes the button end exactly at the field's
  // right edge.
  return QRect(edit.right() - width + 1, edit.top(), width, edit.height());
}

bool TdxPDFComboBoxFieldWidgetViewInfo::GetCursor(const TdxPDFCustomViewer& viewer,
                                                  QCursor& cursor) const {
  // The signature carries no mouse position, so the current one is read from the system and mapped
  // to the viewport, the space DropDownButtonBounds works in.
  QPoint point = viewer.viewport()->mapFromGlobal(QCursor::pos());
  if (!IsRotated(viewer) && DropDownButtonBounds(viewer).contains(point)) {
    cursor = Qt::ArrowCursor;
    return true;
  }
  return TdxPDFViewerChoiceFieldWidgetViewInfo::GetCursor(viewer, cursor);
}

void TdxPDFComboBoxFieldWidgetViewInfo::Draw(QPainter& painter, TdxPDFCustomViewer& viewer) {
  TdxPDFViewerChoiceFieldWidgetViewInfo::Draw(painter, viewer);
  // Only this box's own editor covers its button: another field's open
  // editor (Enter reopens it after a commit) leaves the button drawn.
  TdxPDFViewerController* controller = viewer.Controller();
  const bool ownEditor =
      controller->EditingController().Editor() && controller->FocusedCell() == this;
  if (IsRotated(viewer) || IsDetached() || ownEditor) return;
  QRect button = DropDownButtonBounds(viewer);
  // The button takes at most half the field, so fields narrower than 8 pixels end here and show no
  // button.
  if (button.width() < 4) return;
  QStyleOption option;
  option.initFrom(viewer.viewport());
  option.rect = button;
  option.state |= QStyle::State_Enabled;
  QStyle* style = viewer.style();
  style->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, viewer.viewport());
  // The same option is used again for the arrow, inset by 2 pixels to stay inside the bevel.
  option.rect = button.adjusted(2, 2, -2, -2);
  style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, viewer.viewport());
}

QVariant TdxPDFComboBoxFieldWidgetViewInfo::EditValue() const {
  // A box that is not editable can only hold one of its options, so the choice field's lookup by
  // index is enough. An editable one reads the field's text, which may match no option, and
  // reports empty text as null.
  if (!IsEditable()) return TdxPDFViewerChoiceFieldWidgetViewInfo::EditValue();
  std::string text = Field()->Text();
  return text.empty() ? QVariant() : QVariant(Text(text));
}

void TdxPDFComboBoxFieldWidgetViewInfo::SetEditValue(const QVariant& value) {
  // Null takes the base path even for an editable box, because there it clears the selection.
  if (!IsEditable() || value.isNull())
    return TdxPDFViewerChoiceFieldWidgetViewInfo::SetEditValue(value);
  std::string text = value.toString().toStdString();
  int index = Field()->IndexOf(text);
  // Text that names an option selects it. Empty text goes the same way even without a match, so it
  // is stored as a missing index and not as typed text. Anything else is kept as text.
  if (index >= 0 || text.empty())
    Field()->SetItemIndex(index);
  else
    Field()->SetText(text);
}

// List boxes.

QFont TdxPDFViewerListBoxFieldWidgetViewInfo::EditorFont(const TdxPDFCustomViewer& viewer,
                                                         const QString& text) const {
  // The base font stays as it is for a field with a size of its own; a size within 0.0001 of zero
  // counts as automatic.
  QFont font = TdxPDFViewerChoiceFieldWidgetViewInfo::EditorFont(viewer, text);
  // The automatic size fits one line of text to the whole box; a list shows
  // its items at the 12 points its appearance draws them at.
  if (!IsDetached() && std::abs(Widget()->GetFontSize()) <= 0.0001)
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(12 * PixelsPerPoint(viewer)))));
  return font;
}

void TdxPDFViewerListBoxFieldWidgetViewInfo::InitEditor(QWidget* editor,
                                                        const TdxPDFCustomViewer& viewer) const {
  // The items are filled in before the base setup, together with whether several may be selected
  // at once.
  if (auto* list = dynamic_cast<TdxPDFListBox*>(editor))
    list->SetItems(Items(), !IsDetached() && Field()->MultiSelect());
  TdxPDFViewerChoiceFieldWidgetViewInfo::InitEditor(editor, viewer);
}

QVariant TdxPDFViewerListBoxFieldWidgetViewInfo::EditValue() const {
  QList<int> value;
  if (IsDetached()) return QVariant::fromValue(value);
  // The top index takes the first place even when nothing is selected. A list scrolled to item 2
  // with items 3 and 5 selected gives [2, 3, 5]. A detached cell gives an empty list, without a
  // top index.
  value.append(Field()->TopIndex());
  for (int i = 0; i < Field()->ItemCount(); ++i)
    if (Field()->GetSelected(i)) value.append(i);
  return QVariant::fromValue(value);
}

void TdxPDFViewerListBoxFieldWidgetViewInfo::SetEditValue(const QVariant& value) {
  TdxPDFListBoxField* field = Field();
  // The whole change runs between BeginUpdate and EndUpdate. Each way out, by return or by
  // exception, must pass exactly one EndUpdate to keep the pair balanced.
  field->BeginUpdate();
  try {
    // The loop below only adds selections, so the old ones are cleared first. A value that holds
    // no index list, or an empty one, therefore ends as no selection.
    field->SetItemIndex(-1);
    if (value.canConvert<QList<int>>()) {
      QList<int> indexes = value.value<QList<int>>();
      // Reads the layout EditValue writes: element 0 is the top index, the rest are selected
      // items. Changing one side means changing the other.
      for (qsizetype i = 0; i < indexes.size(); ++i)
        if (i == 0)
          field->SetTopIndex(indexes[i]);
        else
          field->SetSelected(indexes[i], true);
    }
  } catch (...) {
    field->EndUpdate();
    throw;
  }
  field->EndUpdate();
}

// Check boxes and radio buttons.

bool TdxPDFViewerToggleWidgetViewInfo::GetCursor(const TdxPDFCustomViewer&, QCursor& cursor) const {
  cursor = Qt::PointingHandCursor;
  return true;
}

void TdxPDFViewerToggleWidgetViewInfo::Click(TdxPDFCustomViewer& viewer) {
  // Focus moves before the read-only test, so a read-only box can still be focused by a click.
  viewer.Controller()->SetFocusedCell(this);
  if (IsReadOnly()) return;
  // The change rebuilds the page's cells, this one too.
  std::shared_ptr<TdxPDFCustomField> hold = FField;
  try {
    Toggle();
  } catch (const EdxPDFException&) {
    // A field the form no longer has: the click changes nothing.
  }
}

void TdxPDFViewerCheckBoxFieldWidgetViewInfo::Toggle() {
  Field()->SetChecked(!Field()->Checked());
}

void TdxPDFViewerRadioGroupFieldItemWidgetViewInfo::Toggle() {
  // The selection belongs to the group, so the button looks up its own index there and selects
  // that. Without a group the click does nothing.
  TdxPDFRadioGroupField* group = Field()->Group();
  if (group) group->SetItemIndex(group->IndexOf(Field()));
}

// Push buttons.

bool TdxPDFViewerButtonFieldWidgetViewInfo::GetCursor(const TdxPDFCustomViewer&,
                                                      QCursor& cursor) const {
  cursor = Qt::PointingHandCursor;
  return true;
}

void TdxPDFViewerButtonFieldWidgetViewInfo::Click(TdxPDFCustomViewer& viewer) {
  // The action and the destination are read from a widget annotation; with any other kind, or
  // none, the click does nothing.
  auto* annotation = dynamic_cast<TdxPDFWidgetAnnotation*>(Annotation());
  if (!annotation) return;
  // The operation may rebuild the page's cells: hold the annotation.
  RefPtr<TdxPDFCustomAnnotation> hold(annotation);
  viewer.Controller()->ExecuteOperation(
      TdxPDFInteractiveOperation::Create(annotation->Action(), annotation->GetDestination()));
}

// Registration.

namespace {

// Stores a factory for T under the field class name. The registry hands the object over as void*,
// and the static_cast checks nothing, so the caller must pass a TdxPDFViewerWidgetObject.
template <class T>
void Register(const char* fieldClass) {
  RegisterViewInfoClass(fieldClass, [](void* object, int pageIndex) {
    return std::make_unique<T>(*static_cast<TdxPDFViewerWidgetObject*>(object), pageIndex);
  });
}

}  // namespace

// The names must be spelled exactly as in FieldClassChain, since they are matched as strings.
// TdxPDFChoiceField, TdxPDFRadioGroupField and TdxPDFCustomField appear in the chain but get no
// cell class here.
void RegisterWidgetViewInfoClasses() {
  Register<TdxPDFViewerButtonFieldWidgetViewInfo>("TdxPDFButtonField");
  Register<TdxPDFComboBoxFieldWidgetViewInfo>("TdxPDFComboBoxField");
  Register<TdxPDFViewerTextFieldWidgetViewInfo>("TdxPDFTextField");
  Register<TdxPDFViewerRadioGroupFieldItemWidgetViewInfo>("TdxPDFRadioGroupFieldItem");
  Register<TdxPDFViewerCheckBoxFieldWidgetViewInfo>("TdxPDFCheckBoxField");
  Register<TdxPDFViewerListBoxFieldWidgetViewInfo>("TdxPDFListBoxField");
  Register<TdxPDFViewerSignatureFieldWidgetViewInfo>("TdxPDFSignatureField");
}

// The class names of a form interface field, most derived first.
std::vector<std::string> FieldClassChain(TdxPDFCustomField* field) {
  // The order of the tests is the order of the result: combo and list boxes are tested before the
  // general choice field, so a search from the front meets the specific name first. A null field
  // fails each cast and yields just "TdxPDFCustomField".
  std::vector<std::string> chain;
  if (dynamic_cast<TdxPDFButtonField*>(field)) chain.push_back("TdxPDFButtonField");
  if (dynamic_cast<TdxPDFComboBoxField*>(field)) chain.push_back("TdxPDFComboBoxField");
  if (dynamic_cast<TdxPDFListBoxField*>(field)) chain.push_back("TdxPDFListBoxField");
  if (dynamic_cast<TdxPDFChoiceField*>(field)) chain.push_back("TdxPDFChoiceField");
  if (dynamic_cast<TdxPDFTextField*>(field)) chain.push_back("TdxPDFTextField");
  if (dynamic_cast<TdxPDFRadioGroupFieldItem*>(field)) chain.push_back("TdxPDFRadioGroupFieldItem");
  if (dynamic_cast<TdxPDFRadioGroupField*>(field)) chain.push_back("TdxPDFRadioGroupField");
  if (dynamic_cast<TdxPDFCheckBoxField*>(field)) chain.push_back("TdxPDFCheckBoxField");
  if (dynamic_cast<TdxPDFSignatureField*>(field)) chain.push_back("TdxPDFSignatureField");
  chain.push_back("TdxPDFCustomField");
  return chain;
}
