#include "pdf/base/parser/structure_parser.h"

#include <algorithm>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// Whether the token occurs in the bytes; a byte that breaks a partial match
// starts a new one when it equals the token's first byte.
bool ContainsToken(const TBytes& token, const uint8_t* bytes, int64_t count) {
  if (token.empty()) return false;
  size_t matched = 0;
  for (int64_t i = 0; i < count; ++i) {
    if (bytes[i] == token[matched]) {
      if (++matched == token.size()) return true;
    } else {
      matched = bytes[i] == token[0] ? 1 : 0;
      if (matched == token.size()) return true;
    }
  }
  return false;
}

// The end of the token's first occurrence in the bytes, or -1.
int64_t FindTokenEnd(const TBytes& token, const uint8_t* bytes, int64_t count) {
  for (int64_t end = 1; end <= count; ++end)
    if (ContainsToken(token, bytes, end)) return end;
  return -1;
}

}  // namespace

TdxPDFStructureParser::TdxPDFStructureParser(TdxPDFCustomRepository* repository)
    : FRepository(repository) {}

TdxPDFStructureParser::TdxPDFStructureParser(TdxPDFCustomRepository* repository, TBytes data,
                                             int64_t position)
    : TdxPDFBaseParser(std::move(data), position), FRepository(repository) {}

TdxPDFStructureParser::~TdxPDFStructureParser() = default;

RefPtr<TdxPDFDictionary> TdxPDFStructureParser::NewDictionary() {
  return FRepository ? FRepository->CreateDictionary() : TdxPDFBaseParser::NewDictionary();
}

IdxPDFEncryptionInfo* TdxPDFStructureParser::GetEncryptionInfo() {
  return FRepository ? FRepository->GetEncryptionInfo() : nullptr;
}

RefPtr<TdxPDFBase> TdxPDFStructureParser::ReadOtherObject(bool isPanose) {
  if (!HasCurrent() || FCurrent != '<') return nullptr;
  if (PeekByte(1) == '<') return ReadDictionaryOrStream();
  return ReadHexadecimalString(isPanose);
}

RefPtr<TdxPDFBase> TdxPDFStructureParser::ReadNumericObject() {
  // The numbers are read as values: a reference, most of what an object
  // stream's arrays hold, makes one object, not three.
  auto made = [](const TNumberValue& value) -> RefPtr<TdxPDFBase> {
    if (value.IsReal) return MakeRef<TdxPDFDouble>(value.Real);
    return MakeRef<TdxPDFInteger>(value.Integer);
  };
  TNumberValue number;
  if (!ReadNumberValue(number)) return nullptr;
  if (number.IsReal) return made(number);
  if (!SkipSpacesAndComments() || !IsDigit(FCurrent)) return made(number);
  int64_t secondStart = FCurrentPosition;
  TNumberValue generation;
  if (ReadNumberValue(generation) && !generation.IsReal && SkipSpacesAndComments() &&
      FCurrent == 'R') {
    uint8_t next = PeekByte(1);
    bool endsHere =
        !HasByteAt(1) || IsWhiteSpace(next) || IsDelimiter(next) || next == '<' || next == '>';
    // Object numbers and generations are 32-bit; larger values are no reference.
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (endsHere && fits(number.Integer) && fits(generation.Integer)) {
      MoveForward();
      return MakeRef<TdxPDFReference>(static_cast<int32_t>(number.Integer),
                                      static_cast<int32_t>(generation.Integer));
    }
  }
  SetCurrentPosition(secondStart);
  return made(number);
}

RefPtr<TdxPDFBase> TdxPDFStructureParser::ReadDictionaryOrStream() {
  if (!HasCurrent() || FCurrent != '<') return nullptr;
  if (PeekByte(1) != '<') return ReadHexadecimalString(false);
  RefPtr<TdxPDFDictionary> dictionary = ReadDictionaryBody();
  if (!dictionary) return nullptr;
  int64_t afterDictionary = FCurrentPosition;
  if (SkipSpacesAndComments() && ReadKeyword(FStreamToken))
    return ReadStream(std::move(dictionary));
  SetCurrentPosition(afterDictionary);
  return dictionary;
}

int64_t TdxPDFStructureParser::GetStreamLength(const TdxPDFDictionary& dictionary) {
  TdxPDFBase* value = dictionary.GetValue("Length");
  if (value && value->ObjectType() == otIndirectReference) {
    if (!FRepository) return dxPDFUndefinedNumber;
    try {
      // An object being parsed (a /Length cycle) answers nothing here.
      value = FRepository->GetObject(value->Number());
    } catch (const EdxPDFAbortException&) {
      // A length object that cannot be read is no length: the data is searched instead.
      value = nullptr;
    }
  }
  if (auto* integer = PDFCast<TdxPDFInteger>(value)) return integer->Value();
  return dxPDFUndefinedNumber;
}

