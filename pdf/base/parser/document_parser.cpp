/*
 * Turns the raw bytes of a PDF file into its version, its object table and its trailer dictionary.
 * ReadVersion comes first, because it sets FPositionOffset, which the later readings use to move
 * written offsets. ReadTrailer(offset) then reads one cross-reference section, as a table or as a
 * stream, and hands its rows to the repository. Where no section can be used, FindObjects walks
 * the whole file, registers the objects it meets and notes the cross-reference streams that
 * ReadLastTrailer and FindEncryptingTrailer go by. Damage shows as an abort exception, which some
 * methods catch to try something else and others let through.
 */
#include "pdf/base/parser/document_parser.h"

#include <algorithm>
#include <limits>
#include <string>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// Object numbers are kept as int32_t, so a larger number is refused or capped before the cast.
constexpr int64_t kMaxObjectNumber = std::numeric_limits<int32_t>::max();
// How far from its written offset a table is looked for.
constexpr int64_t kTableSearchDistance = 60;

// The same six bytes as IsWhiteSpace of the base parser, which is protected and so out of reach of
// a free function.
bool IsWhite(uint8_t value) {
  return value == 0 || value == 9 || value == 10 || value == 12 || value == 13 || value == 32;
}

bool IsDecimal(uint8_t value) {
  return value >= '0' && value <= '9';
}

// A byte that ends a name or a keyword.
bool EndsToken(uint8_t value) {
  // Unlike IsDelimiter of the base parser, this set holds "<" and ">", so "/XRef>>" ends the name
  // at the first ">".
  return IsWhite(value) || value == '/' || value == '<' || value == '>' || value == '[' ||
         value == ']' || value == '(' || value == ')' || value == '%';
}

// A generation above 2147483647 is capped there, since the plain cast would keep only its low 32
// bits.
int32_t ClampToObjectNumber(int64_t value) {
  return static_cast<int32_t>(std::min<int64_t>(value, kMaxObjectNumber));
}

// An offset written in the file, moved by a correction; a wild value stays
// out of the file instead of wrapping into it.
int64_t MovedOffset(int64_t offset, int64_t by) {
  // The sum can overflow upwards only for a positive shift and downwards only for a negative one,
  // so the sign of the shift tells which end to return. The largest int64_t moved by 10 stays the
  // largest, and ReadTrailer then clamps it to the file size.
  int64_t moved = 0;
  if (!__builtin_add_overflow(offset, by, &moved)) return moved;
  return by < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// A section's rows reserved in the table while they are read, however the reading ends.
class TReservedRows {
 public:
  explicit TReservedRows(TdxPDFCustomRepository* repository) : FRepository(repository) {}
  ~TReservedRows() {
    if (FRepository) FRepository->References().Unreserve();
  }
  TReservedRows(const TReservedRows&) = delete;
  TReservedRows& operator=(const TReservedRows&) = delete;

 private:
  // Not owned, and may be null: the parser also runs without a repository.
  TdxPDFCustomRepository* FRepository;
};

}  // namespace

TdxPDFDocumentParser::TdxPDFDocumentParser(TdxPDFCustomRepository* repository, TStream* stream)
    : TdxPDFObjectParser(repository, stream) {}

TdxPDFDocumentParser::~TdxPDFDocumentParser() = default;

// Skips to the first "%PDF-" and takes the version from the text behind it. Without a header the
// position goes to the end, so the loop aborts on its first turn.
void TdxPDFDocumentParser::ReadVersion(TdxPDFVersion& version) {
  const int64_t start = Position();
  int64_t header = FindText("%PDF-", start, StreamSize());
  if (header < 0) {
    SetPosition(StreamSize());
  } else {
    SetPosition(header);
    // Zero or negative. With the start at 0 and the header at byte 10 it is -10, so an offset
    // written as 500 stands for byte 510.
    FPositionOffset = start - header;
  }
  for (;;) {
    if (IsEOF()) TdxPDFUtils::Abort();
    std::string line = ReadString();
    if (line.rfind("%PDF-", 0) == 0) {
      static const struct {
        const char* Text;
        TdxPDFVersion Version;
      } kVersions[] = {{"1.7", v1_7}, {"1.6", v1_6}, {"1.5", v1_5}, {"1.4", v1_4},
                       {"1.3", v1_3}, {"1.2", v1_2}, {"1.1", v1_1}, {"1.0", v1_0}};
      std::string_view text = std::string_view(line).substr(5);
      // The fallback for a version the list does not hold: "%PDF-2.0" is read as 1.7.
      version = v1_7;
      for (const auto& v : kVersions)
        if (text.rfind(v.Text, 0) == 0) {
          version = v.Version;
          break;
        }
      return;
    }
    if (line.empty() || line[0] != '%') TdxPDFUtils::Abort();
  }
}

