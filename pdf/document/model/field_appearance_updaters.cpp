/*
 * Holds, in one shared instance, the callbacks that make or refresh widget appearances: updaters
 * by field type, a builder, a form storage and an ensurer. One lock guards them. A call copies its
 * callback under the lock and runs the copy after releasing it, so a callback can use the registry
 * itself. Without a callback the calls do nothing and return false, null or 0.
 */
#include "pdf/document/model/field_appearance_updaters.h"

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/xobject.h"

TdxPDFFieldAppearanceUpdaters& TdxPDFFieldAppearanceUpdaters::Instance() {
  static TdxPDFFieldAppearanceUpdaters instance;
  return instance;
}

void TdxPDFFieldAppearanceUpdaters::Register(TdxPDFInteractiveFormFieldType type,
                                             TUpdater updater) {
  std::lock_guard lock(FLock);
  FUpdaters.emplace(type, std::move(updater));
}

// Does not wait for an update in progress, which goes on with its own copy of the updater.
void TdxPDFFieldAppearanceUpdaters::Unregister(TdxPDFInteractiveFormFieldType type) {
  std::lock_guard lock(FLock);
  FUpdaters.erase(type);
}

bool TdxPDFFieldAppearanceUpdaters::HasUpdater(TdxPDFInteractiveFormFieldType type) const {
  std::lock_guard lock(FLock);
  return FUpdaters.count(type) > 0;
}

bool TdxPDFFieldAppearanceUpdaters::Update(TdxPDFInteractiveFormField& field,
                                           TdxPDFWidgetAnnotation& widget, bool force) const {
  TUpdater updater;
  {
    std::lock_guard lock(FLock);
    auto found = FUpdaters.find(field.FieldType());
    if (found == FUpdaters.end()) return false;
    // A copy, because the map entry may be erased by another thread once the lock is released.
    updater = found->second;
  }
  return updater(field, widget, force);
}

void TdxPDFFieldAppearanceUpdaters::SetWidgetBuilder(TWidgetBuilder builder) {
  std::lock_guard lock(FLock);
  FWidgetBuilder = std::move(builder);
}

RefPtr<TdxPDFXForm> TdxPDFFieldAppearanceUpdaters::BuildWidgetAppearance(
    TdxPDFWidgetAnnotation& widget) const {
  TWidgetBuilder builder;
  {
    std::lock_guard lock(FLock);
    builder = FWidgetBuilder;
  }
  return builder ? builder(widget) : nullptr;
}

void TdxPDFFieldAppearanceUpdaters::SetFormStorage(TFormStorage storage) {
  std::lock_guard lock(FLock);
  FFormStorage = std::move(storage);
}

int32_t TdxPDFFieldAppearanceUpdaters::StoreWidgetAppearance(TdxPDFWidgetAnnotation& widget) const {
  TFormStorage storage;
  {
    std::lock_guard lock(FLock);
    storage = FFormStorage;
  }
  // Checked before building, so no form is made when there is nowhere to store it. A builder that
  // returns null also gives 0.
  if (!storage) return 0;
  RefPtr<TdxPDFXForm> form = BuildWidgetAppearance(widget);
  return form ? storage(widget, *form) : 0;
}

bool TdxPDFFieldAppearanceUpdaters::FormNeedsAppearances(TdxPDFWidgetAnnotation& widget) {
  TdxPDFCatalog* catalog = widget.Catalog();
  TdxPDFDictionary* form = catalog ? catalog->AcroForm() : nullptr;
  bool result = false;
  // The result is preset to false, so a flag that cannot be read counts as not set.
  if (form) TdxPDFUtils::RunOptional([&] { result = form->GetBoolean("NeedAppearances", false); });
  return result;
}

void TdxPDFFieldAppearanceUpdaters::SetAppearanceEnsurer(TAppearanceEnsurer ensurer) {
  std::lock_guard lock(FLock);
  FAppearanceEnsurer = std::move(ensurer);
}

namespace {

// The normal appearance may be a single stream or a dictionary of streams by state, as for check
// boxes; either counts. An AP without N does not.
bool HasNormalAppearance(const TdxPDFDictionary& annotation) {
  TdxPDFDictionary* appearance = annotation.GetDictionary("AP");
  TdxPDFBase* normal = appearance ? appearance->GetObject("N") : nullptr;
  return PDFCast<TdxPDFStream>(normal) || PDFCast<TdxPDFDictionary>(normal);
}

}  // namespace

void TdxPDFFieldAppearanceUpdaters::EnsureWidgetAppearances(TdxPDFPage* page, TdxPDFPageData& data,
                                                            bool formAsks) const {
  TAppearanceEnsurer ensurer;
  {
    std::lock_guard lock(FLock);
    ensurer = FAppearanceEnsurer;
  }
  if (!ensurer) return;
  // Each annotation gets its own RunOptional call, and the returns inside leave only the lambda,
  // so the loop goes on to the next annotation.
  for (const RefPtr<TdxPDFDictionary>& dictionary : data.Annotations())
    TdxPDFUtils::RunOptional([&] {
      if (dictionary->GetString("Subtype") != "Widget") return;
      // When the form asks for appearances, widgets that already have one are passed to the
      // ensurer too. The annotation object is requested only after these tests, so skipped
      // dictionaries do not need one.
      if (!formAsks && HasNormalAppearance(*dictionary)) return;
      if (RefPtr<TdxPDFCustomAnnotation> annotation = data.AnnotationObject(page, dictionary.get()))
        ensurer(*annotation);
    });
}
