#include "pdf/interactive/field_appearance_builders.h"

#include <algorithm>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/annotations/annotation_appearance_builder.h"
#include "pdf/content/annotations/appearance_form_storage.h"
#include "pdf/content/annotations/button_field_appearance_builder.h"
#include "pdf/content/annotations/choice_field_appearance_builder.h"
#include "pdf/content/annotations/push_button_field_appearance_builder.h"
#include "pdf/content/annotations/text_field_appearance_builder.h"
#include "pdf/content/content_limits.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/field_appearance_updaters.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/document_fonts.h"
#include "pdf/interactive/interactive_form_button_field.h"
#include "pdf/interactive/interactive_form_choice_field.h"
#include "pdf/interactive/interactive_form_text_field.h"
#include "pdf/interactive/widget_field_reader.h"

namespace {

// The first count characters of the UTF-8 text.
std::string CombShownText(const std::string& text, int64_t count) {
  int64_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen++ == count) return text.substr(0, i);
  }
  return text;
}

TdxPDFFontProvider* ProviderOf(TdxPDFWidgetAnnotation& widget) {
  TdxPDFDocumentFonts* fonts = TdxPDFDocumentFonts::Of(widget.GetRepository());
  return fonts ? &fonts->Provider() : nullptr;
}

// The form's /DR as resources; null without one.
RefPtr<TdxPDFResources> FormResources(TdxPDFInteractiveFormField& field, TdxPDFObject& owner) {
  RefPtr<TdxPDFResources> resources;
  if (field.Form() && field.Form()->Resources()) {
    resources = TdxPDFObject::Create<TdxPDFResources>(&owner);
    resources->Read(field.Form()->Resources());
  }
  return resources;
}

// The /DA in effect, its font looked up in the form's /DR.
TdxPDFFieldTextState TextStateOf(TdxPDFInteractiveFormField& field,
                                 TdxPDFWidgetAnnotation& widget) {
  RefPtr<TdxPDFResources> resources = FormResources(field, widget);
  return TdxPDFFieldTextState::Parse(field.AppearanceText(), resources.get());
}

// A built form's own resources: the lists of the form's /DR the repeated DA
// commands may name (not its fonts) and the font the DA names, under the
// DR's names, so that the stream names nothing its resources lack and a
// reader building its own appearance from the DA finds the font. The copied
// entries resolve through the lists returned, kept until the form is stored.
std::vector<RefPtr<TdxPDFResources>> AddFormResources(TdxPDFInteractiveFormField& field,
                                                      TdxPDFXForm& form) {
  RefPtr<TdxPDFResources> target = TdxPDFObject::Create<TdxPDFResources>(&form);
  form.SetResources(target.get());
  std::vector<RefPtr<TdxPDFResources>> sources;
  RefPtr<TdxPDFResources> resources = FormResources(field, form);
  if (!resources) return sources;
  sources.push_back(resources);
  TdxPDFUtils::RunOptional([&] {
    resources->FillWidgetAppearanceResources(target.get());
    const std::string& name = field.TextState().FontName();
    TdxPDFDocumentRepository* repository = form.GetRepository();
    TdxPDFDictionary* fonts = TdxPDFNavigationUtils::ResolveDictionary(
        repository, resources->Dictionary()->GetValue("Font"));
    TdxPDFBase* font = fonts && !name.empty() ? fonts->GetValue(name) : nullptr;
    if (!font) return;
    RefPtr<TdxPDFDictionary> list = MakeRef<TdxPDFDictionary>();
    list->Add(name, RefPtr<TdxPDFBase>(font));
    RefPtr<TdxPDFDictionary> only = MakeRef<TdxPDFDictionary>();
    only->Add("Font", list);
    RefPtr<TdxPDFResources> daFont = TdxPDFObject::Create<TdxPDFResources>(&form);
    daFont->Read(only.get());
    daFont->GetFonts()->AssignTo(target->GetFonts());
    sources.push_back(daFont);
  });
  return sources;
}

TdxPDFFieldAppearanceData DataOf(TdxPDFInteractiveFormField& field,
                                 TdxPDFWidgetAnnotation& widget) {
  TdxPDFFieldAppearanceData data;
  data.FTextState = TextStateOf(field, widget);
  data.FQuadding = static_cast<int>(field.TextJustify());
  return data;
}