// Returns the offset as written, without FPositionOffset, because ReadTrailer applies that itself.
// The undefined number means that the file has an end mark or a keyword but no usable offset; an
// abort means that it has neither.
int64_t TdxPDFDocumentParser::ReadCrossReferencesOffset() {
  const int64_t start = Position();
  const int64_t size = StreamSize();
  // The newest section's offset follows the last "startxref", which normally
  // stands just before the last "%%EOF"; an update whose "%%EOF" was cut off still counts.
  int64_t keyword = FindLastText("startxref", start, size);
  if (keyword < 0) {
    if (FindLastText("%%EOF", start, size) < 0) TdxPDFUtils::Abort();
    return dxPDFUndefinedNumber;
  }
  // Steps over the nine letters of "startxref".
  SetPosition(keyword + 9);
  uint8_t value;
  if (!SkipSpaces(value) || !IsDecimal(value)) return dxPDFUndefinedNumber;
  int64_t result = value - '0';
  while (Position() < size && IsDecimal(FileData()[Position()])) {
    result = result * 10 + (FileData()[Position()] - '0');
    // The cap of 2^48 is tested after each digit, so the next multiplication by ten stays far
    // below the int64_t limit however many digits follow.
    if (result > (int64_t(1) << 48)) return dxPDFUndefinedNumber;
    SetPosition(Position() + 1);
  }
  // A period makes the number a real, such as "116.5", which is no offset.
  if (Position() < size && TdxPDFUtils::IsPeriod(FileData()[Position()]))
    return dxPDFUndefinedNumber;
  return result;
}

// Allows white space before the keyword and returns the keyword's own position in start. The
// position is left behind the first byte that is not white space, so ReadTable sets it anew.
bool TdxPDFDocumentParser::IsTableAt(int64_t position, int64_t& start) {
  SetPosition(position);
  uint8_t value;
  if (!SkipSpaces(value)) return false;
  // SkipSpaces has already stepped past the byte it returns, hence the minus one.
  start = Position() - 1;
  return TextAt("xref", start);
}

// Looks backwards first, then forwards, and takes the nearest match of the first direction that
// has one. The position itself is left out because IsTableAt has tested it. Returns -1 when
// neither direction has a match.
int64_t TdxPDFDocumentParser::SearchTable(int64_t position) {
  // Only a keyword of its own: "startxref" close by does not count.
  auto standsAlone = [this](int64_t at) {
    if (!TextAt("xref", at)) return false;
    if (at > 0 && !EndsToken(FileData()[at - 1])) return false;
    return at + 4 >= StreamSize() || IsWhite(FileData()[at + 4]);
  };
  for (int64_t at = position - 1; at >= std::max<int64_t>(0, position - kTableSearchDistance); --at)
    if (standsAlone(at)) return at;
  for (int64_t at = position + 1; at <= position + kTableSearchDistance && at < StreamSize(); ++at)
    if (standsAlone(at)) return at;
  return -1;
}

void TdxPDFDocumentParser::Register(int32_t number, TdxPDFReferencedObject* entry,
                                    bool canReplace) {
  // Holds a reference for the whole call, so the entry outlives Add whatever the repository does
  // with it.
  RefPtr<TdxPDFReferencedObject> hold(entry);
  if (FRepository) FRepository->Add(number, entry, canReplace);
}

bool TdxPDFDocumentParser::RegisterRow(int32_t number, const TdxPDFCrossReferenceRow& row,
                                       bool canReplace) {
  return FRepository && FRepository->AddRow(number, row, canReplace);
}

// Only a matter of speed: the room asked for is the present count plus the new rows. TReservedRows
// in the caller gives the reservation back.
void TdxPDFDocumentParser::ReserveRows(int64_t rows) {
  if (!FRepository || rows <= 0) return;
  TdxPDFBaseReferences& table = FRepository->References();
  table.Reserve(static_cast<size_t>(table.Count()) + static_cast<size_t>(rows));
}

