/*
 * Turns a resource entry into its model object on first use and remembers the result.
 * ResolvedObject tries the published pointer, then calls Resolve, which looks for an object
 * already registered under the same number before it creates one by category. Threads may resolve
 * the same entry at once; the first to publish wins and the others drop their result.
 */
#include "pdf/document/resources/deferred_object.h"

#include <new>
#include <typeinfo>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/xobject.h"

TdxPDFDeferredObject::TdxPDFDeferredObject(TdxPDFObject* parent, TdxPDFDeferredObjectInfo info)
    : TdxPDFObject(parent), FInfo(std::move(info)) {}

TdxPDFDeferredObject::TdxPDFDeferredObject(TdxPDFObject* parent, TdxPDFObject* resolvedObject)
    : TdxPDFObject(parent) {
  if (resolvedObject) {
    FInfo.Number = resolvedObject->Number();
    FInfo.Key = resolvedObject->GetTypeName();
    // The slot owns this reference; the destructor or SetResolvedObject gives it back.
    resolvedObject->Reference();
    FResolvedObject.store(resolvedObject, std::memory_order_release);
  }
}

TdxPDFDeferredObject::~TdxPDFDeferredObject() {
  if (TdxPDFObject* object = FResolvedObject.exchange(nullptr)) object->Release();
}

TdxPDFObject* TdxPDFDeferredObject::ResolvedObject() {
  // The pointer is lent without a reference, so it is good while this proxy lives and its object
  // is not replaced.
  if (TdxPDFObject* object = FResolvedObject.load(std::memory_order_acquire)) return object;
  RefPtr<TdxPDFObject> resolved;
  try {
    resolved = Resolve();
  } catch (const EdxPDFException&) {
    throw;
  } catch (const EdxPDFAbortException&) {
    throw;
  } catch (const std::exception&) {
    // A short array or a value of the wrong kind in the dictionary read: the
    // engine's error, not the platform's, reaches the caller.
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    TdxPDFUtils::RaiseException();
  }
  // Nothing is stored for a failed attempt, which is why a later call tries again.
  if (!resolved) return nullptr;
  TdxPDFObject* expected = nullptr;
  // Taken before publishing, so the slot never shows an object it holds no reference to. If the
  // exchange fails, it is given back.
  resolved->Reference();
  if (!FResolvedObject.compare_exchange_strong(expected, resolved.get(),
                                               std::memory_order_acq_rel)) {
    // Another thread published first; its object is the one.
    resolved->Release();
    return expected;
  }
  return resolved.get();
}

void TdxPDFDeferredObject::SetResolvedObject(TdxPDFObject* object) {
  // The new object is referenced before the old one is released, so setting the same object again
  // cannot free it in between.
  if (object) object->Reference();
  if (TdxPDFObject* old = FResolvedObject.exchange(object, std::memory_order_acq_rel))
    old->Release();
}

RefPtr<TdxPDFObject> TdxPDFDeferredObject::Resolve() {
  // The raw value may already be a model object, which then needs no reading or registration.
  if (auto* model = dynamic_cast<TdxPDFObject*>(FInfo.RawObject.get())) return model;
  TdxPDFDocumentRepository* repository = GetRepository();
  bool numbered = TdxPDFUtils::IsIntegerValid(FInfo.Number);
  // Entries that refer to the same object number share one model object. Direct values have no
  // number and are created per entry.
  if (numbered)
    if (RefPtr<TdxPDFObject> shared =
            TdxPDFRepositoryObjects::TryGetResolvedObject(repository, FInfo.Number))
      return shared;
  TdxPDFDictionary* dictionary =
      TdxPDFRepositoryObjects::ResolveDictionary(repository, FInfo.RawObject.get());
  if (!dictionary) return nullptr;
  RefPtr<TdxPDFObject> result;
  const std::string& key = FInfo.Key;
  // For the named categories the dictionary holds the entry under its name. In the last branch the
  // dictionary is the object itself and the key names its subtype.
  auto entry = [&] { return dictionary->GetValue(FInfo.Name); };
  if (key == "ColorSpace") {
    result = TdxPDFRepositoryObjects::CreateColorSpace(repository, entry(), nullptr, nullptr);
  } else if (key == "Pattern") {
    result = TdxPDFRepositoryObjects::CreatePattern(repository, entry());
  } else if (key == "Shading") {
    result = TdxPDFRepositoryObjects::CreateShading(repository, entry());
  } else if (key == "Font") {
    TdxPDFDictionary* font = TdxPDFRepositoryObjects::ResolveDictionary(repository, entry());
    // When the entry is not a dictionary, the dictionary at hand is taken as the font itself.
    if (!font) font = dictionary;
    if (numbered) font->EnsureNumber(FInfo.Number);
    result = TdxPDFRepositoryObjects::CreateFont(repository, font);
  } else if (key == "ExtGState") {
    result = TdxPDFRepositoryObjects::CreateGraphicsStateParameters(
        repository, TdxPDFRepositoryObjects::ResolveDictionary(repository, entry()));
  } else {
    if (numbered) dictionary->EnsureNumber(FInfo.Number);
    std::string subtype = TdxPDFUtils::ConvertToStr(
        TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key)));
    if (subtype == "Form" || subtype == "Image") {
      result = TdxPDFRepositoryObjects::CreateXObject(repository, dictionary, subtype);
    } else if (const TdxPDFObjectClass* cls = GetPDFObjectClass(subtype)) {
      result = cls->Create(Parent());
      if (result) result->Read(dictionary);
    }
  }
  if (result && numbered)
    result = TdxPDFRepositoryObjects::AddResolvedObject(repository, FInfo.Number, result.get());
  return result;
}
