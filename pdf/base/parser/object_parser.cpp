/*
 * Reads tokens, numbers and whole indirect objects out of an image of the file held in memory. The
 * byte and token readers share one position, while the text searches take explicit offsets and
 * leave it alone. An object is read by checking its "N G obj" header, finding where its data ends,
 * and handing that range on as a copy, as a view or to the structure parser; the position then
 * stands after the object. Ends that a short direct search can't settle come from an index of the
 * file, built on first need.
 */
#include "pdf/base/parser/object_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/utils/pdf_utils.h"
#include "platform/byte_search.h"
#include "platform/stream.h"

namespace {

bool IsObjectWhite(uint8_t value) {
  return value == 0 || value == 9 || value == 10 || value == 12 || value == 13 || value == 32;
}

bool IsObjectDecimal(uint8_t value) {
  return value >= '0' && value <= '9';
}

// An object that does not find its "endobj" this far is looked for through the object index.
constexpr int64_t kDirectSearchLimit = 1 << 20;

// The largest value ReadNumber accepts: far beyond any offset or object number.
constexpr int64_t kMaxNumber = int64_t(1) << 48;

uint64_t HeaderKey(int64_t number, int64_t generation) {
  return (static_cast<uint64_t>(number) << 32) | static_cast<uint32_t>(generation);
}

// Digits backwards from end (exclusive): their start, or end when there are none or too many.
int64_t DigitsBefore(const uint8_t* data, int64_t end, int64_t limit) {
  int64_t start = end;
  while (start > 0 && IsObjectDecimal(data[start - 1]) && end - start < limit) --start;
  // A digit still in front means a run longer than the limit, refused whole rather than cut: with
  // a limit of 10, eleven digits return end.
  if (start > 0 && IsObjectDecimal(data[start - 1])) return end;
  return start;
}

// False when ReadNumber at `at` would abort for the bytes alone (no byte left,
// a token that is no number); `at` moves past the token. The repair scan asks
// this at every line of a damaged region, where an abort's unwinding costs
// a hundred times the test.
bool NumberMayStart(const uint8_t* data, int64_t size, int64_t& at) {
  for (;;) {
    if (at >= size) return false;
    const uint8_t value = data[at++];
    if (IsObjectWhite(value)) continue;
    if (value == '%') {
      while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
      if (at < size) ++at;
      continue;
    }
    if (!TdxPDFUtils::IsHexDigit(value)) return false;
    break;
  }
  bool fraction = false;
  // Stops on the white byte without taking it, so a second call goes on from there. "12.00" passes
  // and "12.5" does not; the magnitude isn't tested, so ReadNumber can still abort for a huge
  // value.
  while (at < size && !IsObjectWhite(data[at])) {
    const uint8_t value = data[at++];
    if (fraction ? value != '0' : value != '.' && !TdxPDFUtils::IsHexDigit(value)) return false;
    fraction = fraction || value == '.';
  }
  return true;
}

// Ten digits at most reach this, from DigitsBefore, so the value can't overflow before ObjectIndex
// checks it against int32_t.
int64_t DecimalValue(const uint8_t* data, int64_t start, int64_t end) {
  int64_t value = 0;
  for (int64_t i = start; i < end; ++i) value = value * 10 + (data[i] - '0');
  return value;
}

}  // namespace

TdxPDFObjectParser::TdxPDFObjectParser(TdxPDFCustomRepository* repository, TStream* stream)
    : TdxPDFStructureParser(repository), FStream(stream) {
  if (auto* image = dynamic_cast<TFileImageStream*>(stream)) {
    FImage = image->Image();
  } else if (auto* memory = dynamic_cast<TMemoryStream*>(stream)) {
    FImage = TFileImage::FromBytes(memory->Bytes());
  } else if (stream) {
    int64_t saved = stream->GetPosition();
    FImage = TFileImage::Load(*stream);
    stream->SetPosition(saved);
  } else {
    FImage = TFileImage::FromBytes({});
  }
}

TdxPDFObjectParser::~TdxPDFObjectParser() = default;

// Offsets from a damaged file can be negative or past the end; clamping keeps FPosition within
// 0..StreamSize(), so ReadByte needs to test the upper bound alone.
void TdxPDFObjectParser::SetPosition(int64_t position) {
  FPosition = std::clamp<int64_t>(position, 0, StreamSize());
}

bool TdxPDFObjectParser::ReadByte(uint8_t& value) {
  if (FPosition >= StreamSize()) return false;
  value = FileData()[FPosition++];
  return true;
}