// Reads subsections until a byte that is not a digit, normally the "t" of "trailer", and leaves
// the position on that byte for ReadTableTrailer. An abort inside becomes false; rows registered
// before it are not taken back.
bool TdxPDFDocumentParser::ReadTable(int64_t start, int64_t positionOffset) {
  TReservedRows reserved(FRepository);
  SetPosition(start + 4);
  try {
    for (;;) {
      uint8_t value;
      if (!SkipSpaces(value)) break;
      // Puts back the byte SkipSpaces consumed, as it is either the first digit of the subsection
      // header or the start of what follows the table.
      SetPosition(Position() - 1);
      if (!IsDecimal(value)) break;
      int64_t first = ReadNumber();
      int64_t count = ReadNumber();
      // A row's type after the two numbers makes them a row, not a header: the
      // subsection before counted fewer rows than it holds, and the objects of
      // the rows past its count would be lost. The table is damaged.
      int64_t after = Position();
      while (after < StreamSize() && FileData()[after] == ' ') ++after;
      if (after < StreamSize() && (FileData()[after] == 'n' || FileData()[after] == 'f') &&
          (after + 1 == StreamSize() || IsWhite(FileData()[after + 1])))
        TdxPDFUtils::Abort();
      if (first > kMaxObjectNumber) TdxPDFUtils::Abort();
      // No more rows than the bytes left hold (20 a row).
      ReserveRows(std::min(count, (StreamSize() - Position()) / 20));
      int64_t shift = 0;
      for (int64_t i = 0; i < count; ++i) {
        if (!SkipSpaces(value)) TdxPDFUtils::Abort();
        int64_t written = TdxPDFUtils::ByteToHexDigit(value);
        // Starts at 1 because SkipSpaces has delivered the first of the ten offset digits.
        for (int k = 1; k < 10; ++k) {
          if (!ReadByte(value)) TdxPDFUtils::Abort();
          written = written * 10 + TdxPDFUtils::ByteToHexDigit(value);
        }
        if (!ReadByte(value) || value != ' ') TdxPDFUtils::Abort();
        int64_t generation = 0;
        for (int k = 0; k < 5; ++k) {
          if (!ReadByte(value)) TdxPDFUtils::Abort();
          generation = generation * 10 + TdxPDFUtils::ByteToHexDigit(value);
        }
        if (!ReadByte(value) || value != ' ') TdxPDFUtils::Abort();
        uint8_t type;
        if (!ReadByte(type)) TdxPDFUtils::Abort();
        uint8_t end;
        // A row may end in two bytes, as in space and LF or CR and LF, or in a single LF. After a
        // CR or a space the second byte is read to tell these apart.
        if (ReadByte(end) && (end == '\r' || end == ' ')) {
          uint8_t second;
          if (ReadByte(second) && second != '\n' && second != '\r') {
            // A lone CR ends the line too (old Mac files).
            if (end != '\r') TdxPDFUtils::Abort();
            // The byte read as the second one belongs to the next row and is given back.
            SetPosition(Position() - 1);
          }
        }
        // A table that starts at 1 with the free head of the list renumbers it as object 0.
        if (i == 0 && first == 1 && written == 0 && generation == 65535 && type == 'f') shift = -1;
        // With a header of "1 3" and the free head as first row, shift is -1 and the three rows
        // become objects 0, 1 and 2.
        int64_t number = first + i + shift;
        if (number > kMaxObjectNumber) TdxPDFUtils::Abort();
        // Subtracting a negative correction moves the offset forward: 500 - (-10) = 510.
        int64_t offset = written - positionOffset;
        int32_t n = static_cast<int32_t>(number);
        if (type == 'n') {
          RegisterRow(n, TdxPDFCrossReferenceRow::InFile(static_cast<int32_t>(generation), offset),
                      false);
        } else if (type == 'f') {
          // Notes the free numbers for which RegisterRow returned true. ReadTableTrailer passes
          // them on, so that the hybrid file's stream may replace just these entries.
          if (RegisterRow(n,
                          TdxPDFCrossReferenceRow::Free(static_cast<int32_t>(generation), offset),
                          false))
            FSectionFreeNumbers.insert(n);
        }
      }
    }
    return true;
  } catch (const EdxPDFAbortException&) {
    return false;
  }
}

// Must follow ReadTable directly, as the search starts at the position where the table ended.
// Returns null when no "trailer" stands before the next "startxref" or its dictionary cannot be
// read.
RefPtr<TdxPDFDictionary> TdxPDFDocumentParser::ReadTableTrailer() {
  const int64_t tableEnd = Position();
  // The trailer of this table stands before the next "startxref"; a later
  // section's trailer is not this one's.
  int64_t limit = FindText("startxref", tableEnd, StreamSize());
  int64_t keyword = FindText("trailer", tableEnd, limit < 0 ? StreamSize() : limit);
  if (keyword < 0) return nullptr;
  SetPosition(keyword + 7);
  RefPtr<TdxPDFDictionary> trailer = ReadTrailer();
  if (!trailer) return nullptr;
  // A hybrid file lists its compressed objects in a cross-reference stream of its own.
  auto* hidden = PDFCast<TdxPDFInteger>(trailer->GetValue("XRefStm"));
  // The stream's rows come after the table's rows, because they fill in numbers the table has
  // marked free.
  if (hidden && hidden->Value() > 0) {
    int64_t correction = 0;
    RefPtr<TdxPDFBase> object = ReadStreamObject(hidden->Value(), correction);
    if (IsCrossReferenceStream(object.get()))
      ReadStreamRows(*static_cast<TdxPDFStream*>(object.get()), correction, &FSectionFreeNumbers);
  }
  return trailer;
}

