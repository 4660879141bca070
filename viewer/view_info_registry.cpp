#include "viewer/view_info_registry.h"

#include "pdf/document/model/custom_annotation.h"

TdxPDFDictionary* TdxPDFViewerDocumentObjectViewInfo::AnnotationKey() const {
  TdxPDFCustomAnnotation* annotation = Annotation();
  return annotation ? annotation->Dictionary() : nullptr;
}

TdxPDFViewerDocumentObjectViewInfoDictionary&
TdxPDFViewerDocumentObjectViewInfoDictionary::Instance() {
  static TdxPDFViewerDocumentObjectViewInfoDictionary registry;
  return registry;
}

void TdxPDFViewerDocumentObjectViewInfoDictionary::Register(const std::string& className,
                                                            TdxPDFViewerViewInfoFactory factory) {
  FMap[className] = std::move(factory);
}

void TdxPDFViewerDocumentObjectViewInfoDictionary::Unregister(const std::string& className) {
  FMap.erase(className);
}

bool TdxPDFViewerDocumentObjectViewInfoDictionary::TryGetValue(
    const std::vector<std::string>& classChain, TdxPDFViewerViewInfoFactory& factory) const {
  for (const std::string& name : classChain) {
    auto found = FMap.find(name);
    if (found != FMap.end()) {
      factory = found->second;
      return true;
    }
  }
  return false;
}

TdxPDFViewerDocumentObjectViewInfoDictionary& GetViewInfoClassRegistry() {
  return TdxPDFViewerDocumentObjectViewInfoDictionary::Instance();
}

void RegisterViewInfoClass(const std::string& className, TdxPDFViewerViewInfoFactory factory) {
  GetViewInfoClassRegistry().Register(className, std::move(factory));
}

void UnregisterViewInfoClass(const std::string& className) {
  GetViewInfoClassRegistry().Unregister(className);
}