// Takes the line end, with "\r\n" as one, but leaves it out of the result. An empty string means a
// blank line or the end of the data alike.
std::string TdxPDFObjectParser::ReadString() {
  std::string line;
  uint8_t value;
  while (ReadByte(value)) {
    if (value == '\n') break;
    if (value == '\r') {
      if (FPosition < StreamSize() && FileData()[FPosition] == '\n') ++FPosition;
      break;
    }
    line.push_back(static_cast<char>(value));
  }
  return line;
}

// The byte that stops the skipping has been consumed and is handed over in value. A "%" comment
// counts as white space up to its line end; false means the data ran out.
bool TdxPDFObjectParser::SkipSpaces(uint8_t& value) {
  while (ReadByte(value)) {
    if (IsObjectWhite(value)) continue;
    if (value != '%') return true;
    while (ReadByte(value) && value != '\n' && value != '\r') {
    }
  }
  return false;
}

bool TdxPDFObjectParser::ReadToken(std::string_view token) {
  if (token.empty()) return true;
  size_t index = 0;
  uint8_t value;
  // SkipSpaces would swallow a token such as "%PDF-" as a comment, so one starting with "%" must
  // stand exactly at the position. A mismatch leaves the position after the byte that differed.
  if (token[0] != '%') {
    if (!SkipSpaces(value)) return false;
    if (value != static_cast<uint8_t>(token[0])) return false;
    index = 1;
  }
  for (; index < token.size(); ++index) {
    if (!ReadByte(value) || value != static_cast<uint8_t>(token[index])) return false;
  }
  return true;
}

int64_t TdxPDFObjectParser::ReadNumber() {
  uint8_t value;
  if (!SkipSpaces(value) || !TdxPDFUtils::IsHexDigit(value)) TdxPDFUtils::Abort();
  int64_t result = TdxPDFUtils::ByteToHexDigit(value);
  bool fraction = false;
  while (FPosition < StreamSize()) {
    value = FileData()[FPosition];
    if (IsObjectWhite(value)) break;
    ++FPosition;
    if (fraction) {
      if (value != '0') TdxPDFUtils::Abort();
    } else if (value == '.') {
      fraction = true;
    } else {
      result = result * 10 + TdxPDFUtils::ByteToHexDigit(value);
      // Tested after each digit, so the next multiplication starts from at most 2^48 and stays far
      // inside 64 bits.
      if (result > kMaxNumber) TdxPDFUtils::Abort();
    }
  }
  return result;
}

// Looks at the first byte after white space and comments alone, and restores the position. The
// range is tested on the offset itself because SetPosition would turn -5 into 0.
bool TdxPDFObjectParser::CanReadNumber(int64_t offset) {
  int64_t saved = FPosition;
  SetPosition(offset);
  uint8_t value;
  bool result =
      offset >= 0 && offset < StreamSize() && SkipSpaces(value) && TdxPDFUtils::IsHexDigit(value);
  FPosition = saved;
  return result;
}

// Success leaves the position right after "obj", where the data begins. Failure leaves number and
// generation untouched, though the position may have moved.
bool TdxPDFObjectParser::TryReadObjectHeader(int32_t& number, int32_t& generation, int64_t offset) {
  if (offset < 0 || offset >= StreamSize()) return false;
  int64_t at = offset;
  if (!NumberMayStart(FileData(), StreamSize(), at) ||
      !NumberMayStart(FileData(), StreamSize(), at))
    return false;
  // A number above kMaxNumber passes NumberMayStart and aborts in ReadNumber, so the catch is
  // still needed.
  try {
    SetPosition(offset);
    int64_t n = ReadNumber();
    int64_t g = ReadNumber();
    if (!ReadToken("obj")) return false;
    if (n > std::numeric_limits<int32_t>::max() || g > std::numeric_limits<int32_t>::max())
      return false;
    number = static_cast<int32_t>(n);
    generation = static_cast<int32_t>(g);
    return true;
  } catch (const EdxPDFAbortException&) {
    return false;
  }
}

// A reference 7 0 whose offset holds "7 1 obj" is refused. The header test moves the position,
// which isn't restored here.
bool TdxPDFObjectParser::IsValidReference(const TdxPDFReference& reference) {
  int32_t number = 0, generation = 0;
  return CanReadNumber(reference.Offset()) &&
         TryReadObjectHeader(number, generation, reference.Offset()) &&
         number == reference.Number() && generation == reference.Generation();
}