// ReadStreamRows casts the three widths without testing them, so only a stream that passes this
// check may be given to it.
bool TdxPDFDocumentParser::IsCrossReferenceStream(TdxPDFBase* object) {
  auto* stream = PDFCast<TdxPDFStream>(object);
  if (!stream || !stream->Dictionary()) return false;
  TdxPDFDictionary* dictionary = stream->Dictionary();
  auto* type = PDFCast<TdxPDFName>(dictionary->GetValue("Type"));
  auto* widths = PDFCast<TdxPDFArray>(dictionary->GetValue("W"));
  if (!type || type->Value() != "XRef" || !widths || widths->Count() != 3) return false;
  for (const auto& width : widths->ElementList())
    if (!PDFCast<TdxPDFInteger>(width.get())) return false;
  return true;
}

// Returns the first candidate that is a cross-reference stream. Failing that, it returns the first
// object that could be read at all, or null. The correction is the distance from the written
// offset to the place that matched, and the stream's own rows are moved by the same distance.
RefPtr<TdxPDFBase> TdxPDFDocumentParser::ReadStreamObject(int64_t offset, int64_t& correction) {
  // Offsets count from the header; a file whose junk before the header was
  // counted in them has its cross-reference stream at the offset as written.
  const int64_t candidates[2] = {MovedOffset(offset, -FPositionOffset), offset};
  RefPtr<TdxPDFBase> first;
  int64_t firstCorrection = 0;
  for (int i = 0; i < 2; ++i) {
    // With the header at the very start of the file both candidates are the same place, which need
    // not be read twice.
    if (i == 1 && candidates[1] == candidates[0]) break;
    int32_t number = 0, generation = 0;
    // A failed header test costs no exception, unlike a failed ReadObject.
    if (!TryReadObjectHeader(number, generation, candidates[i])) continue;
    RefPtr<TdxPDFBase> object;
    try {
      object = ReadObject(candidates[i]);
    } catch (const EdxPDFAbortException&) {
      continue;
    }
    int64_t moved = candidates[i] - offset;
    if (IsCrossReferenceStream(object.get())) {
      correction = moved;
      return object;
    }
    if (!first) {
      first = object;
      firstCorrection = moved;
    }
  }
  correction = firstCorrection;
  return first;
}

