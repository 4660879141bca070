#include "pdf/content/annotations/appearance_form_storage.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "pdf/base/objects/encryption_info.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/xobject.h"
#include "platform/stream.h"

namespace {

// A writer for one object of the repository, encrypted as the file is (none:
// in the clear).
class TObjectWriter : public TdxPDFWriter {
 public:
  TObjectWriter(TStream* stream, IdxPDFEncryptionInfo* encryption, int32_t number)
      : TdxPDFWriter(stream, false) {
    SetEncryptionInfo(encryption);
    SetCurrentObjectNumber(number);
  }
};

// Numbers what the document lacks after its last object; keeps the numbers
// of what it holds.
class TStorageContext : public TdxPDFWritingContext {
 public:
  explicit TStorageContext(TdxPDFDocumentRepository& repository) : FRepository(repository) {
    std::lock_guard<std::recursive_mutex> lock(FRepository.Lock());
    FNextNumber = std::max<int64_t>(1, int64_t(FRepository.MaxObjectNumber()) + 1);
  }

  int32_t RegisterObject(TdxPDFObject* object) override {
    if (!object) return -1;
    if (object->GetRepository() == &FRepository && TdxPDFUtils::IsIntegerValid(object->Number()) &&
        object->Number() > 0)
      return object->Number();
    if (auto* font = dynamic_cast<TdxPDFCustomFont*>(object); font && !font->GetRepository())
      return ShareGeneratedFont(*font);
    if (auto it = FNumbers.find(object); it != FNumbers.end()) return it->second;
    const int32_t number = TdxPDFDocumentRepository::NumberAfter(FNextNumber++, 0);
    FNumbers.emplace(object, number);
    FPending.emplace_back(object);
    return number;
  }

  // Writes every registered object (writing one may register more). An
  // encryption that cannot be written (AES) leaves them in the clear: the
  // document can still show and print what is filled in, though not save it.
  void WriteAll(TdxPDFWriterHelper& helper) {
    IdxPDFEncryptionInfo* encryption = FRepository.GetEncryptionInfo();
    const bool inTheClear = encryption && !encryption->CanEncrypt();
    if (inTheClear) encryption = nullptr;
    for (size_t i = 0; i < FPending.size(); ++i) {
      RefPtr<TdxPDFObject> object = FPending[i];
      const int32_t number = FNumbers.at(object.get());
      RefPtr<TdxPDFBase> written = object->CreateWriterObject(helper);
      written = helper.PrepareWriterObject(written.get());
      TMemoryStream memory;
      {
        TObjectWriter writer(&memory, encryption, number);
        if (written)
          written->Write(writer);
        else
          writer.WriteString("null");
      }
      FWritten.emplace_back(number, memory.Bytes());
    }
    std::lock_guard<std::recursive_mutex> lock(FRepository.Lock());
    for (const auto& [number, bytes] : FWritten)
      FRepository.ReplaceObject(number,
                                MakeRef<TdxPDFIndirectObject>(number, bytes, 0, inTheClear).get());
  }

 private:
  // A generated font (an editable font's, of no repository) is one object of
  // the document, the font itself, under one number for every form stored
  // with it: pages draw it as it grows, and a save writes its program once,
  // with every glyph shown by then.
  int32_t ShareGeneratedFont(TdxPDFCustomFont& font) {
    std::lock_guard<std::recursive_mutex> lock(FRepository.Lock());
    const int32_t held = font.Number();
    TdxPDFObject* shared = nullptr;
    if (TdxPDFUtils::IsIntegerValid(held) && held > 0 &&
        FRepository.TryGetResolvedObject(held, shared) && shared == &font)
      return held;
    const int32_t number = TdxPDFDocumentRepository::NumberAfter(
        std::max<int64_t>(FNextNumber, int64_t(FRepository.MaxObjectNumber()) + 1), 0);
    FNextNumber = int64_t(number) + 1;
    FRepository.ReplaceObject(number, &font);
    TdxPDFRepositoryObjects::AddResolvedObject(&FRepository, number, &font);
    return number;
  }

  TdxPDFDocumentRepository& FRepository;
  int64_t FNextNumber = 1;
  std::unordered_map<TdxPDFObject*, int32_t> FNumbers;
  std::vector<RefPtr<TdxPDFObject>> FPending;
  std::vector<std::pair<int32_t, TBytes>> FWritten;
};

}  // namespace

int32_t TdxPDFAppearanceFormStorage::Store(TdxPDFDocumentRepository& repository,
                                           TdxPDFXForm& form) {
  TStorageContext context(repository);
  TdxPDFWriterHelper helper(&context, repository.GetEncryptionInfo());
  // A form of the document itself would keep its number: the built one is new.
  const int32_t number = context.RegisterObject(&form);
  context.WriteAll(helper);
  return number;
}
