/*
 * Maps a form field's widget from page space to the client area and carries its look and value to
 * and from an in-place editor. Click focuses the cell and asks the editing controller for the
 * editor; EditBounds gives a place for it, InitEditor styles it, and EditorValue and
 * SetEditorValue move the value. Size and font both rest on PixelsPerPoint, so they follow the
 * viewer's current scale. A widget or field may be detached while the cell lives on, so several
 * methods check IsDetached and fall back to empty or default results.
 */
#include "viewer/widget_view_info.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextOption>
#include <cmath>

#include "pdf/document/model/action_annotation.h"
#include "viewer/editing_controller.h"
#include "viewer/field_font_size.h"
#include "viewer/list_box_editor.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"

namespace {

// The screen font of a field's font name: the resource names forms use for
// the standard fonts ("Helv", "TiRo", "Cour") by their families, style words
// of the name as weight and slant.
QFont FieldFont(const std::string& name) {
  QFont font;
  QString text = QString::fromStdString(name);
  struct TFamily {
    const char* Prefix;
    const char* Family;
    QFont::StyleHint Hint;
  };
  static const TFamily families[] = {
      {"Helv", "Helvetica", QFont::SansSerif}, {"Arial", "Helvetica", QFont::SansSerif},
      {"TiRo", "Times", QFont::Serif},         {"Times", "Times", QFont::Serif},
      {"Cour", "Courier", QFont::TypeWriter},
  };
  // A name that matches no prefix is kept as the family, leaving the substitution to Qt; an empty
  // one becomes Helvetica.
  font.setFamily(text.isEmpty() ? QString("Helvetica") : text);
  for (const TFamily& family : families)
    if (text.startsWith(family.Prefix, Qt::CaseInsensitive)) {
      font.setFamily(family.Family);
      font.setStyleHint(family.Hint);
      break;
    }
  // Style words are sought in the full name, whichever family was chosen: "Times-BoldItalic" gives
  // Times, bold and italic. The short endings "Bo" and "It" are case-sensitive.
  font.setBold(text.contains("Bold", Qt::CaseInsensitive) || text.endsWith("Bo"));
  font.setItalic(text.contains("Italic", Qt::CaseInsensitive) ||
                 text.contains("Oblique", Qt::CaseInsensitive) || text.endsWith("It"));
  return font;
}

}  // namespace