RefPtr<TdxPDFBase> TdxPDFStructureParser::ReadStream(RefPtr<TdxPDFDictionary> dictionary) {
  while (HasCurrent() && FCurrent == ' ') MoveForward();
  if (!HasCurrent()) TdxPDFUtils::Abort();
  if (FCurrent == 13) {
    if (PeekByte(1) == 10) MoveForward();
  } else if (FCurrent != 10) {
    TdxPDFUtils::Abort();
  }
  // The position is on the last byte of the line end.
  int64_t lineEnd = FCurrentPosition;
  int64_t length = GetStreamLength(*dictionary);
  TSharedBytes data;
  bool read = false;
  if (length > 0) {
    int64_t start = lineEnd + 1;
    int64_t count = std::min(length, std::max<int64_t>(FDataLength - start, 0));
    SetCurrentPosition(start + count);
    if (SkipSpacesAndComments() && ReadKeyword(FEndStreamToken)) {
      data = DataRange(start, count);
      read = true;
    }
  }
  if (!read) {
    SetCurrentPosition(lineEnd);
    if (SkipSpaces(false)) {
      // White space only: stream data is never read as comments, so a font or
      // an embedded file that starts with "%!" or "%PDF" keeps its first line.
      int64_t start = FCurrentPosition;
      TBytes found;
      ReadDataUntilToken(FEndStreamToken, true, found, 1);
      // The data found is the bytes from the start on.
      data = DataRange(start,
                       std::min<int64_t>(static_cast<int64_t>(found.size()), FDataLength - start));
    }
  }
  auto stream = MakeRef<TdxPDFStream>(std::move(data), std::move(dictionary), GetEncryptionInfo());
  return stream;
}

TSharedBytes TdxPDFStructureParser::DataRange(int64_t start, int64_t count) const {
  if (count <= 0) return {};
  // A view into data that someone keeps alive (the document's copy of its file).
  if (DataOwner()) return TSharedBytes(DataOwner(), FData + start, static_cast<size_t>(count));
  return TBytes(FData + start, FData + start + count);
}

void TdxPDFStructureParser::ReadDataUntilToken(const TdxPDFTokenDescription& token,
                                               bool stopAtFirst, TBytes& data, int trim,
                                               const TdxPDFTokenDescription* secondToken) {
  data.clear();
  if (!HasCurrent()) return;
  const TBytes& sequence = token.Sequence();
  auto matcher = TdxPDFTokenDescription::BeginCompare(token);
  for (;;) {
    uint8_t value = FCurrent;
    data.push_back(value);
    bool complete = matcher->Compare(value);
    if (!MoveForward()) {
      // Stands for the white-space byte after a token.
      data.push_back(value);
      break;
    }
    if (!complete) continue;
    matcher->Reset();
    if (!IsCurrentWhiteSpace()) continue;
    if (!stopAtFirst) {
      // Another token close behind: this one was inside the data.
      int64_t ahead = std::min<int64_t>(10, FDataLength - FCurrentPosition);
      if (ContainsToken(sequence, FData + FCurrentPosition, ahead)) continue;
      if (secondToken) {
        int64_t tail = std::min<int64_t>(15, static_cast<int64_t>(data.size()));
        const uint8_t* tailStart = data.data() + data.size() - tail;
        int64_t end = FindTokenEnd(secondToken->Sequence(), tailStart, tail);
        if (end >= 0) {
          data.resize(data.size() - static_cast<size_t>(tail - end));
          return;
        }
      }
      if (!ConfirmDataEnd()) continue;
    }
    data.push_back(FCurrent);
    MoveForward();
    break;
  }
  size_t cut = sequence.size() + 1 + static_cast<size_t>(std::max(trim, 0));
  data.resize(data.size() > cut ? data.size() - cut : 0);
}

void TdxPDFStructureParser::ReadStreamData(int64_t length, const TdxPDFTokenDescription& token,
                                           TBytes& data) {
  data.clear();
  if (length <= 0 || length == dxPDFUndefinedNumber) {
    // As for streams, the data is not scanned for comments.
    if (SkipSpaces(false)) ReadDataUntilToken(token, false, data, 1);
    return;
  }
  if (!MoveForward()) TdxPDFUtils::Abort();
  int64_t count = std::min(length, FDataLength - FCurrentPosition);
  data.assign(FData + FCurrentPosition, FData + FCurrentPosition + count);
  // Past where the token would end; positions beyond the data stop at its end.
  int64_t skip = std::min(length, FDataLength) + token.SequenceLength() + 1;
  SetCurrentPosition(FCurrentPosition + skip);
  SkipSpacesAndComments();
}
