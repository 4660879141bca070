/*
 * Turns PostScript text into objects that the interpreter can push or run. ReadNextObject picks a
 * reader by the current character and passes the result to ToExecutable, which replaces words with
 * operators; procedures call back into ReadNextObject for their contents. A null object means that
 * nothing more can be read at this level, so the readers either consume what ended it or leave the
 * position where it was, and callers tell the cases apart by the position. ReadString bypasses all
 * this and copies raw bytes from the same position.
 */
#include "pdf/postscript/postscript_file_parser.h"

#include <cmath>
#include <limits>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/postscript/postscript_limits.h"
#include "pdf/postscript/postscript_objects.h"
#include "pdf/postscript/postscript_operator.h"
#include "pdf/postscript/postscript_operator_factory.h"

namespace {

bool IsPostScriptDelimiter(uint8_t c) {
  return c == '%' || c == '/' || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' ||
         c == '}';
}

// 99 lies above the bases that ReadRadixNumber accepts, so a character that is no digit ends the
// number just as a digit too large for the base does.
int DigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

}  // namespace

TdxPDFPostScriptObjectList TdxPDFPostScriptFileParser::Read(TBytes data, int64_t position) {
  return Read(std::make_shared<const TBytes>(std::move(data)), position);
}

TdxPDFPostScriptObjectList TdxPDFPostScriptFileParser::Read(std::shared_ptr<const TBytes> data,
                                                            int64_t position) {
  InitializeData(std::move(data), position);
  TdxPDFPostScriptObjectList objects;
  while (RefPtr<TdxPDFBase> object = ReadNextObject()) objects.push_back(std::move(object));
  return objects;
}

bool TdxPDFPostScriptFileParser::IsRegularCharacter() const {
  return HasCurrent() && !IsWhiteSpace(FCurrent) && !IsPostScriptDelimiter(FCurrent);
}

RefPtr<TdxPDFBase> TdxPDFPostScriptFileParser::ReadNextObject() {
  if (!SkipSpacesAndComments()) return nullptr;
  RefPtr<TdxPDFBase> object;
  switch (FCurrent) {
    case '{':
    case '}':
      object = ReadOtherObject(false);
      break;
    case 't':
    case 'f':
    case 'n':
      // Words such as "truncate" must not read as the keyword true and a rest.
      object = ReadName();
      // The three literals return here, before ToExecutable could take them for operators. Other
      // words starting with these letters go on to it.
      if (auto* word = dynamic_cast<TdxPDFPostScriptOperatorName*>(object.get())) {
        if (word->Value() == "true") return MakeRef<TdxPDFBoolean>(true);
        if (word->Value() == "false") return MakeRef<TdxPDFBoolean>(false);
        if (word->Value() == "null") return MakeRef<TdxPDFNull>();
      }
      break;
    default:
      object = DoReadObject(false);
  }
  return ToExecutable(std::move(object));
}

// Words are bound to operators while reading. A word without a registered operator is kept by name
// in a dictionary-element operator, so it is no error at this point.
RefPtr<TdxPDFBase> TdxPDFPostScriptFileParser::ToExecutable(RefPtr<TdxPDFBase> object) {
  if (!object) return nullptr;
  // Tested by tag and first, since a comment is held as a string object.
  if (object->ObjectType() == otComment)
    return MakeRef<TdxPDFPostScriptComment>(static_cast<TdxPDFString*>(object.get())->Value());
  if (auto* word = dynamic_cast<TdxPDFPostScriptOperatorName*>(object.get())) {
    if (RefPtr<TdxPDFPostScriptOperator> op =
            TdxPDFPostScriptOperatorFactory::Instance().CreateOperator(word->Value()))
      return op;
    return MakeRef<TdxPDFPostScriptGetDictionaryElementOperator>(word->Value());
  }
  return object;
}

RefPtr<TdxPDFBase> TdxPDFPostScriptFileParser::ReadName() {
  std::string text;
  while (IsRegularCharacter()) {
    uint8_t c = FCurrent;
    text += static_cast<char>(c);
    MoveForward();
    // A ">" belongs to the word but also ends it: "a>b" gives "a>" and leaves "b" for the next
    // call.
    if (c == '>') break;
  }
  if (text.empty()) return nullptr;
  return MakeRef<TdxPDFPostScriptOperatorName>(std::move(text));
}

RefPtr<TdxPDFBase> TdxPDFPostScriptFileParser::ReadOtherObject(bool) {
  if (FCurrent == '{') return ReadProcedure();
  if (FCurrent == '}') {
    // The brace is consumed before null is returned. ReadProcedure thus ends just behind it, and a
    // caller that meets a stray one sees the position move on.
    MoveForward();
    return nullptr;
  }
  return ReadName();
}

// Reads nested procedures by recursion, which the level limit keeps from exhausting the call
// stack. The end of the data closes an open procedure just as "}" does.
RefPtr<TdxPDFBase> TdxPDFPostScriptFileParser::ReadProcedure() {
  if (FProcedureLevel >= TdxPDFPostScriptLimits::PostScriptMaxNestingLevel) TdxPDFUtils::Abort();
  ++FProcedureLevel;
  MoveForward();
  auto procedure = MakeRef<TdxPDFArray>();
  try {
    while (RefPtr<TdxPDFBase> object = ReadNextObject()) procedure->Add(std::move(object));
  } catch (...) {
    // The level is a member and outlives the call, so it must be restored on an exception too.
    --FProcedureLevel;
    throw;
  }
  --FProcedureLevel;
  return procedure;
}

