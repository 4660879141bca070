/*
 * Turns the tokens of a CMap program into records of a character mapping. Read is the main loop:
 * it remembers the latest integer, and when a block keyword follows, passes that integer as the
 * entry count to ReadCharMappings or ReadRangeMappings. These go on from the same parse position
 * and add to the same mapping, so whatever they consume is gone for the main loop. An abort at any
 * depth leaves Read without a result, which TryRead reports as null.
 */
#include "pdf/document/resources/cmap_stream_parser.h"

#include <algorithm>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"

namespace {

// Odd lengths: the first byte alone is one code unit, the following pairs are code units.
std::u16string DecodeDestinationText(const std::string& bytes) {
  // ReadRangeMappings takes the last unit of the result, so it must not be empty. Both mapping
  // readers test a plain destination for emptiness first; an empty string inside a range's array
  // does get here and rejects the CMap.
  if (bytes.empty()) TdxPDFUtils::Abort();
  std::u16string text;
  size_t i = 0;
  if (bytes.size() % 2 == 1) text.push_back(static_cast<uint8_t>(bytes[i++]));
  // High byte first: 00 41 becomes U+0041. The casts to uint8_t keep bytes from 0x80 up from being
  // sign-extended into the other half.
  for (; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 |
                                         static_cast<uint8_t>(bytes[i + 1])));
  return text;
}

uint64_t CodeValue(const TdxPDFCMapCode& code) {
  uint64_t value = 0;
  // Big-endian, so 01 02 gives 258. Leading zero bytes leave no trace in the number, which is why
  // the range reader carries the code length separately.
  for (uint8_t b : code) value = value << 8 | b;
  return value;
}

std::u16string DecimalText(int64_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

TdxPDFCMapStreamParser::TdxPDFCMapStreamParser(TdxPDFCustomRepository* repository)
    : TdxPDFStructureParser(repository) {}

std::unique_ptr<TdxPDFCharacterMapping> TdxPDFCMapStreamParser::TryRead(
    TdxPDFCustomRepository* repository, const TBytes& data) {
  std::unique_ptr<TdxPDFCharacterMapping> result;
  TdxPDFUtils::RunOptional([&] {
    // If Read aborts, the assignment to result never happens and the null pointer is returned.
    RefPtr<TdxPDFCMapStreamParser> parser(new TdxPDFCMapStreamParser(repository));
    result = parser->Read(data);
  });
  return result;
}

bool TdxPDFCMapStreamParser::IsFull(const TdxPDFCharacterMapping& mapping) const {
  return static_cast<int64_t>(mapping.RecordCount()) >= TdxPDFDocumentLimits::MaxCMapRecords;
}

std::unique_ptr<TdxPDFCharacterMapping> TdxPDFCMapStreamParser::Read(const TBytes& data) {
  SetData(data);
  // Records go into the tree as they are read: a whole code space is 65,536 of them.
  auto mapping = std::make_unique<TdxPDFCharacterMapping>();
  int64_t count = 0;
  int wmode = 0;
  bool afterWModeName = false;
  while (!IsFull(*mapping) && SkipSpacesAndComments()) {
    int64_t start = CurrentPosition();
    RefPtr<TdxPDFBase> object = DoReadObject(false);
    if (!object) {
      // A failed read that consumed nothing would meet the same byte again forever, so one byte is
      // passed.
      if (CurrentPosition() == start) MoveForward();
      afterWModeName = false;
      continue;
    }
    TdxPDFBaseType kind = object->ObjectType();
    if (kind == otInteger) {
      // In "2 beginbfchar" the 2 is kept here until the keyword arrives as the next token.
      count = static_cast<TdxPDFInteger*>(object.get())->Value();
      if (afterWModeName) wmode = count == 1 ? 1 : 0;
    } else if (kind == otString) {
      const std::string& keyword = static_cast<TdxPDFString*>(object.get())->Value();
      if (keyword == "endcmap") break;
      if (keyword == "beginbfchar" || keyword == "begincidchar")
        ReadCharMappings(count, *mapping);
      else if (keyword == "beginbfrange" || keyword == "begincidrange")
        ReadRangeMappings(count, *mapping);
    }
    // Set last, because the integer branch above needs to know what the previous token was. The
    // flag thus holds for just the one token after /WMode.
    afterWModeName = kind == otName && static_cast<TdxPDFName*>(object.get())->Value() == "WMode";
  }
  mapping->Data = data;
  mapping->WMode = wmode;
  return mapping;
}

RefPtr<TdxPDFBase> TdxPDFCMapStreamParser::ReadOtherObject(bool isPanose) {
  if (HasCurrent() && FCurrent == '<') return TdxPDFStructureParser::ReadOtherObject(isPanose);
  return ReadName();
}

RefPtr<TdxPDFBase> TdxPDFCMapStreamParser::ReadHexadecimalString(bool) {
  // Leaves the opening bracket; data that ends before the closing one aborts.
  if (!MoveForward()) TdxPDFUtils::Abort();
  std::string bytes;
  int high = -1;
  for (;;) {
    if (!SkipSpacesAndComments()) TdxPDFUtils::Abort();
    if (FCurrent == '>') break;
    // The position stays on the offending character, so the caller's next read starts there.
    if (!IsCurrentHexDigit()) return nullptr;
    int digit = CurrentDigitValue();
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high * 16 + digit);
      high = -1;
    }
    MoveForward();
  }
  // A missing last digit counts as 0: <414> gives the bytes 41 40.
  if (high >= 0) bytes += static_cast<char>(high * 16);
  MoveForward();
  return MakeRef<TdxPDFString>(std::move(bytes));
}