// Splits the unpacked data into rows of three fields, whose widths come from "W". Widths of 1, 2
// and 1 make rows of 4 bytes. A free row is registered without leave to replace; the other two
// kinds get it for numbers in replaceableFree, which is null for a stream that is a section by
// itself.
void TdxPDFDocumentParser::ReadStreamRows(TdxPDFStream& stream, int64_t correction,
                                          const std::unordered_set<int32_t>* replaceableFree) {
  TdxPDFDictionary* dictionary = stream.Dictionary();
  auto* widthArray = PDFCast<TdxPDFArray>(dictionary->GetValue("W"));
  int64_t widths[3];
  int64_t rowWidth = 0;
  for (int i = 0; i < 3; ++i) {
    widths[i] = static_cast<TdxPDFInteger*>(widthArray->GetElement(i))->Value();
    // A field wider than 8 bytes holds no offset or number of this reader.
    if (widths[i] < 0 || widths[i] > 8) return;
    rowWidth += widths[i];
  }
  // Also guards the division by the row width below.
  if (rowWidth == 0) return;

  std::vector<std::pair<int64_t, int64_t>> sections;
  if (auto* index = PDFCast<TdxPDFArray>(dictionary->GetObject("Index"))) {
    if (index->Count() % 2 != 0) return;
    // Pairs of first number and count: "0 3 10 2" covers objects 0 to 2 and 10 to 11. The rows of
    // all pairs follow each other in the data without gaps.
    for (int i = 0; i + 1 < index->Count(); i += 2) {
      auto* first = PDFCast<TdxPDFInteger>(index->GetElement(i));
      auto* count = PDFCast<TdxPDFInteger>(index->GetElement(i + 1));
      // Rows after a pair that cannot be read cannot be placed either.
      if (!first || !count || first->Value() < 0 || count->Value() < 0) break;
      sections.emplace_back(first->Value(), count->Value());
    }
  } else {
    auto* size = PDFCast<TdxPDFInteger>(dictionary->GetObject("Size"));
    if (!size || size->Value() < 1) TdxPDFUtils::Abort();
    // Without an "Index" the rows run from object 0 to Size - 1.
    sections.emplace_back(0, size->Value());
  }

  const TBytes data = stream.UncompressedData();
  TReservedRows reserved(FRepository);
  // Tens of thousands of rows are common: the table grows once, by the rows the data holds.
  int64_t rows = 0;
  for (const auto& section : sections)
    rows = std::min(rows + std::min(section.second, kMaxObjectNumber), kMaxObjectNumber);
  ReserveRows(std::min<int64_t>(rows, static_cast<int64_t>(data.size()) / rowWidth));
  size_t position = 0;
  for (const auto& [first, count] : sections) {
    for (int64_t i = 0; i < count; ++i) {
      // Data shorter than the counts promise raises an exception; the rows before it are
      // registered by then.
      if (position + static_cast<size_t>(rowWidth) > data.size()) TdxPDFUtils::RaiseException();
      int64_t fields[3];
      for (int k = 0; k < 3; ++k) {
        int64_t value = 0;
        // The high byte comes first: 0x01 0x0A gives 1 * 256 + 10 = 266. The shift is done
        // unsigned because an 8-byte field can reach the sign bit. Such a value turns negative,
        // and the tests on fields[1] below refuse it.
        for (int64_t b = 0; b < widths[k]; ++b)
          value = static_cast<int64_t>((static_cast<uint64_t>(value) << 8) | data[position++]);
        fields[k] = value;
      }
      int64_t number = first + i;
      if (number > kMaxObjectNumber) return;
      int32_t n = static_cast<int32_t>(number);
      // A type field of width 0 is not stored at all, and the row then counts as type 1, an object
      // in the file.
      int64_t type = widths[0] == 0 ? 1 : fields[0];
      bool canReplace = replaceableFree && replaceableFree->count(n) != 0;
      switch (type) {
        case 0:
          RegisterRow(n, TdxPDFCrossReferenceRow::Free(ClampToObjectNumber(fields[2]), fields[1]),
                      false);
          break;
        case 1:
          if (fields[1] >= 0)
            RegisterRow(n,
                        TdxPDFCrossReferenceRow::InFile(ClampToObjectNumber(fields[2]),
                                                        MovedOffset(fields[1], correction)),
                        canReplace);
          break;
        case 2:
          // Here the fields are the number of the containing object stream and the index in it, so
          // both must fit an int32_t and no correction applies.
          if (fields[1] >= 0 && fields[1] <= kMaxObjectNumber && fields[2] >= 0 &&
              fields[2] <= kMaxObjectNumber)
            RegisterRow(n,
                        TdxPDFCrossReferenceRow::InObjectStream(static_cast<int32_t>(fields[1]),
                                                                static_cast<int32_t>(fields[2])),
                        canReplace);
          break;
        default:
          break;
      }
    }
  }
}

// Tries, in this order, a table at the offset, a cross-reference stream there and a table close
// by. A table that fails to read falls through to reading an object at the offset. A stream serves
// as its own trailer, through its dictionary.
RefPtr<TdxPDFDictionary> TdxPDFDocumentParser::ReadTrailer(int64_t offset) {
  // The noted numbers belong to one section; left over, they would let a later section's stream
  // replace entries that this section did not free.
  FSectionFreeNumbers.clear();
  const int64_t size = StreamSize();
  const int64_t tablePosition = std::clamp<int64_t>(MovedOffset(offset, -FPositionOffset), 0, size);
  int64_t start = -1;
  int64_t positionOffset = FPositionOffset;
  RefPtr<TdxPDFBase> object;
  int64_t correction = 0;
  bool table = IsTableAt(tablePosition, start);
  if (!table) {
    object = ReadStreamObject(offset, correction);
    if (!IsCrossReferenceStream(object.get())) {
      start = SearchTable(tablePosition);
      if (start >= 0) {
        // With the table expected at 1000 and found at 990 the correction grows by 10, and a row
        // written as 500 is then taken as 490.
        table = true;
        // The distance moves every later offset too.
        positionOffset = FPositionOffset + (tablePosition - start);
      }
    }
  }
  if (table && ReadTable(start, positionOffset)) {
    // Kept only once the table has been read in full, so a false match nearby does not shift the
    // offsets of the sections read later.
    FPositionOffset = positionOffset;
    return ReadTableTrailer();
  }
  if (!object) object = TdxPDFObjectParser::ReadObject(offset);
  auto* stream = PDFCast<TdxPDFStream>(object.get());
  if (!stream) return nullptr;
  RefPtr<TdxPDFDictionary> trailer(stream->Dictionary());
  // A stream of another kind still yields its dictionary, but no rows.
  if (IsCrossReferenceStream(stream)) {
    ReadStreamRows(*stream, correction, nullptr);
    if (FRepository) FRepository->TrimExcess();
  }
  return trailer;
}

