#include "pdf/document/model/interactive_form.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_limits.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form_field_factory.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/writer/widget_annotation_remover.h"

void TdxPDFXFAForm::Initialize(const TBytes& data) {
  Content.append(data.begin(), data.end());
}

struct TdxPDFInteractiveForm::TReadState {
  // Field dictionaries met, by object number and by address (direct kids):
  // /Kids and /Parent that lead back end there.
  std::unordered_set<int32_t> Numbers;
  std::unordered_set<const TdxPDFDictionary*> Dictionaries;
};

TdxPDFInteractiveForm::TdxPDFInteractiveForm(TdxPDFObject* parent) : TdxPDFObject(parent) {}

TdxPDFInteractiveForm::~TdxPDFInteractiveForm() = default;

void TdxPDFInteractiveForm::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary.reset(dictionary);
  FFields.clear();
  FSkippedFieldCount = 0;
  FFactoryGeneration = TdxPDFInteractiveFormFieldFactory::Instance().Generation();
  if (!dictionary) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  if (auto* da =
          PDFCast<TdxPDFString>(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "DA")))
    FDefaultAppearance = da->Value();
  const int32_t q =
      TdxPDFUtils::ConvertToInt(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "Q"), 0);
  FDefaultTextJustify = q == 1 ? tjCentered : q == 2 ? tjRightJustified : tjLeftJustified;
  TdxPDFUtils::RunOptional(
      [&] { ReadXFA(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "XFA")); });
  TReadState state;
  ReadKids(FieldsArray(), nullptr, {}, 0, state);
}

TdxPDFArray* TdxPDFInteractiveForm::FieldsArray() const {
  return FDictionary
             ? TdxPDFNavigationUtils::ResolveArray(GetRepository(), FDictionary->GetValue("Fields"))
             : nullptr;
}

void TdxPDFInteractiveForm::ReadXFA(TdxPDFBase* value) {
  FXFAForm.Content.clear();
  TdxPDFDocumentRepository* repository = GetRepository();
  if (auto* stream = PDFCast<TdxPDFStream>(value)) {
    FXFAForm.Initialize(stream->UncompressedData());
    return;
  }
  auto* array = PDFCast<TdxPDFArray>(value);
  if (!array) return;
  if (array->Count() % 2 != 0) TdxPDFUtils::RaiseException();
  for (int i = 0; i + 1 < array->Count(); i += 2) {
    TdxPDFBase* name = array->GetElement(i);
    TdxPDFBase* packet = array->GetElement(i + 1);
    if (!PDFCast<TdxPDFString>(name) || packet->ObjectType() != otIndirectReference)
      TdxPDFUtils::RaiseException();
    auto* stream = PDFCast<TdxPDFStream>(TdxPDFNavigationUtils::Resolve(repository, packet));
    if (!stream) TdxPDFUtils::RaiseException();
    if (i > 0) FXFAForm.Content += "\\n";
    FXFAForm.Initialize(stream->UncompressedData());
  }
}

void TdxPDFInteractiveForm::ReadKids(TdxPDFArray* kids, TdxPDFInteractiveFormField* parent,
                                     const std::string& inheritedType, int depth,
                                     TReadState& state) {
  if (!kids) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  for (const auto& element : kids->ElementList()) {
    TdxPDFDictionary* dictionary = nullptr;
    TdxPDFUtils::RunOptional(
        [&] { dictionary = TdxPDFNavigationUtils::ResolveDictionary(repository, element.get()); });
    if (!dictionary ||
        PDFCast<TdxPDFStream>(TdxPDFNavigationUtils::Resolve(repository, element.get())))
      continue;
    const int32_t number = TdxPDFNavigationUtils::ReferenceNumber(element.get());
    const bool seen =
        TdxPDFUtils::IsIntegerValid(number) ? !state.Numbers.insert(number).second : false;
    if (seen || !state.Dictionaries.insert(dictionary).second ||
        depth > TdxPDFLimits::MaxFieldDepth) {
      ++FSkippedFieldCount;
      continue;
    }
    std::string type =
        TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "FT"));
    if (type.empty()) type = inheritedType;
    TdxPDFArray* kidArray =
        TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("Kids"));
    RefPtr<TdxPDFInteractiveFormField> field;
    if (auto create = TdxPDFInteractiveFormFieldFactory::Instance().Find(type))
      field = create(this);
    else if (kidArray || !type.empty())
      field = TdxPDFObject::Create<TdxPDFInteractiveFormField>(this);
    if (!field) continue;
    field->AttachToForm(this, parent);
    if (!TdxPDFUtils::RunOptional([&] { field->ReadField(dictionary); })) {
      ++FSkippedFieldCount;
      continue;
    }
    if (parent)
      parent->AddKid(field);
    else
      FFields.push_back(field);
    if (kidArray)
      ReadKids(kidArray, field.get(), type, depth + 1, state);
    else
      FindWidget(field.get());
  }
}