void TdxPDFObjectParser::FindObjectDataEnd(int64_t start, int64_t& dataEnd, int64_t& next) {
  const int64_t size = StreamSize();
  // Most objects end at the first "endobj" close behind, with no other
  // header (" obj" after a digit) before it. One pass over the "obj"s finds
  // both: a large stream's data is read once, not twice.
  const uint8_t* data = FileData();
  // FindText bounds where a match starts, and the "obj" of "endobj" starts 3 bytes in, so the 3
  // lets an "endobj" begin anywhere below the limit proper.
  const int64_t limit = std::min(size, start + kDirectSearchLimit) + 3;
  int64_t end = -1;
  bool inner = false;
  for (int64_t at = FindText("obj", start, limit); at >= 0; at = FindText("obj", at + 3, limit)) {
    if (at - 3 >= start && TextAt("end", at - 3)) {
      end = at - 3;
      break;
    }
    inner = inner ||
            (at - 1 >= start && at >= 2 && data[at - 1] == ' ' && IsObjectDecimal(data[at - 2]));
  }
  if (end >= 0 && !inner) {
    dataEnd = end;
    next = end + 6;
    return;
  }
  // Another object's header inside the data (an embedded file, a nested
  // document) means the next "endobj" is that object's: the one after it ends
  // this object.
  const TObjectIndex& index = ObjectIndex();
  // With data from 100, an inner header at 150 and "endobj" at 200 and 300, the first "endobj" is
  // passed over, the search resumes at 206 and the data ends at 300.
  int64_t position = start;
  for (;;) {
    end = NextIn(index.EndObjects, position);
    if (end < 0) break;
    if (!HasInnerHeader(position, end)) {
      dataEnd = end;
      next = end + 6;
      return;
    }
    position = end + 6;
  }
  // No "endobj" ends the object: its data stops where the next object's header
  // begins, so that a file without "endobj" is not read to its end for every object.
  int64_t header = NextIn(index.HeaderStarts, start);
  dataEnd = header >= 0 ? header : size;
  // There is no "endobj" to step over: the position is to land on the next header itself, so that
  // object can be read in turn.
  next = dataEnd;
}

void TdxPDFObjectParser::ReadObjectData(int32_t& number, int32_t& generation, TBytes& data,
                                        int64_t offset) {
  data.clear();
  if (!TryReadObjectHeader(number, generation, offset)) TdxPDFUtils::Abort();
  int64_t start = FPosition;
  int64_t dataEnd = start, next = start;
  FindObjectDataEnd(start, dataEnd, next);
  data.assign(FileData() + start, FileData() + dataEnd);
  SetPosition(next);
}

TSharedBytes TdxPDFObjectParser::ReadObjectView(int32_t& number, int32_t& generation,
                                                int64_t offset) {
  if (!TryReadObjectHeader(number, generation, offset)) TdxPDFUtils::Abort();
  int64_t start = FPosition;
  int64_t dataEnd = start, next = start;
  FindObjectDataEnd(start, dataEnd, next);
  SetPosition(next);
  // Nothing is copied: the view points into FImage and is given it along with the range.
  return TSharedBytes(FImage, FileData() + start, static_cast<size_t>(dataEnd - start));
}

RefPtr<TdxPDFIndirectObject> TdxPDFObjectParser::ReadIndirectObject(int64_t offset) {
  int32_t number = 0, generation = 0;
  TBytes data;
  ReadObjectData(number, generation, data, offset);
  return MakeRef<TdxPDFIndirectObject>(number, std::move(data), generation);
}

RefPtr<TdxPDFBase> TdxPDFObjectParser::ReadObject(int64_t offset) {
  int32_t number = 0, generation = 0;
  TSharedBytes data = ReadObjectView(number, generation, offset);
  // Resolving a /Length reference reads other objects through this parser.
  int64_t after = FPosition;
  RefPtr<TdxPDFBase> object = TdxPDFStructureParser::ReadObject(data);
  SetPosition(after);
  if (!object) TdxPDFUtils::Abort();
  object->SetNumber(number);
  object->SetGeneration(generation);
  return object;
}

