#pragma once

#include <string>
#include <string_view>

#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/interactive_form_field.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/interactive/signature.h"
#include "pdf/interactive/signature_field_lock.h"

// A signature form field (/FT /Sig): its name, its value (the signature
// dictionary, when signed), the fields it locks and its widget. Read through
// the form it is a field of the tree; read alone (the signatures of a
// document) it keeps the full name it was given.
class TdxPDFInteractiveFormSignatureField : public TdxPDFInteractiveFormField {
 public:
  static constexpr std::string_view ClassTypeName = "Sig";
  using TdxPDFInteractiveFormField::TdxPDFInteractiveFormField;
  // A field made for signing: a new 31-digit GUID as its name, the signature
  // as its value, over the widget.
  TdxPDFInteractiveFormSignatureField(TdxPDFObject* parent, RefPtr<TdxPDFSignature> signature,
                                      RefPtr<TdxPDFWidgetAnnotation> widget);
  using TdxPDFObject::Write;
  std::string GetTypeName() const override { return {}; }
  std::string FieldTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftSignature; }
  void ReadField(TdxPDFDictionary* dictionary) override;
  // A signature's value is its signature dictionary: texts never replace it.
  void SetEditValue(const std::string&) override {}
  void SetExportEditValue(const std::string&) override {}
  void ResetEditValue() override {}

  // The field of the dictionary under its full name; the widget is the
  // dictionary itself when it is one, else its first kid.
  static RefPtr<TdxPDFInteractiveFormSignatureField> Parse(TdxPDFDocumentRepository* repository,
                                                           TdxPDFDictionary* dictionary,
                                                           const std::string& fullName);

  const std::string& PartialName() const { return FPartialName; }
  std::string FullName() const {
    return FFullName.empty() ? TdxPDFInteractiveFormField::FullName() : FFullName;
  }
  // Null for an unsigned field.
  TdxPDFSignature* Signature() const { return FSignature.get(); }
  TdxPDFSignatureFieldLock* Lock() const { return FLock.get(); }
  TdxPDFWidgetAnnotation* Widget() const {
    return FWidget ? FWidget.get() : TdxPDFInteractiveFormField::Widget();
  }
  // The page of the widget; -1 when it is on none or not known.
  int32_t WidgetPageIndex() const { return FWidgetPageIndex; }
  void SetWidgetPageIndex(int32_t value) { FWidgetPageIndex = value; }
  // True only for a field made for signing.
  bool CanWriteSignature() const { return FCanWriteSignature; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  void ReadSignature(TdxPDFDictionary* dictionary);

  std::string FPartialName;
  std::string FFullName;
  RefPtr<TdxPDFSignature> FSignature;
  RefPtr<TdxPDFSignatureFieldLock> FLock;
  RefPtr<TdxPDFWidgetAnnotation> FWidget;
  bool FCanWriteSignature = false;
  int32_t FWidgetPageIndex = -1;
};