RefPtr<TdxPDFDictionary> TdxPDFDocumentParser::ReadTrailer() {
  // Read in place: the dictionary ends where it closes, or at the first byte
  // that cannot continue it ("startxref" among them), so nothing is copied.
  SetData(Image(), FileData(), StreamSize());
  SetCurrentPosition(Position());
  RefPtr<TdxPDFDictionary> trailer;
  if (SkipSpacesAndComments()) trailer = ReadDictionaryBody();
  // Carries the reader's position over to the stream position. This must come before SetData,
  // which sets the reader's position back to 0.
  SetPosition(FCurrentPosition);
  SetData(TBytes());
  return trailer;
}

// Leaves the position just behind the token, or at the end of the file when there is none.
bool TdxPDFDocumentParser::FindToken(std::string_view token) {
  int64_t at = FindText(token, Position(), StreamSize());
  if (at < 0) {
    SetPosition(StreamSize());
    return false;
  }
  SetPosition(at + static_cast<int64_t>(token.size()));
  return true;
}

// Returns a copy of the bytes up to, but without, the next "startxref", or up to the end of the
// file.
TBytes TdxPDFDocumentParser::ReadTrailerData() {
  const int64_t start = Position();
  int64_t end = FindText("startxref", start, StreamSize());
  if (end < 0) end = StreamSize();
  SetPosition(end);
  return TBytes(FileData() + start, FileData() + end);
}

RefPtr<TdxPDFReference> TdxPDFDocumentParser::ReadObjectSlot(int64_t offset) {
  int32_t number = 0, generation = 0;
  // A whole header: a number that only happens to stand at a line start does not make an object.
  if (!TryReadObjectHeader(number, generation, offset)) TdxPDFUtils::Abort();
  return ReadSlotAfterHeader(offset, number, generation);
}

// Expects the position just behind the object's header, where TryReadObjectHeader leaves it. It
// finds where the object ends without parsing it, and leaves the position there so that a scan can
// go on.
RefPtr<TdxPDFReference> TdxPDFDocumentParser::ReadSlotAfterHeader(int64_t offset, int32_t number,
                                                                  int32_t generation) {
  const int64_t start = Position();
  FSlotDataStart = start;
  const TObjectIndex& index = ObjectIndex();
  int64_t end = NextIn(index.EndObjects, start);
  // A header between the start and the "endobj" means that the "endobj" closes another object.
  if (end >= 0 && !HasInnerHeader(start, end)) {
    SetPosition(end + 6);
  } else {
    // Its "endobj" is missing or belongs to a later object: a stream still ends
    // at its "endstream", anything else where the next object's header begins
    // (or at the end of a cut-off file).
    int64_t streamEnd = NextIn(index.EndStreams, start);
    int64_t inner = NextIn(index.InnerHeaders, start);
    if (streamEnd >= 0 && (inner < 0 || streamEnd < inner))
      SetPosition(streamEnd + 9);
    else
      SetPosition(inner >= 0 ? HeaderStart(inner) : StreamSize());
  }
  return MakeRef<TdxPDFReference>(number, generation, offset, false, true);
}

int64_t TdxPDFDocumentParser::HeaderStart(int64_t keyword) const {
  // keyword is the space of " obj": back over the generation, the spaces and the number.
  const uint8_t* data = FileData();
  // For "12 0 obj" at the start of the data, the keyword is at 4. The three loops go back to 3, to
  // 2 and to 0.
  int64_t at = keyword;
  while (at > 0 && IsDecimal(data[at - 1])) --at;
  while (at > 0 && IsWhite(data[at - 1])) --at;
  while (at > 0 && IsDecimal(data[at - 1])) --at;
  return at;
}