TdxPDFCMapCode TdxPDFCMapStreamParser::ReadCode(bool& refused) {
  refused = false;
  if (!SkipSpacesAndComments()) TdxPDFUtils::Abort();
  if (FCurrent != '<') {
    // Passing the byte guarantees progress for callers that loop over entries.
    MoveForward();
    return {};
  }
  uint64_t value = 0;
  int digits = 0;
  for (;;) {
    if (!MoveForward()) TdxPDFUtils::Abort();
    if (IsCurrentWhiteSpace()) continue;
    if (FCurrent == '>') break;
    // Only the low 32 bits are kept, so any number of digits can be read without overflow; codes
    // that are too long are turned down by their length below.
    value = (value << 4 | static_cast<uint64_t>(CurrentDigitValue())) & 0xFFFFFFFFu;
    ++digits;
  }
  MoveForward();
  // Two digits make a byte, rounded up, and leading zeros count: <41> has length 1 and <0041>
  // length 2, though both have the value 0x41.
  size_t length = static_cast<size_t>((digits + 1) / 2);
  static_assert(TdxPDFDocumentLimits::MaxCMapCodeLength <= TdxPDFCMapCode::Capacity);
  // Tested only after the closing bracket has been passed, so that the destination is the next
  // thing to read.
  if (length > static_cast<size_t>(TdxPDFDocumentLimits::MaxCMapCodeLength)) {
    refused = true;
    return {};
  }
  return TdxPDFCMapCode(value, length);
}

