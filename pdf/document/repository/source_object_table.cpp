/*
 * Decides, for each object number of a source document, which single object is written for it.
 * Resolve tries the numbers known to stand for nothing, then the model objects, then the wrappers
 * made earlier, and only after that asks the repository. Model objects, null numbers and the
 * number limit take precedence over wrappers, so they have to be set before the first Resolve of a
 * number they concern, or its answer changes midway. NumberOf goes the other way, from a parsed
 * object to its number.
 */
#include "pdf/document/repository/source_object_table.h"

#include <exception>
#include <new>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/repository/document_repository.h"

namespace {

std::string TypeOf(TdxPDFBase* object) {
  auto* dictionary = PDFCast<TdxPDFDictionary>(object);
  if (auto* stream = PDFCast<TdxPDFStream>(object)) dictionary = stream->Dictionary();
  return dictionary ? TdxPDFUtils::ConvertToStr(dictionary->GetValue("Type")) : std::string();
}

}  // namespace

TdxPDFSourceObjectTable::TdxPDFSourceObjectTable(TdxPDFDocumentRepository* repository,
                                                 TdxPDFObject* unlistedPages)
    : FRepository(repository), FUnlistedPages(unlistedPages) {}

TdxPDFSourceObjectTable::~TdxPDFSourceObjectTable() = default;

void TdxPDFSourceObjectTable::SetModelObject(int32_t number, TdxPDFObject* object) {
  // The first object set under a number stays. The map holds plain pointers, so the caller keeps
  // the objects alive while the table is used.
  if (TdxPDFUtils::IsIntegerValid(number) && object) FModelObjects.emplace(number, object);
}

void TdxPDFSourceObjectTable::SetNullObject(int32_t number) {
  if (TdxPDFUtils::IsIntegerValid(number)) FNullObjects.insert(number);
}

TdxPDFObject* TdxPDFSourceObjectTable::Resolve(int32_t number) {
  if (!FRepository || !TdxPDFUtils::IsIntegerValid(number) || number > FNumberLimit ||
      FNullObjects.count(number))
    return nullptr;
  if (auto it = FModelObjects.find(number); it != FModelObjects.end()) return it->second;
  if (auto it = FWrappers.find(number); it != FWrappers.end()) return it->second.get();
  // An object that does not parse is written as what a reader makes of it: null.
  TdxPDFBase* object = nullptr;
  TdxPDFUtils::RunOptional([&] { object = FRepository->GetObject(number); });
  // An object that is already a model object is returned ahead of the /Type test and gets no
  // wrapper.
  if (auto* model = dynamic_cast<TdxPDFObject*>(object)) return model;
  TdxPDFObject* result = nullptr;
  if (object) {
    const std::string type = TypeOf(object);
    // A page that is not written leaves result null and joins FNullObjects, so references to it
    // cannot pull it in. The same happens to /Pages when FUnlistedPages is null.
    if (type == "Pages") {
      result = FUnlistedPages;
    } else if (type != "Page") {
      RefPtr<TdxPDFWriterDataObject> wrapper =
          TdxPDFObject::Create<TdxPDFWriterDataObject>(nullptr);
      wrapper->SetData(RefPtr<TdxPDFBase>(object));
      // The map's reference keeps the returned plain pointer valid for the life of the table.
      FWrappers.emplace(number, wrapper);
      return wrapper.get();
    }
  }
  if (result)
    FModelObjects.emplace(number, result);
  else
    FNullObjects.insert(number);
  return result;
}

int32_t TdxPDFSourceObjectTable::NumberOf(TdxPDFBase* object) {
  if (!FRepository || !object) return dxPDFUndefinedNumber;
  TdxPDFBase* indirect = object;
  if (auto* dictionary = PDFCast<TdxPDFDictionary>(object); dictionary && dictionary->StreamRef())
    indirect = dictionary->StreamRef();
  const int32_t number = indirect->Number();
  if (!TdxPDFUtils::IsIntegerValid(number) || number <= 0 || number > FNumberLimit)
    return dxPDFUndefinedNumber;
  // A number alone does not make an indirect object: only the table's entry of it is one.
  TdxPDFBase* entry = nullptr;
  TdxPDFUtils::RunOptional([&] { entry = FRepository->GetObject(number); });
  return entry == indirect ? number : dxPDFUndefinedNumber;
}