QColor WidgetColor(const TdxPDFColor& color, const QColor& none) {
  // A missing colour yields the caller's own default: InitEditor passes white for the background
  // and black for the text.
  if (color.IsNull() || color.FComponents.empty()) return none;
  TColor c = color.ToColor();
  if (c == clNone) return none;
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRectF TdxPDFViewerWidgetViewInfo::PageRect() const {
  TdxPDFPageRect bounds = FWidget->Bounds();
  if (!bounds.IsValid()) return {};
  const TdxRectF& r = bounds.FRect;
  // The corners may come in either order, so they are sorted. The result keeps page coordinates
  // with y upward: Left 10, Top 50, Right 110, Bottom 30 gives x 10, y 30, width 100, height 20,
  // and its top() is the lower edge on the page.
  float left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
  float bottom = std::min(r.Top, r.Bottom), top = std::max(r.Top, r.Bottom);
  return QRectF(left, bottom, right - left, top - bottom);
}

TdxPDFCustomAnnotation* TdxPDFViewerWidgetViewInfo::Annotation() const {
  return FWidget ? FWidget->Annotation() : nullptr;
}

std::string TdxPDFViewerWidgetViewInfo::Hint() const {
  return IsDetached() ? std::string() : FWidget->GetHint();
}

void TdxPDFViewerWidgetViewInfo::Click(TdxPDFCustomViewer& viewer) {
  TdxPDFViewerController* controller = viewer.Controller();
  // The focus moves first, so that the controller already has this cell as the focused one when it
  // is asked for an editor.
  controller->SetFocusedCell(this);
  controller->EditingController().ShowEditByMouse(viewer.viewport()->mapFromGlobal(QCursor::pos()));
}

void TdxPDFViewerWidgetViewInfo::Draw(QPainter& painter, TdxPDFCustomViewer& viewer) {
  // A field's focus shows as its form options say, and not under its editor.
  if (!viewer.OptionsForm()->FocusRect() || !HasFocus(viewer) ||
      viewer.Controller()->EditingController().Editor())
    return;
  DrawFocusRect(painter, viewer);
}

double TdxPDFViewerWidgetViewInfo::PixelsPerPoint(const TdxPDFCustomViewer& viewer) const {
  QRectF unit = viewer.ToViewerRect(FPageIndex, TdxRectF(0, 100, 100, 0));
  // Measured on a square of 100 by 100 points: if it covers 133 pixels, the result is 1.33. The
  // larger side is used when the two differ.
  return std::max(unit.width(), unit.height()) / 100.0;
}

double TdxPDFViewerWidgetViewInfo::ScaledFontSize(const TdxPDFCustomViewer& viewer) const {
  double size = IsDetached() ? 0 : FWidget->GetFontSize();
  // A size of practically zero means that the text is to be fitted. A negative size passes
  // through, and EditorFont fits the text for it as well.
  return std::abs(size) <= 0.0001 ? 0 : size * PixelsPerPoint(viewer);
}

QRect TdxPDFViewerWidgetViewInfo::EditBounds(const TdxPDFCustomViewer& viewer) const {
  QRectF rect = PageRect();
  if (rect.isEmpty()) return {};
  double border = IsDetached() ? 0 : std::max(0.0, FWidget->GetBorderWidth());
  // The border is taken off only if something remains inside; a widget thinner than its two
  // borders keeps its full rectangle.
  if (rect.width() > 2 * border && rect.height() > 2 * border)
    rect.adjust(border, border, -border, -border);
  QRectF client = viewer.ToViewerRect(
      FPageIndex, TdxRectF(rect.left(), rect.bottom(), rect.right(), rect.top()));
  // Rounded outward, less one because QRect corners are inclusive: left 10.2 and right 50.6 become
  // 10 and 50, a width of 41.
  return QRect(QPoint(std::floor(client.left()), std::floor(client.top())),
               QPoint(std::ceil(client.right()) - 1, std::ceil(client.bottom()) - 1));
}

QFont TdxPDFViewerWidgetViewInfo::EditorFont(const TdxPDFCustomViewer& viewer,
                                             const QString& text) const {
  QFont font = FieldFont(IsDetached() ? std::string() : FWidget->GetFontName());
  double size = ScaledFontSize(viewer);
  if (size > 0) {
    // Qt needs a pixel size above zero, so 0.3, which rounds to 0, is raised to 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
  }
  // Turns pixels per point into a zoom factor where 96 pixels to 72 points is 1: 1.333 pixels per
  // point gives 1.0.
  double zoom = PixelsPerPoint(viewer) * 72.0 / 96.0;
  QRect bounds = EditBounds(viewer);
  TdxPDFAdjustFontSizeHelper::Execute(bounds.size(), text, zoom, IsMultiLine(), font);
  return font;
}

void TdxPDFViewerWidgetViewInfo::InitEditor(QWidget* editor,
                                            const TdxPDFCustomViewer& viewer) const {
  if (IsDetached()) return;
  QPalette palette = editor->palette();
  QColor back = WidgetColor(FWidget->GetBackgroundColor(), Qt::white);
  QColor text = WidgetColor(FWidget->GetFontColor(), Qt::black);
  palette.setColor(QPalette::Base, back);
  // Base and Window get the same colour because editors differ in which of the two they paint
  // behind their text.
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::ButtonText, text);
  editor->setPalette(palette);
  editor->setAutoFillBackground(true);
  Qt::Alignment alignment = Qt::AlignLeft;
  switch (FWidget->GetTextJustify()) {
    case tjCentered:
      alignment = Qt::AlignHCenter;
      break;
    case tjRightJustified:
      alignment = Qt::AlignRight;
      break;
    default:
      break;
  }
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setAlignment(alignment | Qt::AlignVCenter);
    line->setReadOnly(FField->ReadOnly());
    line->setFrame(false);
    line->setTextMargins(0, 0, 0, 0);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    memo->setReadOnly(FField->ReadOnly());
    memo->setFrameShape(QFrame::NoFrame);
    memo->document()->setDocumentMargin(1);
    // QPlainTextEdit has no alignment setter of its own, so the alignment goes through the
    // document's default text option.
    QTextOption option = memo->document()->defaultTextOption();
    option.setAlignment(alignment);
    memo->document()->setDefaultTextOption(option);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->setFrame(false);
  } else if (auto* list = qobject_cast<QListWidget*>(editor)) {
    list->setFrameShape(QFrame::NoFrame);
  }
  // The font comes last, for every kind of editor. A fitted size depends on the field's current
  // value, not on what the editor holds.
  editor->setFont(EditorFont(viewer, EditValue().toString()));
}

QVariant TdxPDFViewerWidgetViewInfo::EditorValue(QWidget* editor) const {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) return memo->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable()) return combo->currentText();
    // With no item chosen the value is null, which keeps "nothing selected" apart from an item
    // with empty text.
    return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentText());
  }
  if (auto* list = dynamic_cast<TdxPDFListBox*>(editor)) return list->EditValue();
  return {};
}

void TdxPDFViewerWidgetViewInfo::SetEditorValue(QWidget* editor, const QVariant& value) const {
  QString text = value.isNull() ? QString() : value.toString();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(text);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    memo->setPlainText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // A null value or a text that is not in the list gives index -1, which clears the choice.
    int index = value.isNull() ? -1 : combo->findText(text, Qt::MatchExactly);
    combo->setCurrentIndex(index);
    // Must follow setCurrentIndex, which rewrites the edit line; this way a value outside the list
    // still shows.
    if (combo->isEditable()) combo->setEditText(text);
  } else if (auto* list = dynamic_cast<TdxPDFListBox*>(editor)) {
    // The list box gets the value itself, not its text, so a null or a value of another type
    // reaches it unchanged.
    list->SetEditValue(value);
  }
}