void TdxPDFCMapStreamParser::ReadCharMappings(int64_t count, TdxPDFCharacterMapping& mapping) {
  for (int64_t i = 0; i < count && !IsFull(mapping); ++i) {
    if (!SkipSpacesAndComments()) return;
    bool refused = false;
    TdxPDFCMapCode code = ReadCode(refused);
    RefPtr<TdxPDFBase> destination = DoReadObject(false);
    // The destination has been read by now even if the code is unusable, which keeps the following
    // pairs aligned.
    if (!destination || code.empty()) continue;
    TdxPDFCMapRecord record;
    record.Code = code;
    if (destination->ObjectType() == otInteger) {
      // A CID is stored as its decimal digits, 17 as the text "17", and the value type tells it
      // from real text.
      record.Value = DecimalText(static_cast<TdxPDFInteger*>(destination.get())->Value());
      record.ValueType = TdxPDFCMapValueType::AsInteger;
    } else if (destination->ObjectType() == otString) {
      const std::string& bytes = static_cast<TdxPDFString*>(destination.get())->Value();
      // An empty destination still adds a record, with no text; in a range it adds none.
      if (!bytes.empty()) record.Value = DecodeDestinationText(bytes);
    } else {
      continue;
    }
    mapping.AddRecord(record);
  }
}

void TdxPDFCMapStreamParser::ReadRangeMappings(int64_t count, TdxPDFCharacterMapping& mapping) {
  for (int64_t i = 0; i < count && !IsFull(mapping); ++i) {
    if (!SkipSpacesAndComments()) return;
    bool startRefused = false;
    bool endRefused = false;
    TdxPDFCMapCode start = ReadCode(startRefused);
    TdxPDFCMapCode end = ReadCode(endRefused);
    RefPtr<TdxPDFBase> destination = DoReadObject(false);
    // Checked after all three parts are read, so a skipped range leaves the position at the next
    // one.
    if (!destination || start.empty() || end.empty() || startRefused || endRefused) continue;
    // The longer code sets the length of all codes in the range: <00> to <01FF> gives 512 two-byte
    // codes before the caps.
    size_t length = std::max(start.size(), end.size());
    uint64_t first = CodeValue(start);
    uint64_t last = CodeValue(end);
    // A range that runs backwards is empty; a vast one is cut.
    if (first > last) continue;
    uint64_t span = std::min<uint64_t>(last - first + 1, TdxPDFDocumentLimits::MaxCMapRangeRecords);
    // The loop condition has just found the mapping not full, so the difference is at least 1.
    span = std::min<uint64_t>(span, TdxPDFDocumentLimits::MaxCMapRecords - mapping.RecordCount());
    TdxPDFBaseType kind = destination->ObjectType();
    TdxPDFCMapCode from(first, length);
    if (kind == otArray) {
      auto* array = static_cast<TdxPDFArray*>(destination.get());
      // Compared with the capped span: surplus elements are ignored, while too few reject the
      // whole CMap, not just this range.
      if (static_cast<uint64_t>(array->Count()) < span) TdxPDFUtils::Abort();
      TdxPDFCMapRecord record;
      for (uint64_t k = 0; k < span; ++k) {
        auto* text = PDFCast<TdxPDFString>(array->GetElement(static_cast<int>(k)));
        if (!text || text->ObjectType() != otString) TdxPDFUtils::Abort();
        record.Code = TdxPDFCMapCode(first + k, length);
        record.Value = DecodeDestinationText(text->Value());
        mapping.AddRecord(record);
      }
    } else if (kind == otInteger) {
      int64_t cid = static_cast<TdxPDFInteger*>(destination.get())->Value();
      if (!TdxPDFUtils::IsIntegerValid(cid)) continue;
      // The CID cut to 16 bits, counting up.
      mapping.AddRange(from, span, {}, static_cast<char16_t>(cid));
    } else if (kind == otString) {
      // The last code unit counts up; the units before it (a surrogate's
      // high half, the f of a ligature) stay.
      const std::string& bytes = static_cast<TdxPDFString*>(destination.get())->Value();
      // "<>" is what writers give codes without text: no entries, the rest stays.
      if (bytes.empty()) continue;
      // With <00660069> the prefix is "f" and the counting unit "i", so three codes map to "fi",
      // "fj" and "fk".
      std::u16string text = DecodeDestinationText(bytes);
      mapping.AddRange(from, span, std::u16string_view(text).substr(0, text.size() - 1),
                       text.back());
    }
  }
}