RefPtr<TdxPDFBase> TdxPDFPostScriptFileParser::ReadLiteralString() {
  RefPtr<TdxPDFBase> text = TdxPDFBaseParser::ReadLiteralString();
  auto* value = dynamic_cast<TdxPDFString*>(text.get());
  return MakeRef<TdxPDFPostScriptString>(value ? value->Value() : std::string());
}

// Collects the digits twice, as an exact integer and as a double, and decides at the end which to
// return. Without any digit it goes back to the start and returns null.
RefPtr<TdxPDFBase> TdxPDFPostScriptFileParser::ReadNumericObject() {
  int64_t start = FCurrentPosition;
  bool negative = false;
  bool signed_ = false;
  if (FCurrent == '+' || FCurrent == '-') {
    negative = FCurrent == '-';
    signed_ = true;
    // "-|" is the Type 1 token, not a number.
    if (!MoveForward()) {
      SetCurrentPosition(start);
      return nullptr;
    }
  }
  double mantissa = 0;
  int64_t integer = 0;
  bool integerOverflow = false;
  int digits = 0;
  while (HasCurrent() && IsDigit(FCurrent)) {
    int digit = FCurrent - '0';
    // Tests before multiplying, so the integer never overflows. At 922337203685477580 a further 7
    // still fits, while an 8 sets the flag and the number is returned as a double.
    if (integer > (std::numeric_limits<int64_t>::max() - digit) / 10)
      integerOverflow = true;
    else
      integer = integer * 10 + digit;
    mantissa = mantissa * 10 + digit;
    ++digits;
    MoveForward();
  }
  bool isReal = integerOverflow;
  // "8#17" comes here with integer 8 and yields 15. A signed or overflowed number cannot be a
  // base.
  if (HasCurrent() && FCurrent == '#' && digits > 0 && !signed_ && !integerOverflow) {
    MoveForward();
    return ReadRadixNumber(integer);
  }
  if (HasCurrent() && FCurrent == '.') {
    isReal = true;
    MoveForward();
    double scale = 0.1;
    while (HasCurrent() && IsDigit(FCurrent)) {
      mantissa += (FCurrent - '0') * scale;
      scale /= 10;
      ++digits;
      MoveForward();
    }
  }
  if (digits == 0) {
    SetCurrentPosition(start);
    return nullptr;
  }
  if (HasCurrent() && (FCurrent == 'e' || FCurrent == 'E')) {
    int64_t before = FCurrentPosition;
    MoveForward();
    bool expNegative = false;
    if (HasCurrent() && (FCurrent == '+' || FCurrent == '-')) {
      expNegative = FCurrent == '-';
      MoveForward();
    }
    int exponent = 0;
    bool any = false;
    while (HasCurrent() && IsDigit(FCurrent)) {
      // Stops growing once it reaches 10000, so a long run of digits cannot overflow the int; such
      // exponents are out of the range of a double anyway.
      if (exponent < 10000) exponent = exponent * 10 + (FCurrent - '0');
      any = true;
      MoveForward();
    }
    if (any) {
      isReal = true;
      mantissa *= std::pow(10.0, expNegative ? -exponent : exponent);
      // Covers infinity (1e400) and also the NaN that 0e400 gives as zero times infinity.
      if (!std::isfinite(mantissa)) mantissa = 0;
    } else {
      // No digits followed, so the "e" is not an exponent: "12e" gives the integer 12 and leaves
      // "e" to be read as the next object.
      SetCurrentPosition(before);
    }
  }
  if (isReal) return MakeRef<TdxPDFDouble>(negative ? -mantissa : mantissa);
  return MakeRef<TdxPDFInteger>(negative ? -integer : integer);
}

RefPtr<TdxPDFBase> TdxPDFPostScriptFileParser::ReadRadixNumber(int64_t base) {
  if (base != 2 && base != 8 && base != 16) return MakeRef<TdxPDFInteger>(0);
  uint64_t value = 0;
  while (HasCurrent() && DigitValue(FCurrent) < base) {
    // Wraps like the 32-bit integers of the language rather than failing.
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(FCurrent));
    MoveForward();
  }
  // Overflow of the 64-bit value does no harm to the low 32 bits kept here: 16#100000001 gives 1,
  // and 16#FFFFFFFF gives 4294967295, not -1.
  return MakeRef<TdxPDFInteger>(static_cast<int64_t>(value & 0xFFFFFFFFu));
}

std::string TdxPDFPostScriptFileParser::ReadString(int64_t count) {
  // The single white-space byte that separates RD from the binary data.
  if (HasCurrent()) MoveForward();
  // Measured after the separator is skipped, which happens even for a count of 0.
  int64_t available = FDataLength - FCurrentPosition;
  if (available < 0) available = 0;
  int64_t taken = count < available ? count : available;
  if (taken <= 0) return {};
  std::string bytes(reinterpret_cast<const char*>(FData) + FCurrentPosition,
                    static_cast<size_t>(taken));
  SetCurrentPosition(FCurrentPosition + taken);
  return bytes;
}