TdxPDFPage* TdxPDFInteractiveForm::FindWidgetPage(const TdxPDFDictionary* widget) {
  if (!FWidgetPagesRead) {
    FWidgetPagesRead = true;
    auto* catalog = dynamic_cast<TdxPDFCatalog*>(Parent());
    TdxPDFPageList* pages = catalog ? catalog->Pages() : nullptr;
    for (int i = 0; pages && i < pages->Count(); ++i) {
      TdxPDFPage* page = pages->GetPage(i);
      RefPtr<TdxPDFPageData> data;
      TdxPDFUtils::RunOptional([&] { data = page->GetPageData(); });
      if (!data) continue;
      for (const auto& annotation : data->Annotations())
        FWidgetPages.emplace(annotation.get(), page);
    }
  }
  auto found = FWidgetPages.find(widget);
  return found == FWidgetPages.end() ? nullptr : found->second;
}

void TdxPDFInteractiveForm::FindWidget(TdxPDFInteractiveFormField* field) {
  TdxPDFDictionary* dictionary = field->Dictionary();
  if (!dictionary) return;
  TdxPDFPage* page = FindWidgetPage(dictionary);
  RefPtr<TdxPDFWidgetAnnotation> widget;
  if (page) {
    RefPtr<TdxPDFPageData> data = page->GetPageData();
    for (const auto& annotation : data->AnnotationObjects(page))
      if (annotation && annotation->Dictionary() == dictionary)
        widget =
            RefPtr<TdxPDFWidgetAnnotation>(dynamic_cast<TdxPDFWidgetAnnotation*>(annotation.get()));
  }
  if (!widget) {
    // A widget on no page (or without /Subtype): still the field's states and rectangle.
    widget = TdxPDFObject::Create<TdxPDFWidgetAnnotation>(field);
    widget->Read(dictionary);
    page = nullptr;
  }
  field->SetWidget(widget, page);
}

std::vector<TdxPDFInteractiveFormField*> TdxPDFInteractiveForm::AllFields() const {
  std::vector<TdxPDFInteractiveFormField*> result;
  std::vector<TdxPDFInteractiveFormField*> stack;
  for (auto it = FFields.rbegin(); it != FFields.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    TdxPDFInteractiveFormField* field = stack.back();
    stack.pop_back();
    result.push_back(field);
    const auto& kids = field->Kids();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
  return result;
}

bool TdxPDFInteractiveForm::NeedAppearances() const {
  return FDictionary && FDictionary->GetBoolean("NeedAppearances", false);
}

void TdxPDFInteractiveForm::SetNeedAppearances(bool value) {
  if (!FDictionary || NeedAppearances() == value) return;
  if (value)
    FDictionary->Add("NeedAppearances", MakeRef<TdxPDFBoolean>(true));
  else
    FDictionary->Remove("NeedAppearances");
}

uint32_t TdxPDFInteractiveForm::SignatureFlags() const {
  if (!FDictionary) return 0;
  return static_cast<uint32_t>(TdxPDFUtils::ConvertToInt(
      TdxPDFNavigationUtils::GetEntry(GetRepository(), FDictionary.get(), "SigFlags"), 0));
}

TdxPDFDictionary* TdxPDFInteractiveForm::Resources() const {
  return FDictionary ? TdxPDFNavigationUtils::ResolveDictionary(GetRepository(),
                                                                FDictionary->GetValue("DR"))
                     : nullptr;
}
