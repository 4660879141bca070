#include "pdf/document/model/field_appearance_updaters.h"

TdxPDFFieldAppearanceUpdaters& TdxPDFFieldAppearanceUpdaters::Instance() {
  static TdxPDFFieldAppearanceUpdaters instance;
  return instance;
}

void TdxPDFFieldAppearanceUpdaters::Register(TdxPDFInteractiveFormFieldType type,
                                             TUpdater updater) {
  std::lock_guard lock(FLock);
  FUpdaters.emplace(type, std::move(updater));
}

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
    updater = found->second;
  }
  return updater(field, widget, force);
}
