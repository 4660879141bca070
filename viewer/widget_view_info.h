#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QVariant>
#include <memory>

#include "pdf/interactive/form_field.h"
#include "viewer/view_info_registry.h"

class QWidget;

// What the registry hands a widget cell's factory: the widget and its field,
// shared with the form so that a cell outliving a rebuild of the form (a
// flatten, a removed page) finds them detached instead of freed.
struct TdxPDFViewerWidgetObject {
  std::shared_ptr<TdxPDFCustomWidget> Widget;
  std::shared_ptr<TdxPDFCustomField> Field;
};

// The kinds of in-place editors a widget may ask for.
enum TdxPDFViewerEditorKind { ekNone, ekTextEdit, ekMemo, ekComboBox, ekListBox };

// A form field's widget on a page: focusable, hinted with the field's
// alternate name; its kind decides the cursor, what a click does and which
// in-place editor edits its value.
class TdxPDFViewerWidgetViewInfo : public TdxPDFViewerDocumentObjectViewInfo {
 public:
  TdxPDFViewerWidgetViewInfo(TdxPDFViewerWidgetObject object, int pageIndex)
      : FWidget(std::move(object.Widget)), FField(std::move(object.Field)), FPageIndex(pageIndex) {}

  int PageIndex() const override { return FPageIndex; }
  QRectF PageRect() const override;
  bool IsInteractive() const override { return true; }
  bool ActivatesOnMouseDown() const override { return true; }
  bool CanFocus() const override { return !IsDetached(); }
  // Focuses the widget and opens its editor.
  void Click(TdxPDFCustomViewer& viewer) override;
  std::string Hint() const override;
  TdxPDFCustomAnnotation* Annotation() const override;
  // The focus rectangle of the focused widget, while no editor covers it.
  void Draw(QPainter& painter, TdxPDFCustomViewer& viewer) override;

  bool IsDetached() const {
    return !FWidget || FWidget->IsDetached() || !FField || FField->IsDetached();
  }
  TdxPDFCustomWidget* Widget() const { return FWidget.get(); }
  // For callers that change the field: the change may free this cell.
  std::shared_ptr<TdxPDFCustomField> FieldRef() const { return FField; }
  TdxPDFCustomField* Field() const { return FField.get(); }
  bool IsReadOnly() const { return IsDetached() || FField->ReadOnly(); }

  // The editor: none for kinds that act on a click.
  virtual TdxPDFViewerEditorKind EditorKind() const { return ekNone; }
  // The client rectangle inside the border, whole pixels outward.
  QRect EditBounds(const TdxPDFCustomViewer& viewer) const;
  // Single-line text editors get one character more room.
  virtual bool NeedsExtraEditWidth() const { return false; }
  virtual bool IsMultiLine() const { return false; }
  // Editor set-up: read-only, alignment, colours and font; then the kind's own.
  virtual void InitEditor(QWidget* editor, const TdxPDFCustomViewer& viewer) const;
  virtual QFont EditorFont(const TdxPDFCustomViewer& viewer, const QString& text) const;
  // The field's value as the editor shows it, and back into the field.
  virtual QVariant EditValue() const { return {}; }
  virtual void SetEditValue(const QVariant& value) { (void)value; }
  // The editor's value and one written into the editor.
  virtual QVariant EditorValue(QWidget* editor) const;
  virtual void SetEditorValue(QWidget* editor, const QVariant& value) const;

 protected:
  // Client pixels per point of the page.
  double PixelsPerPoint(const TdxPDFCustomViewer& viewer) const;
  // The widget's own size in client pixels (0: fitted to the text).
  double ScaledFontSize(const TdxPDFCustomViewer& viewer) const;

  std::shared_ptr<TdxPDFCustomWidget> FWidget;
  std::shared_ptr<TdxPDFCustomField> FField;
  int FPageIndex;
};

// A PDF colour for the screen; white for no colour.
QColor WidgetColor(const TdxPDFColor& color, const QColor& none);