// A built form: it holds the lists its copied resource entries resolve
// through for as long as it is drawn or stored.
class TdxPDFBuiltFieldForm : public TdxPDFXForm {
 public:
  using TdxPDFXForm::TdxPDFXForm;
  std::vector<RefPtr<TdxPDFResources>> FSources;
};

// The form the builder draws, with the resources its content names; not
// stored in the document.
RefPtr<TdxPDFXForm> Build(TdxPDFAnnotationAppearanceBuilder& builder,
                          TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget) {
  RefPtr<TdxPDFBuiltFieldForm> form = TdxPDFObject::Create<TdxPDFBuiltFieldForm>(&widget);
  form->FSources = AddFormResources(field, *form);
  builder.RebuildAppearance(form.get());
  return RefPtr<TdxPDFXForm>(form.get());
}

// The form stored in the document; a reference to it.
RefPtr<TdxPDFBase> Store(RefPtr<TdxPDFXForm> form, TdxPDFWidgetAnnotation& widget) {
  const int32_t number = TdxPDFAppearanceFormStorage::Store(*widget.GetRepository(), *form);
  return MakeRef<TdxPDFReference>(number, 0);
}

void SetNormalAppearance(TdxPDFInteractiveFormField& field, RefPtr<TdxPDFBase> form) {
  RefPtr<TdxPDFDictionary> appearance = MakeRef<TdxPDFDictionary>();
  appearance->Add("N", std::move(form));
  field.SetWidgetEntry("AP", appearance);
}

RefPtr<TdxPDFXForm> BuildText(TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget) {
  auto* text = dynamic_cast<TdxPDFInteractiveFormTextField*>(&field);
  if (!text || !widget.GetRepository()) return nullptr;
  TdxPDFFieldAppearanceData data = DataOf(field, widget);
  data.FText = text->AppearanceText();
  data.FMultiLine = text->MultiLine();
  data.FComb = text->IsComposite();
  data.FMaxLen = text->MaxLen();
  // A comb shows a character a cell: the rest is not laid out, so a value of
  // megabytes costs what its cells show.
  if (data.FComb && data.FMaxLen > 0)
    data.FText = CombShownText(data.FText,
                               std::min<int64_t>(data.FMaxLen, TdxPDFContentLimits::MaxCombCells));
  TdxPDFTextFieldAppearanceBuilder builder(&widget, ProviderOf(widget), TdxPDFARGBColor::Null(),
                                           &data);
  return Build(builder, field, widget);
}

RefPtr<TdxPDFXForm> BuildChoice(TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget) {
  auto* choice = dynamic_cast<TdxPDFInteractiveFormChoiceField*>(&field);
  if (!choice || !widget.GetRepository()) return nullptr;
  TdxPDFFieldAppearanceData data = DataOf(field, widget);
  data.FComboBox = choice->IsComboBox();
  for (const TdxPDFChoiceFieldValue& item : choice->Items())
    data.FOptions.push_back({item.FExportValue, item.FValue});
  data.FValues = choice->SelectedValues();
  data.FTopIndex = choice->TopIndex();
  TdxPDFChoiceFieldAppearanceBuilder builder(
      &widget, ProviderOf(widget),
      TdxPDFARGBColor::Create(widget.AppearanceCharacteristics()->BackgroundColor()), &data);
  return Build(builder, field, widget);
}

RefPtr<TdxPDFXForm> BuildPushButton(TdxPDFInteractiveFormField& field,
                                    TdxPDFWidgetAnnotation& widget) {
  if (!widget.GetRepository()) return nullptr;
  TdxPDFFieldAppearanceData data = DataOf(field, widget);
  TdxPDFPushButtonFieldAppearanceBuilder builder(&widget, ProviderOf(widget), &data);
  return Build(builder, field, widget);
}

RefPtr<TdxPDFXForm> BuildCheck(TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget,
                               bool checked) {
  TdxPDFFieldAppearanceData data = DataOf(field, widget);
  const TdxPDFARGBColor background =
      TdxPDFARGBColor::Create(widget.AppearanceCharacteristics()->BackgroundColor());
  const TdxPDFColor fore = data.FTextState ? data.FTextState->FFontColor : TdxPDFColor::Null();
  TdxPDFButtonFieldAppearanceBuilder builder(&widget, background, &data, widget.ButtonStyle(), fore,
                                             checked, field.IsRadioButton());
  return Build(builder, field, widget);
}

bool UpdateText(TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget, bool) {
  RefPtr<TdxPDFXForm> form = BuildText(field, widget);
  if (!form) return false;
  SetNormalAppearance(field, Store(form, widget));
  return true;
}

