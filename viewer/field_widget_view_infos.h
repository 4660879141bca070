#pragma once

#include "viewer/widget_view_info.h"

// A text field: a line or memo editor, password characters, /MaxLen.
class TdxPDFViewerTextFieldWidgetViewInfo : public TdxPDFViewerWidgetViewInfo {
 public:
  using TdxPDFViewerWidgetViewInfo::TdxPDFViewerWidgetViewInfo;
  TdxPDFTextField* Field() const { return static_cast<TdxPDFTextField*>(FField.get()); }
  bool GetCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) const override;
  TdxPDFViewerEditorKind EditorKind() const override { return IsMultiLine() ? ekMemo : ekTextEdit; }
  bool IsMultiLine() const override;
  bool NeedsExtraEditWidth() const override { return !IsMultiLine(); }
  // Characters at most; 0 for no limit.
  int MaxLength() const;
  bool IsComb() const;
  void InitEditor(QWidget* editor, const TdxPDFCustomViewer& viewer) const override;
  QVariant EditValue() const override;
  void SetEditValue(const QVariant& value) override;
};

// List and combo boxes: the options' display texts.
class TdxPDFViewerChoiceFieldWidgetViewInfo : public TdxPDFViewerWidgetViewInfo {
 public:
  using TdxPDFViewerWidgetViewInfo::TdxPDFViewerWidgetViewInfo;
  TdxPDFChoiceField* Field() const { return static_cast<TdxPDFChoiceField*>(FField.get()); }
  bool GetCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) const override;
  QStringList Items() const;
  // The display text of the selected option; null without one.
  QVariant EditValue() const override;
  // The option of that display text; none clears the value.
  void SetEditValue(const QVariant& value) override;
};

class TdxPDFComboBoxFieldWidgetViewInfo : public TdxPDFViewerChoiceFieldWidgetViewInfo {
 public:
  using TdxPDFViewerChoiceFieldWidgetViewInfo::TdxPDFViewerChoiceFieldWidgetViewInfo;
  TdxPDFComboBoxField* Field() const { return static_cast<TdxPDFComboBoxField*>(FField.get()); }
  TdxPDFViewerEditorKind EditorKind() const override { return ekComboBox; }
  bool IsEditable() const;
  // The default cursor over the drop-down button.
  bool GetCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) const override;
  // The drop-down button over the field while no editor is open (not while turned).
  void Draw(QPainter& painter, TdxPDFCustomViewer& viewer) override;
  QRect DropDownButtonBounds(const TdxPDFCustomViewer& viewer) const;
  void InitEditor(QWidget* editor, const TdxPDFCustomViewer& viewer) const override;
  // An editable box keeps typed text that names no option.
  QVariant EditValue() const override;
  void SetEditValue(const QVariant& value) override;
};

// Value: [top item index, selected item indexes...].
class TdxPDFViewerListBoxFieldWidgetViewInfo : public TdxPDFViewerChoiceFieldWidgetViewInfo {
 public:
  using TdxPDFViewerChoiceFieldWidgetViewInfo::TdxPDFViewerChoiceFieldWidgetViewInfo;
  TdxPDFListBoxField* Field() const { return static_cast<TdxPDFListBoxField*>(FField.get()); }
  bool GetCursor(const TdxPDFCustomViewer&, QCursor&) const override { return false; }
  TdxPDFViewerEditorKind EditorKind() const override { return ekListBox; }
  QFont EditorFont(const TdxPDFCustomViewer& viewer, const QString& text) const override;
  void InitEditor(QWidget* editor, const TdxPDFCustomViewer& viewer) const override;
  QVariant EditValue() const override;
  void SetEditValue(const QVariant& value) override;
};

// Check boxes and radio buttons act on the release of a click.
class TdxPDFViewerToggleWidgetViewInfo : public TdxPDFViewerWidgetViewInfo {
 public:
  using TdxPDFViewerWidgetViewInfo::TdxPDFViewerWidgetViewInfo;
  bool ActivatesOnMouseDown() const override { return false; }
  bool GetCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) const override;
  void Click(TdxPDFCustomViewer& viewer) override;

 protected:
  virtual void Toggle() = 0;
};

class TdxPDFViewerCheckBoxFieldWidgetViewInfo : public TdxPDFViewerToggleWidgetViewInfo {
 public:
  using TdxPDFViewerToggleWidgetViewInfo::TdxPDFViewerToggleWidgetViewInfo;
  TdxPDFCheckBoxField* Field() const { return static_cast<TdxPDFCheckBoxField*>(FField.get()); }

 protected:
  void Toggle() override;
};

// One button of a radio group: a click selects it, even when it is selected.
class TdxPDFViewerRadioGroupFieldItemWidgetViewInfo : public TdxPDFViewerToggleWidgetViewInfo {
 public:
  using TdxPDFViewerToggleWidgetViewInfo::TdxPDFViewerToggleWidgetViewInfo;
  TdxPDFRadioGroupFieldItem* Field() const {
    return static_cast<TdxPDFRadioGroupFieldItem*>(FField.get());
  }

 protected:
  void Toggle() override;
};

// A push button runs its widget's action.
class TdxPDFViewerButtonFieldWidgetViewInfo : public TdxPDFViewerWidgetViewInfo {
 public:
  using TdxPDFViewerWidgetViewInfo::TdxPDFViewerWidgetViewInfo;
  int64_t HitCode() const override { return 2; }
  bool GetCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) const override;
  void Click(TdxPDFCustomViewer& viewer) override;
};

// Signatures are shown, never focused or edited here.
class TdxPDFViewerSignatureFieldWidgetViewInfo : public TdxPDFViewerWidgetViewInfo {
 public:
  using TdxPDFViewerWidgetViewInfo::TdxPDFViewerWidgetViewInfo;
  bool CanFocus() const override { return false; }
  bool IsInteractive() const override { return false; }
  void Click(TdxPDFCustomViewer&) override {}
};

// The class names of a form interface field, most derived first, as the
// view-info registry looks them up.
std::vector<std::string> FieldClassChain(TdxPDFCustomField* field);

// The field kinds' cells into the registry, by the form interface's field classes.
void RegisterWidgetViewInfoClasses();