int64_t TdxPDFObjectParser::FindText(std::string_view text, int64_t from, int64_t to) const {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, StreamSize());
  if (text.empty() || from >= to) return -1;
  // The bound to limits the start of a match, not its end: for "obj" and a bound of 10 the search
  // covers bytes up to 11, so a match at 9 is found.
  int64_t limit = std::min<int64_t>(to + static_cast<int64_t>(text.size()) - 1, StreamSize());
  const uint8_t* found = FindBytes(FileData() + from, static_cast<size_t>(limit - from), text);
  return found ? found - FileData() : -1;
}

int64_t TdxPDFObjectParser::FindLastText(std::string_view text, int64_t from, int64_t to) const {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, StreamSize() - static_cast<int64_t>(text.size()) + 1);
  if (text.empty()) return -1;
  const uint8_t first = static_cast<uint8_t>(text[0]);
  for (int64_t end = to; end > from;) {
    const void* found = memrchr(FileData() + from, first, static_cast<size_t>(end - from));
    if (!found) return -1;
    int64_t at = static_cast<const uint8_t*>(found) - FileData();
    if (TextAt(text, at)) return at;
    end = at;
  }
  return -1;
}

bool TdxPDFObjectParser::TextAt(std::string_view text, int64_t position) const {
  return position >= 0 && position + static_cast<int64_t>(text.size()) <= StreamSize() &&
         std::memcmp(FileData() + position, text.data(), text.size()) == 0;
}

int64_t TdxPDFObjectParser::NextLine(int64_t position) const {
  const int64_t size = StreamSize();
  for (int64_t i = std::max<int64_t>(position, 0); i < size; ++i) {
    uint8_t value = FileData()[i];
    if (value == '\n') return i + 1;
    if (value == '\r') return i + 1 < size && FileData()[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return size;
}

const TdxPDFObjectParser::TObjectIndex& TdxPDFObjectParser::ObjectIndex() {
  if (FObjectIndex) return *FObjectIndex;
  // Searching forward appends to each position list in ascending order, which the binary search in
  // NextIn relies on.
  auto index = std::make_unique<TObjectIndex>();
  const uint8_t* data = FileData();
  const int64_t size = StreamSize();
  for (int64_t at = FindText("obj", 0, size); at >= 0; at = FindText("obj", at + 3, size)) {
    if (at >= 3 && std::memcmp(data + at - 3, "end", 3) == 0) {
      index->EndObjects.push_back(at - 3);
      continue;
    }
    if (at < 2 || data[at - 1] != ' ' || !IsObjectDecimal(data[at - 2])) continue;
    // This looser list needs just a digit and a space before "obj", anywhere in a line. In "12 0
    // obj" with its "1" at 100, it gets 104, the space before "obj", while HeaderStarts gets 100.
    index->InnerHeaders.push_back(at - 1);
    // "N G obj" right after a line end.
    int64_t generationStart = DigitsBefore(data, at - 1, 10);
    if (generationStart == at - 1 || generationStart < 2 || data[generationStart - 1] != ' ')
      continue;
    int64_t numberEnd = generationStart - 1;
    int64_t numberStart = DigitsBefore(data, numberEnd, 10);
    if (numberStart == numberEnd || numberStart < 1) continue;
    uint8_t before = data[numberStart - 1];
    if (before != '\n' && before != '\r') continue;
    int64_t number = DecimalValue(data, numberStart, numberEnd);
    int64_t generation = DecimalValue(data, generationStart, at - 1);
    if (number > std::numeric_limits<int32_t>::max() ||
        generation > std::numeric_limits<int32_t>::max())
      continue;
    index->HeaderStarts.push_back(numberStart);
    // Later headers of a number are newer revisions.
    index->Headers[HeaderKey(number, generation)] = numberStart;
  }
  for (int64_t at = FindText("endstream", 0, size); at >= 0;
       at = FindText("endstream", at + 9, size))
    index->EndStreams.push_back(at);
  FObjectIndex = std::move(index);
  return *FObjectIndex;
}

// The first entry at or after the position: of 10, 20 and 30, position 20 gives 20 and 31 gives
// -1. The list must be ascending.
int64_t TdxPDFObjectParser::NextIn(const std::vector<int64_t>& positions, int64_t position) {
  auto it = std::lower_bound(positions.begin(), positions.end(), position);
  return it == positions.end() ? -1 : *it;
}

// A header is placed by the space before its "obj", and one at the end bound itself lies outside
// the range.
bool TdxPDFObjectParser::HasInnerHeader(int64_t from, int64_t to) {
  int64_t at = NextIn(ObjectIndex().InnerHeaders, from);
  return at >= 0 && at < to;
}
