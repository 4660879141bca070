// The registry of annotation kinds by /Subtype: CreateFromValue makes the kind
// a dictionary names, the base class for any other.
#include <functional>
#include <string>
#include <unordered_map>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/markup_annotation.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/path_annotation.h"
#include "pdf/document/model/text_markup_annotation.h"

namespace {

using TAnnotationCreator = std::function<RefPtr<TdxPDFCustomAnnotation>(TdxPDFObject*)>;

// The key is the class's own ClassTypeName and the creator builds exactly that class, so a kind
// joins the registry with one Register line. T has to declare ClassTypeName and derive from
// TdxPDFCustomAnnotation.
template <class T>
void Register(std::unordered_map<std::string, TAnnotationCreator>& registry) {
  // emplace keeps an entry that is already there: of two classes with the same ClassTypeName, the
  // one registered first wins.
  registry.emplace(std::string(T::ClassTypeName),
                   [](TdxPDFObject* parent) -> RefPtr<TdxPDFCustomAnnotation> {
                     return TdxPDFObject::Create<T>(parent);
                   });
}

// The map is filled on the first call. Initialisation of a function-local static is thread-safe in
// C++, and the map is const afterwards, so lookups need no lock.
const std::unordered_map<std::string, TAnnotationCreator>& Registry() {
  static const std::unordered_map<std::string, TAnnotationCreator> registry = [] {
    std::unordered_map<std::string, TAnnotationCreator> result;
    Register<TdxPDFLinkAnnotation>(result);
    Register<TdxPDFWidgetAnnotation>(result);
    Register<TdxPDFFileAttachmentAnnotation>(result);
    Register<TdxPDFCircleAnnotation>(result);
    Register<TdxPDFSquareAnnotation>(result);
    Register<TdxPDFFreeTextAnnotation>(result);
    Register<TdxPDFRedactAnnotation>(result);
    Register<TdxPDFTextAnnotation>(result);
    Register<TdxPDFStampAnnotation>(result);
    Register<TdxPDFInkAnnotation>(result);
    Register<TdxPDFCaretAnnotation>(result);
    Register<TdxPDFMovieAnnotation>(result);
    Register<TdxPDFWatermarkAnnotation>(result);
    Register<TdxPDFUnderlineAnnotation>(result);
    Register<TdxPDFSquigglyAnnotation>(result);
    Register<TdxPDFStrikeOutAnnotation>(result);
    Register<TdxPDFHighlightAnnotation>(result);
    Register<TdxPDFLineAnnotation>(result);
    Register<TdxPDFPolyLineAnnotation>(result);
    Register<TdxPDFPolygonAnnotation>(result);
    return result;
  }();
  return registry;
}

}  // namespace

// Gives null when the value does not resolve to a dictionary. Otherwise an object comes back even
// for an unknown /Subtype: "Link" finds the creator of TdxPDFLinkAnnotation, while a name missing
// from the registry ends in the base class.
RefPtr<TdxPDFCustomAnnotation> TdxPDFCustomAnnotation::CreateFromValue(TdxPDFPage* page,
                                                                       TdxPDFBase* value) {
  TdxPDFDocumentRepository* repository = page ? page->GetRepository() : nullptr;
  TdxPDFDictionary* dictionary = TdxPDFNavigationUtils::ResolveDictionary(repository, value);
  if (!dictionary) return nullptr;
  const std::string subtype =
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "Subtype"));
  const auto& registry = Registry();
  auto creator = registry.find(subtype);
  RefPtr<TdxPDFCustomAnnotation> annotation =
      creator != registry.end() ? creator->second(page)
                                : TdxPDFObject::Create<TdxPDFCustomAnnotation>(page);
  // The page is set before Read, so the reading code of the derived classes can already rely on
  // it.
  annotation->FPage = page;
  annotation->Read(dictionary);
  return annotation;
}