// Sorts a scanned object by raw text, without parsing it. Names are looked for only in front of
// the "stream" keyword, so the bytes of the stream's content cannot match.
void TdxPDFDocumentParser::NoteScannedObject(const TdxPDFReference& slot, int64_t dataStart,
                                             int64_t dataEnd) {
  int64_t keyword = FindText("stream", dataStart, dataEnd);
  if (keyword < 0) return;
  auto hasName = [&](std::string_view name) {
    for (int64_t at = FindText(name, dataStart, keyword); at >= 0;
         at = FindText(name, at + 1, keyword)) {
      int64_t after = at + static_cast<int64_t>(name.size());
      // The name has to end here: "/XRefStm" does not count as "/XRef", and the search goes on
      // behind it.
      if (after >= StreamSize() || EndsToken(FileData()[after])) return true;
    }
    return false;
  };
  if (hasName("/ObjStm"))
    FScannedObjectStreams.push_back({slot.Number(), slot.Generation(), slot.Offset()});
  else if (hasName("/XRef")) {
    FLastCrossReferenceStreamOffset = slot.Offset();
    FCrossReferenceStreamOffsets.push_back(slot.Offset());
  }
}

// Rebuilds the object list from the file's bytes alone. The notes of an earlier scan are cleared
// first, so calling it again does not double them. A failed attempt at one spot moves the scan on
// to the next line.
void TdxPDFDocumentParser::FindObjects() {
  ++FScanCount;
  FScannedObjectStreams.clear();
  FLastCrossReferenceStreamOffset = -1;
  FCrossReferenceStreamOffsets.clear();
  ObjectIndex();
  const int64_t size = StreamSize();
  int64_t lastTable = -1;
  int64_t position = 0;
  // The scan only moves forward: one search for the next "%%EOF" serves every table before it.
  int64_t endSearchedFrom = -1, nextEnd = -1;
  auto findEnd = [&](int64_t from) {
    // The last result holds for starts between the old start and the mark found. A search without
    // a result also holds for every later start, so it is not repeated.
    if (endSearchedFrom < 0 || from < endSearchedFrom || (nextEnd >= 0 && from > nextEnd)) {
      nextEnd = FindText("%%EOF", from, size);
      endSearchedFrom = from;
    }
    return nextEnd;
  };
  while (position < size) {
    uint8_t value = FileData()[position];
    if (IsWhite(value)) {
      ++position;
      continue;
    }
    if (value == '%') {
      position = NextLine(position);
      continue;
    }
    if (TextAt("xref", position)) {
      // The table and its trailer are not scanned, unless its "%%EOF" is
      // missing: then the lines after it are, so later objects are still found.
      lastTable = position + 4;
      int64_t end = findEnd(position + 4);
      int64_t header = NextIn(ObjectIndex().HeaderStarts, position);
      // The mark belongs to this table only if no object header stands before it. Otherwise the
      // scan goes on line by line and meets that object.
      position = end >= 0 && (header < 0 || end < header) ? end + 5 : NextLine(position);
      continue;
    }
    if (TextAt("startxref", position)) {
      SetPosition(position + 9);
      try {
        int64_t offset = ReadNumber();
        int64_t after = Position();
        while (after < size && IsWhite(FileData()[after])) ++after;
        // A zero offset, or one not followed by "%%EOF", does not mark the end of a section.
        if (offset != 0 && TextAt("%%EOF", after)) lastTable = position;
        position = Position();
      } catch (const EdxPDFAbortException&) {
        position = NextLine(position);
      }
      continue;
    }
    // Most lines of a damaged region hold no header: passed over without an abort.
    int32_t number = 0, generation = 0;
    if (!TryReadObjectHeader(number, generation, position)) {
      position = NextLine(position);
      continue;
    }
    try {
      RefPtr<TdxPDFReference> slot = ReadSlotAfterHeader(position, number, generation);
      NoteScannedObject(*slot, FSlotDataStart, Position());
      // Asks to replace, because updates are appended to a PDF file and the later body of a number
      // is the newer one.
      Register(slot->Number(), slot.get(), true);
      // At least one byte of progress in each round, so the loop comes to an end.
      position = std::max(Position(), position + 1);
    } catch (const EdxPDFAbortException&) {
      // A damaged spot: the scan goes on with the next line.
      position = NextLine(position);
    }
  }
  // Leaves the position at the last table or "startxref" met, or at 0 when there was none.
  SetPosition(std::max<int64_t>(lastTable, 0));
}

