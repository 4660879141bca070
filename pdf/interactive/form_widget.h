#pragma once

#include <memory>
#include <string>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/geometry/pdf_page_geometry.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/interactive_form_field.h"

class TdxPDFCustomField;
struct TdxPDFFormLink;

// A widget of a form field as the viewer sees it: its annotation, its place
// and what its field's default appearance says about text. A widget held
// after the form was read anew (a flatten, a page removed) is detached: it
// answers no annotation, empty bounds and defaults, never freed memory.
class TdxPDFCustomWidget {
 public:
  TdxPDFCustomWidget(std::shared_ptr<TdxPDFFormLink> link, TdxPDFCustomField* field,
                     RefPtr<TdxPDFInteractiveFormField> interactiveField);
  virtual ~TdxPDFCustomWidget() = default;
  TdxPDFCustomWidget(const TdxPDFCustomWidget&) = delete;
  TdxPDFCustomWidget& operator=(const TdxPDFCustomWidget&) = delete;

  bool IsDetached() const;
  // Null when detached.
  TdxPDFWidgetAnnotation* Annotation() const;
  // The field it belongs to; null when detached.
  TdxPDFCustomField* Field() const;
  // The annotation's rectangle (user space) with its page index; invalid when detached or on no
  // page.
  TdxPDFPageRect Bounds() const;
  // Neither hidden nor NoView.
  bool GetVisible() const;
  TdxPDFColor GetBackgroundColor() const;
  double GetBorderWidth() const;
  std::string GetFontName() const;
  double GetFontSize() const;
  TdxPDFColor GetFontColor() const;
  // The field's alternate name (TU).
  std::string GetHint() const;
  TdxPDFTextJustify GetTextJustify() const;

 protected:
  TdxPDFInteractiveFormField* InteractiveField() const;

 private:
  std::shared_ptr<TdxPDFFormLink> FLink;
  TdxPDFCustomField* FField;
  RefPtr<TdxPDFInteractiveFormField> FInteractiveField;
};

class TdxPDFTextFieldWidget : public TdxPDFCustomWidget {
 public:
  using TdxPDFCustomWidget::TdxPDFCustomWidget;
};

class TdxPDFChoiceFieldWidget : public TdxPDFCustomWidget {
 public:
  using TdxPDFCustomWidget::TdxPDFCustomWidget;
};

class TdxPDFCheckBoxFieldWidget : public TdxPDFCustomWidget {
 public:
  using TdxPDFCustomWidget::TdxPDFCustomWidget;
  TdxPDFButtonStyle ButtonStyle() const;
};

class TdxPDFRadioButtonFieldWidget : public TdxPDFCheckBoxFieldWidget {
 public:
  using TdxPDFCheckBoxFieldWidget::TdxPDFCheckBoxFieldWidget;
};

class TdxPDFButtonFieldWidget : public TdxPDFCustomWidget {
 public:
  using TdxPDFCustomWidget::TdxPDFCustomWidget;
  // The caption of the widget's appearance characteristics.
  std::string Hint() const;
};
