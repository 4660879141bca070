/*
 * Follows indirect references and reads typed values out of dictionaries, giving null or empty
 * text where the expected value is absent. Resolve does the work; the dictionary, array, entry and
 * text look-ups build on it and add a type check. Exceptions raised while resolving become null,
 * except those IsFatal picks out, which pass on to the caller.
 */
#include "pdf/document/model/navigation_utils.h"

#include <exception>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/repository/repository_objects.h"

TdxPDFBase* TdxPDFNavigationUtils::Resolve(TdxPDFDocumentRepository* repository,
                                           TdxPDFBase* value) {
  // A direct value skips the loop and is returned as it is. The step limit is what ends references
  // that lead back to themselves.
  for (int step = 0; value && value->ObjectType() == otIndirectReference; ++step) {
    if (step >= TdxPDFDocumentLimits::MaxDestinationIndirections) return nullptr;
    try {
      value = TdxPDFRepositoryObjects::Resolve(repository, value);
    } catch (const std::exception&) {
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
      return nullptr;
    }
    // A number that became a model object is no raw value.
    if (dynamic_cast<TdxPDFObject*>(value)) return nullptr;
  }
  // An explicit null object counts as missing, so callers need just one test.
  if (value && value->ObjectType() == otNull) return nullptr;
  return value;
}

TdxPDFDictionary* TdxPDFNavigationUtils::ResolveDictionary(TdxPDFDocumentRepository* repository,
                                                           TdxPDFBase* value) {
  const int32_t number = ReferenceNumber(value);
  TdxPDFBase* resolved = Resolve(repository, value);
  // Tried only when the value was itself a reference with a valid number; a direct value that is
  // no dictionary goes on to the casts below.
  if (!resolved && TdxPDFUtils::IsIntegerValid(number) && repository) {
    // A model object took the number (a page): its dictionary is still there.
    try {
      return TdxPDFRepositoryObjects::ResolveDictionary(repository, value);
    } catch (const std::exception&) {
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
      return nullptr;
    }
  }
  if (auto* stream = PDFCast<TdxPDFStream>(resolved)) return stream->Dictionary();
  return PDFCast<TdxPDFDictionary>(resolved);
}

TdxPDFArray* TdxPDFNavigationUtils::ResolveArray(TdxPDFDocumentRepository* repository,
                                                 TdxPDFBase* value) {
  return PDFCast<TdxPDFArray>(Resolve(repository, value));
}

TdxPDFBase* TdxPDFNavigationUtils::GetEntry(TdxPDFDocumentRepository* repository,
                                            const TdxPDFDictionary* dictionary, const char* key) {
  if (!dictionary) return nullptr;
  return Resolve(repository, dictionary->GetValue(key));
}

std::string TdxPDFNavigationUtils::GetText(TdxPDFDocumentRepository* repository,
                                           const TdxPDFDictionary* dictionary, const char* key) {
  TdxPDFBase* value = GetEntry(repository, dictionary, key);
  // Checked before the casts, since numbers, arrays and other kinds are not TdxPDFString. A name
  // gives its Value as it stands, while a string goes through Text.
  if (!value || (value->ObjectType() != otString && value->ObjectType() != otName)) return {};
  if (value->ObjectType() == otName) return static_cast<TdxPDFString*>(value)->Value();
  return static_cast<TdxPDFString*>(value)->Text();
}

int32_t TdxPDFNavigationUtils::ReferenceNumber(const TdxPDFBase* value) {
  // A direct value gives the undefined number even if it carries a number of its own, because
  // callers ask what it refers to.
  if (value && value->ObjectType() == otIndirectReference) return value->Number();
  return dxPDFUndefinedNumber;
}