bool TdxPDFDocumentParser::TryFindObjectOffset(int32_t number, int32_t generation,
                                               int64_t& offset) {
  const TObjectIndex& index = ObjectIndex();
  // The key holds the number in the upper 32 bits and the generation in the lower ones. The casts
  // through uint32_t keep a negative generation from spreading its sign bits over the number.
  auto it = index.Headers.find((static_cast<uint64_t>(static_cast<uint32_t>(number)) << 32) |
                               static_cast<uint32_t>(generation));
  if (it == index.Headers.end()) return false;
  offset = it->second;
  return true;
}

// Relies on the offset noted by FindObjects; a negative one means that the scan met no such
// stream.
RefPtr<TdxPDFDictionary> TdxPDFDocumentParser::ReadLastCrossReferenceStreamDictionary() {
  if (FLastCrossReferenceStreamOffset < 0) return nullptr;
  try {
    RefPtr<TdxPDFBase> object = TdxPDFObjectParser::ReadObject(FLastCrossReferenceStreamOffset);
    auto* stream = PDFCast<TdxPDFStream>(object.get());
    return stream ? RefPtr<TdxPDFDictionary>(stream->Dictionary()) : nullptr;
  } catch (const EdxPDFAbortException&) {
    return nullptr;
  }
}

RefPtr<TdxPDFDictionary> TdxPDFDocumentParser::ReadLastTrailer() {
  int64_t keyword = FindLastText("trailer", 0, StreamSize());
  // Whichever stands later in the file is taken as the newer. A "trailer" before the last stream
  // is not tried, while one that cannot be read gives way to the stream.
  if (keyword >= 0 && keyword > FLastCrossReferenceStreamOffset) {
    SetPosition(keyword + 7);
    try {
      if (RefPtr<TdxPDFDictionary> trailer = ReadTrailer()) return trailer;
    } catch (const EdxPDFAbortException&) {
    }
  }
  return ReadLastCrossReferenceStreamDictionary();
}

// Walks the "trailer" keywords and the noted streams together from the end of the file to its
// start. Trailers at 100 and 900 with a stream at 500 are tried as 900, 500, 100. The streams must
// have been noted by FindObjects before.
RefPtr<TdxPDFDictionary> TdxPDFDocumentParser::FindEncryptingTrailer() {
  auto stream = FCrossReferenceStreamOffsets.rbegin();
  int64_t keyword = FindLastText("trailer", 0, StreamSize());
  for (int read = 0; read < TdxPDFBaseLimits::MaxTrailerCandidates; ++read) {
    const bool haveStream = stream != FCrossReferenceStreamOffsets.rend();
    if (keyword < 0 && !haveStream) break;
    RefPtr<TdxPDFDictionary> trailer;
    try {
      if (keyword >= 0 && (!haveStream || keyword > *stream)) {
        SetPosition(keyword + 7);
        // Moves on to the previous keyword before the reading, which may abort; otherwise the next
        // round would try the same trailer again. The step on the stream iterator below serves the
        // same end.
        keyword = FindLastText("trailer", 0, keyword);
        trailer = ReadTrailer();
      } else {
        RefPtr<TdxPDFBase> object = TdxPDFObjectParser::ReadObject(*stream++);
        if (auto* xref = PDFCast<TdxPDFStream>(object.get())) trailer.reset(xref->Dictionary());
      }
    } catch (const EdxPDFAbortException&) {
      // A candidate that failed still counts towards the limit.
      continue;
    }
    if (trailer && trailer->GetValue("Encrypt")) return trailer;
  }
  return nullptr;
}

// Returns the numbers of objects that contain the name, the one nearest the end of the file first,
// each number once.
std::vector<int32_t> TdxPDFDocumentParser::FindObjectsNaming(std::string_view name) {
  std::vector<int32_t> result;
  const std::vector<int64_t>& headers = ObjectIndex().HeaderStarts;
  int64_t lastHeader = -1;
  for (int64_t at = FindLastText(name, 0, StreamSize());
       at >= 0 && result.size() < static_cast<size_t>(TdxPDFBaseLimits::MaxCatalogCandidates);
       at = FindLastText(name, 0, at)) {
    const int64_t after = at + static_cast<int64_t>(name.size());
    if (after < StreamSize() && !EndsToken(FileData()[after])) continue;
    // The object whose header stands last before the name.
    auto header = std::upper_bound(headers.begin(), headers.end(), at);
    // The search runs backwards, so the remaining matches lie before the first header too.
    if (header == headers.begin()) break;
    const int64_t start = *(header - 1);
    if (start == lastHeader) continue;
    lastHeader = start;
    int32_t number = 0, generation = 0;
    if (TryReadObjectHeader(number, generation, start) &&
        std::find(result.begin(), result.end(), number) == result.end())
      result.push_back(number);
  }
  return result;
}