bool UpdateChoice(TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget, bool) {
  RefPtr<TdxPDFXForm> form = BuildChoice(field, widget);
  if (!form) return false;
  SetNormalAppearance(field, Store(form, widget));
  return true;
}

bool UpdatePushButton(TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget, bool) {
  RefPtr<TdxPDFXForm> form = BuildPushButton(field, widget);
  if (!form) return false;
  SetNormalAppearance(field, Store(form, widget));
  return true;
}

// Radio buttons (and check boxes the file gives no states): the on and off
// forms of the normal and down appearances; /AS picks the one shown.
bool UpdateCheckButton(TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget, bool) {
  if (!widget.GetRepository()) return false;
  const bool radio = field.IsRadioButton();
  // A check box shows the states of its file.
  if (!radio && !widget.AppearanceStateNames(asNormal).empty()) return false;
  auto* button = dynamic_cast<TdxPDFInteractiveFormButtonField*>(&field);
  const std::string on = radio || !button ? widget.GetOnAppearanceName() : button->OnStateName();
  // Without a state name there is nothing the value could switch to.
  if (on.empty() || on == "Off") return false;
  auto build = [&](bool checked) { return Store(BuildCheck(field, widget, checked), widget); };
  RefPtr<TdxPDFDictionary> normal = MakeRef<TdxPDFDictionary>();
  normal->Add(on, build(true));
  normal->Add("Off", build(false));
  RefPtr<TdxPDFDictionary> down = MakeRef<TdxPDFDictionary>();
  down->Add(on, build(true));
  down->Add("Off", build(true));
  RefPtr<TdxPDFDictionary> appearance = MakeRef<TdxPDFDictionary>();
  appearance->Add("N", normal);
  appearance->Add("D", down);
  field.SetWidgetEntry("AP", appearance);
  return true;
}

// What a widget the file draws no value for shows (or every widget of a
// form that asks readers to draw them): its field read on its own, drawn by
// its kind's builder. Buttons whose file gives appearance states keep them
// (the marks the file chose), signatures their own appearance.
RefPtr<TdxPDFXForm> BuildShown(TdxPDFWidgetAnnotation& widget) {
  const bool drawn = !widget.AppearanceStateNames(asNormal).empty();
  TdxPDFWidgetField read = TdxPDFWidgetField::Read(widget);
  TdxPDFInteractiveFormField* field = read.Field();
  if (!field) return nullptr;
  switch (field->FieldType()) {
    case ftText:
      return BuildText(*field, widget);
    case ftListBox:
    case ftComboBox:
      return BuildChoice(*field, widget);
    case ftPushButton:
      return drawn ? nullptr : BuildPushButton(*field, widget);
    case ftCheckBox:
    case ftRadioGroup: {
      if (drawn) return nullptr;
      auto* button = dynamic_cast<TdxPDFInteractiveFormButtonField*>(field);
      const std::string shown = widget.AppearanceName();
      // A radio button without /AS cannot tell which of the group's states is its own.
      const bool radio = field->FieldType() == ftRadioGroup;
      const std::string state = shown.empty() && button && !radio ? button->State() : shown;
      return BuildCheck(*field, widget, !state.empty() && state != "Off");
    }
    default:
      return nullptr;
  }
}

}  // namespace

void TdxPDFFieldAppearanceBuilders::Register() {
  TdxPDFFieldAppearanceUpdaters& updaters = TdxPDFFieldAppearanceUpdaters::Instance();
  updaters.Register(ftText, &UpdateText);
  updaters.Register(ftListBox, &UpdateChoice);
  updaters.Register(ftComboBox, &UpdateChoice);
  updaters.Register(ftPushButton, &UpdatePushButton);
  updaters.Register(ftRadioGroup, &UpdateCheckButton);
  updaters.Register(ftCheckBox, &UpdateCheckButton);
  updaters.SetWidgetBuilder(&BuildShown);
  updaters.SetAppearanceEnsurer([](TdxPDFCustomAnnotation& annotation) {
    TdxPDFAnnotationAppearanceBuilder::EnsureAppearanceForm(&annotation);
  });
  updaters.SetFormStorage([](TdxPDFWidgetAnnotation& widget, TdxPDFXForm& form) {
    return widget.GetRepository()
               ? TdxPDFAppearanceFormStorage::Store(*widget.GetRepository(), form)
               : 0;
  });
}
