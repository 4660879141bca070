#include "pdf/document/repository/reader_object_stream.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/repository/document_repository.h"

// Reads the header pairs and the objects of one object stream out of its data.
class TdxPDFReaderObjectStream::TParser : public TdxPDFStructureParser {
 public:
  TParser(TdxPDFCustomRepository* repository, std::shared_ptr<const TBytes> data)
      : TdxPDFStructureParser(repository), FData(data) {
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

  const TBytes& Data() const { return *FData; }

  // The objects were decrypted with their stream's data.
  IdxPDFEncryptionInfo* GetEncryptionInfo() override { return nullptr; }

  // The object at the position, read no further than end (the data's end at
  // most); cut tells whether the read stopped at end.
  RefPtr<TdxPDFBase> ReadAt(int64_t position, int64_t end, bool& cut) {
    const int64_t length = FDataLength;
    cut = false;
    if (position < 0 || position >= length) return nullptr;
    FDataLength = std::min(end, length);
    RefPtr<TdxPDFBase> object;
    try {
      SetCurrentPosition(position);
      object = DoReadObject(false);
      cut = FCurrentPosition >= FDataLength;
    } catch (...) {
      FDataLength = length;
      throw;
    }
    FDataLength = length;
    return object;
  }

 private:
  std::shared_ptr<const TBytes> FData;
};

TdxPDFReaderObjectStream::TdxPDFReaderObjectStream(TdxPDFDocumentRepository* repository,
                                                   int32_t number, TdxPDFStream* stream)
    : TdxPDFBase(number, 0), FStream(stream) {
  ReadHeader(repository);
}

TdxPDFReaderObjectStream::~TdxPDFReaderObjectStream() = default;

TdxPDFBase* TdxPDFReaderObjectStream::GetObject(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("Argument out of range");
  const size_t place = static_cast<size_t>(index);
  // A stream's /Length asked for while another object is parsed (only a
  // hostile member is a stream) finds nothing rather than moving the parser.
  if (FPending[place] && !FReading) ReadObject(place);
  return FObjects[place].get();
}

TdxPDFBase* TdxPDFReaderObjectStream::GetObject(int index, int32_t number) {
  const int place = PlaceOf(index, number);
  return GetObject(place >= 0 ? place : index);
}

int TdxPDFReaderObjectStream::PlaceOf(int index, int32_t number) const {
  if (index >= 0 && index < Count() && FNumbers[static_cast<size_t>(index)] == number) return index;
  auto it = FPlaces.find(number);
  if (it != FPlaces.end()) return static_cast<int>(it->second);
  return index >= 0 && index < Count() ? index : -1;
}

bool TdxPDFReaderObjectStream::MayHold(int index, int32_t number, std::string_view bytes) const {
  const int found = PlaceOf(index, number);
  if (found < 0) return false;
  const size_t place = static_cast<size_t>(found);
  if (!FPending[place]) return FObjects[place] != nullptr;
  const TBytes& data = FParser->Data();
  const int64_t start = FStarts[place], end = FEnds[place];
  std::string_view text(reinterpret_cast<const char*>(data.data()) + start,
                        static_cast<size_t>(end - start));
  if (text.find(bytes) != std::string_view::npos || text.find('#') != std::string_view::npos)
    return true;
  // A dictionary that ends before the next object is all there is of it;
  // anything else may be cut by a wrong offset and read on past it.
  const size_t last = text.find_last_not_of(" \t\r\n\f");
  return last == std::string_view::npos || last < 1 || text.substr(last - 1, 2) != ">>";
}

void TdxPDFReaderObjectStream::ReadHeader(TdxPDFDocumentRepository* repository) {
  if (!FStream || !FStream->Dictionary()) return;
  TdxPDFDictionary* dictionary = FStream->Dictionary();
  int64_t count = dictionary->GetInteger("N");
  int64_t first = dictionary->GetInteger("First");
  if (!TdxPDFUtils::IsIntegerValid(count) || count <= 0) return;
  auto data = std::make_shared<const TBytes>(FStream->UncompressedData());
  const int64_t length = static_cast<int64_t>(data->size());
  RefPtr<TParser> parser = MakeRef<TParser>(repository, data);

  // The header: count pairs at most, fewer when it ends first at /First or at
  // the end of the data (a huge /N costs nothing). Every pair keeps its place,
  // readable or not.
  const bool placed = TdxPDFUtils::IsIntegerValid(first) && first >= 0;
  const int64_t headerEnd = placed ? first : std::numeric_limits<int64_t>::max();
  for (int64_t i = 0; i < count; ++i) {
    int64_t objectNumber = 0, offset = 0;
    if (!parser->ReadHeaderInteger(objectNumber, headerEnd)) break;
    if (!parser->ReadHeaderInteger(offset, headerEnd)) offset = dxPDFUndefinedNumber;
    bool valid = TdxPDFUtils::IsIntegerValid(objectNumber) && TdxPDFUtils::IsIntegerValid(offset) &&
                 objectNumber >= 0 && objectNumber <= std::numeric_limits<int32_t>::max() &&
                 offset >= 0;
    FNumbers.push_back(valid ? static_cast<int32_t>(objectNumber) : dxPDFUndefinedNumber);
    // Compared before adding: /First and the offset may each lie near the 64-bit maximum.
    bool inside = valid && placed && first < length && offset < length - first;
    FStarts.push_back(inside ? first + offset : -1);
  }

  const size_t places = FNumbers.size();
  FObjects.resize(places);
  FEnds.assign(places, length);
  FPending.assign(places, false);
  for (size_t i = 0; i < places; ++i)
    if (TdxPDFUtils::IsIntegerValid(FNumbers[i])) FPlaces.emplace(FNumbers[i], i);

  // Each object is read once: a position that several pairs give belongs to
  // the first of them alone, and an object ends at the next object's position,
  // so a hostile header cannot make the data be read over and over.
  std::vector<int64_t> starts;
  for (int64_t start : FStarts)
    if (start >= 0) starts.push_back(start);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::vector<bool> taken(starts.size(), false);
  for (size_t i = 0; i < places; ++i) {
    // The pair of the number that came first in the header holds it.
    if (FStarts[i] < 0 || FPlaces.find(FNumbers[i])->second != i) continue;
    size_t at = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), FStarts[i]) -
                                    starts.begin());
    if (taken[at]) continue;
    taken[at] = true;
    if (at + 1 < starts.size()) FEnds[i] = starts[at + 1];
    FPending[i] = true;
    ++FPendingCount;
  }
  FRetryBudget = TdxPDFDocumentLimits::ObjectStreamRereadFactor * length;
  if (FPendingCount > 0) FParser = std::move(parser);
}

