/*
 * One process-wide map from field type names to creator functions, with a counter that rises when
 * the map changes. FLock guards both, so lookups and registrations may come from different
 * threads.
 */
#include "pdf/document/model/interactive_form_field_factory.h"

TdxPDFInteractiveFormFieldFactory& TdxPDFInteractiveFormFieldFactory::Instance() {
  static TdxPDFInteractiveFormFieldFactory instance;
  return instance;
}

void TdxPDFInteractiveFormFieldFactory::Register(std::string_view typeName, TCreator creator) {
  std::lock_guard lock(FLock);
  // The counter moves only when emplace inserts, so a repeated name leaves both the old creator
  // and the generation as they were.
  if (FCreators.emplace(std::string(typeName), creator).second) ++FGeneration;
}

void TdxPDFInteractiveFormFieldFactory::Unregister(std::string_view typeName) {
  std::lock_guard lock(FLock);
  auto found = FCreators.find(typeName);
  if (found == FCreators.end()) return;
  FCreators.erase(found);
  ++FGeneration;
}

TdxPDFInteractiveFormFieldFactory::TCreator TdxPDFInteractiveFormFieldFactory::Find(
    std::string_view typeName) const {
  std::lock_guard lock(FLock);
  auto found = FCreators.find(typeName);
  return found == FCreators.end() ? nullptr : found->second;
}

int TdxPDFInteractiveFormFieldFactory::Generation() const {
  std::lock_guard lock(FLock);
  return FGeneration;
}
