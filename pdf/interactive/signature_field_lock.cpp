/*
 * Reads a field lock from its dictionary and writes it back, with one table turning action names
 * into ranges and ranges into names.
 */
#include "pdf/interactive/signature_field_lock.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"

namespace {

// Indexed by TdxPDFSignatureFieldLockRange, so the order must match the enum. A new range needs
// its name here and a higher loop bound in DoRead.
constexpr const char* kRangeNames[] = {"All", "Include", "Exclude"};

}  // namespace

RefPtr<TdxPDFSignatureFieldLock> TdxPDFSignatureFieldLock::Parse(
    TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary) {
  if (!dictionary) return nullptr;
  RefPtr<TdxPDFSignatureFieldLock> lock =
      TdxPDFObject::CreateEx<TdxPDFSignatureFieldLock>(repository);
  lock->Read(dictionary);
  return lock;
}

void TdxPDFSignatureFieldLock::DoRead(TdxPDFDictionary* dictionary) {
  const std::string action = TdxPDFUtils::ConvertToStr(dictionary->GetValue("Action"));
  // A missing or unknown action stays at lrAll, the widest lock. "Exclude" matches at i = 2 and
  // gives lrExclude.
  FRange = lrAll;
  for (int i = 0; i < 3; ++i)
    if (action == kRangeNames[i]) FRange = static_cast<TdxPDFSignatureFieldLockRange>(i);
  // Cleared so that a second read does not append to the first; elements that are not strings are
  // skipped.
  FFieldNames.clear();
  if (TdxPDFArray* fields = dictionary->GetArray("Fields"))
    for (const auto& element : fields->ElementList())
      if (element->ObjectType() == otString)
        FFieldNames.push_back(static_cast<TdxPDFString*>(element.get())->Text());
}

void TdxPDFSignatureFieldLock::Write(TdxPDFWriterHelper& helper,
                                     TdxPDFWriterDictionary& dictionary) {
  dictionary.AddName("Type", "SigFieldLock");
  dictionary.AddName("Action", kRangeNames[FRange]);
  // The list has no meaning when all fields are locked, so names read beside such an action are
  // not written back.
  if (FRange == lrAll) return;
  RefPtr<TdxPDFWriterArray> fields = helper.CreateArray();
  for (const std::string& name : FFieldNames) fields->Add(MakeRef<TdxPDFString>(name));
  dictionary.Add("Fields", fields.get());
}