void TdxPDFReaderObjectStream::ReadObject(size_t place) {
  const int64_t start = FStarts[place], end = FEnds[place];
  const int64_t length = FParser->DataLength();
  RefPtr<TdxPDFBase> object;
  bool cut = false;
  FReading = true;
  struct TReading {
    bool& Flag;
    ~TReading() { Flag = false; }
  } reading{FReading};
  try {
    object = FParser->ReadAt(start, end, cut);
  } catch (const EdxPDFAbortException&) {
    object = nullptr;
    cut = true;
  }
  // An object cut by a wrong neighbouring offset is read again to the end of
  // the data, as far as the budget of such second reads goes.
  if (cut && end < length && FRetryBudget > 0) {
    try {
      object = FParser->ReadAt(start, length, cut);
    } catch (const EdxPDFAbortException&) {
      // One object that cannot be read does not take its neighbours with it.
      object = nullptr;
    }
    FRetryBudget -= std::max<int64_t>(FParser->CurrentPosition() - start, 1);
  }
  FPending[place] = false;
  // The decoded data is needed no longer once every object was parsed.
  if (--FPendingCount == 0) FParser = nullptr;
  if (!object) return;
  object->SetNumber(FNumbers[place]);
  object->SetGeneration(0);
  FObjects[place] = std::move(object);
}
