#include "pdf/document/reader_object_stream.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document_repository.h"

namespace {

// Reads the header pairs and the objects of one object stream out of its shared data.
class TObjectStreamParser : public TdxPDFStructureParser {
 public:
  TObjectStreamParser(TdxPDFCustomRepository* repository, std::shared_ptr<const TBytes> data)
      : TdxPDFStructureParser(repository) {
    InitializeData(std::move(data), 0);
  }

  // The next integer of the header, undefined for a real or anything else;
  // false where the header ends (at the end position or of the data).
  bool ReadHeaderInteger(int64_t& value, int64_t end) {
    if (!SkipSpaces(false) || FCurrentPosition >= end) return false;
    int64_t start = FCurrentPosition;
    try {
      value = ReadInteger();
    } catch (const EdxPDFAbortException&) {
      value = dxPDFUndefinedNumber;
    }
    // Whatever is not a number is passed over, so the next pair is read after it.
    if (FCurrentPosition == start) {
      while (HasCurrent() && !IsCurrentWhiteSpace()) MoveForward();
      value = dxPDFUndefinedNumber;
    }
    return true;
  }

  // The objects were decrypted with their stream's data.
  IdxPDFEncryptionInfo* GetEncryptionInfo() override { return nullptr; }

  RefPtr<TdxPDFBase> ReadAt(int64_t position) {
    if (position < 0 || position >= FDataLength) return nullptr;
    SetCurrentPosition(position);
    return DoReadObject(false);
  }
};

}  // namespace

TdxPDFReaderObjectStream::TdxPDFReaderObjectStream(TdxPDFDocumentRepository* repository,
                                                   int32_t number, TdxPDFStream* stream)
    : TdxPDFBase(number, 0), FStream(stream) {
  Read(repository);
}

TdxPDFReaderObjectStream::~TdxPDFReaderObjectStream() = default;

TdxPDFBase* TdxPDFReaderObjectStream::GetObject(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("Argument out of range");
  return FObjects[static_cast<size_t>(index)].get();
}

TdxPDFBase* TdxPDFReaderObjectStream::GetObject(int index, int32_t number) const {
  if (index >= 0 && index < Count() && FNumbers[static_cast<size_t>(index)] == number)
    return FObjects[static_cast<size_t>(index)].get();
  for (size_t i = 0; i < FNumbers.size(); ++i)
    if (FNumbers[i] == number) return FObjects[i].get();
  return GetObject(index);
}

void TdxPDFReaderObjectStream::Read(TdxPDFDocumentRepository* repository) {
  if (!FStream || !FStream->Dictionary()) return;
  TdxPDFDictionary* dictionary = FStream->Dictionary();
  int64_t count = dictionary->GetInteger("N");
  int64_t first = dictionary->GetInteger("First");
  if (!TdxPDFUtils::IsIntegerValid(count) || count <= 0) return;
  auto data = std::make_shared<const TBytes>(FStream->UncompressedData());
  RefPtr<TObjectStreamParser> parser = MakeRef<TObjectStreamParser>(repository, data);

  // The header: count pairs at most, fewer when it ends first at /First or at
  // the end of the data (a huge /N costs nothing). Every pair keeps its place,
  // readable or not.
  const bool placed = TdxPDFUtils::IsIntegerValid(first) && first >= 0;
  const int64_t headerEnd = placed ? first : std::numeric_limits<int64_t>::max();
  std::vector<int64_t> offsets;
  for (int64_t i = 0; i < count; ++i) {
    int64_t objectNumber = 0, offset = 0;
    if (!parser->ReadHeaderInteger(objectNumber, headerEnd)) break;
    if (!parser->ReadHeaderInteger(offset, headerEnd)) offset = dxPDFUndefinedNumber;
    bool valid = TdxPDFUtils::IsIntegerValid(objectNumber) && TdxPDFUtils::IsIntegerValid(offset) &&
                 objectNumber >= 0 && objectNumber <= std::numeric_limits<int32_t>::max() &&
                 offset >= 0;
    FNumbers.push_back(valid ? static_cast<int32_t>(objectNumber) : dxPDFUndefinedNumber);
    offsets.push_back(valid ? offset : -1);
  }

  FObjects.resize(FNumbers.size());
  // Without /First no offset can be placed in the data.
  if (!placed) return;
  for (size_t i = 0; i < FNumbers.size(); ++i) {
    if (offsets[i] < 0) continue;
    RefPtr<TdxPDFBase> object;
    try {
      object = parser->ReadAt(first + offsets[i]);
    } catch (const EdxPDFAbortException&) {
      // One object that cannot be read does not take its neighbours with it.
      object = nullptr;
    }
    if (!object) continue;
    object->SetNumber(FNumbers[i]);
    object->SetGeneration(0);
    FObjects[i] = std::move(object);
  }
}
