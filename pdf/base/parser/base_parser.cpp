/*
 * Parses PDF syntax from a byte buffer into objects by recursive descent. The SetData overloads
 * install a buffer and clear the state of the previous parse; the readers then share one cursor,
 * made of a position and the byte under it. DoReadObject picks a reader by the first byte, and
 * arrays and dictionaries call back into it for their contents, under a bounded nesting level. Bad
 * input has two outcomes: a null or false result lets the caller recover and go on, while
 * TdxPDFUtils::Abort gives up the parse.
 */
#include "pdf/base/parser/base_parser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_utils.h"

TdxPDFBaseParser::TNestingScope::TNestingScope(TdxPDFBaseParser& parser) : FParser(parser) {
  // Deeply nested containers are only ever hostile; the recursion must stay bounded.
  if (FParser.FNestingLevel >= FParser.FNestingLimit) TdxPDFUtils::Abort();
  // Counted only after the check, so a refused container leaves the level as it was.
  ++FParser.FNestingLevel;
}

TdxPDFBaseParser::TdxPDFBaseParser() : FNestingLimit(TdxPDFBaseLimits::MaxObjectNesting) {}

TdxPDFBaseParser::TdxPDFBaseParser(TBytes data, int64_t position)
    : FNestingLimit(TdxPDFBaseLimits::MaxObjectNesting) {
  InitializeData(std::move(data), position);
}

TdxPDFBaseParser::~TdxPDFBaseParser() = default;

void TdxPDFBaseParser::SetData(TBytes data) {
  SetData(std::make_shared<const TBytes>(std::move(data)));
}

void TdxPDFBaseParser::SetData(std::shared_ptr<const TBytes> data) {
  // Pointer and length are taken before the move below empties the shared pointer.
  const uint8_t* bytes = data ? data->data() : nullptr;
  int64_t length = data ? static_cast<int64_t>(data->size()) : 0;
  SetData(std::shared_ptr<const void>(std::move(data)), bytes, length);
}

// The other overloads end here. The owner is held only to keep the bytes alive; null data counts
// as length 0 whatever length is passed.
void TdxPDFBaseParser::SetData(std::shared_ptr<const void> owner, const uint8_t* data,
                               int64_t length) {
  FDataOwner = std::move(owner);
  FData = data;
  FDataLength = data ? length : 0;
  FNestingLevel = 0;
  // These are positions in the previous buffer and would make ReadArray reject good arrays in the
  // new one.
  FIncompleteArrays.clear();
  FCurrent = 0;
  FCurrentPosition = 0;
  FStoredCurrentPosition = 0;
  SetCurrentPosition(0);
}

void TdxPDFBaseParser::InitializeData(TBytes data, int64_t position) {
  SetData(std::move(data));
  SetCurrentPosition(position);
}

void TdxPDFBaseParser::InitializeData(std::shared_ptr<const TBytes> data, int64_t position) {
  SetData(std::move(data));
  SetCurrentPosition(position);
}

void TdxPDFBaseParser::SetCurrentPosition(int64_t position) {
  // Positions outside the data are kept at its ends, so no read can leave it.
  if (position < 0) position = 0;
  if (position > FDataLength) position = FDataLength;
  FCurrentPosition = position;
  // At the end of the data FCurrent keeps its old byte, so readers must ask HasCurrent before they
  // trust it.
  if (position < FDataLength) FCurrent = FData[position];
}

// False means that no byte is left to read, not that the position stayed. With 3 bytes and the
// position at 2, the call moves to 3 and returns false, and FCurrent still holds the byte at 2.
bool TdxPDFBaseParser::MoveForward() {
  if (FCurrentPosition >= FDataLength) {
    FCurrentPosition = FDataLength;
    return false;
  }
  ++FCurrentPosition;
  if (FCurrentPosition < FDataLength) {
    FCurrent = FData[FCurrentPosition];
    return true;
  }
  return false;
}

bool TdxPDFBaseParser::MoveBackward() {
  if (FCurrentPosition <= 0) return false;
  --FCurrentPosition;
  if (FCurrentPosition < FDataLength) FCurrent = FData[FCurrentPosition];
  return true;
}

// Returns true with the position on a byte that is neither space nor skipped comment, and false at
// the end of the data.
bool TdxPDFBaseParser::SkipSpaces(bool skipComments) {
  for (;;) {
    if (!HasCurrent()) return false;
    if (IsWhiteSpace(FCurrent)) {
      if (!MoveForward()) return false;
    } else if (skipComments && FCurrent == '%') {
      // Stops on the line end itself, which the next round of the outer loop passes as white
      // space.
      while (FCurrent != 10 && FCurrent != 13)
        if (!MoveForward()) return false;
    } else {
      return true;
    }
  }
}

bool TdxPDFBaseParser::SkipSpacesAndComments() {
  return SkipSpaces(ShouldSkipComments());
}

bool TdxPDFBaseParser::IsRegularCharacter() const {
  return HasCurrent() && !IsWhiteSpace(FCurrent) && !IsDelimiter(FCurrent);
}

// Value of the current byte as a hexadecimal digit, such as 15 for "f" or "F". The end of the data
// or any other byte aborts, so callers that can recover test the byte first.
int TdxPDFBaseParser::CurrentDigitValue() const {
  if (!HasCurrent()) TdxPDFUtils::Abort();
  uint8_t c = FCurrent;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  TdxPDFUtils::Abort();
}

// Returns null when the data is blank or does not begin with "<<" after spaces and comments.
RefPtr<TdxPDFDictionary> TdxPDFBaseParser::ReadDictionary(TBytes data) {
  SetData(std::move(data));
  if (!SkipSpacesAndComments()) return nullptr;
  return ReadDictionaryBody();
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadObject(TBytes data, int64_t position) {
  InitializeData(std::move(data), position);
  return DoReadObject(false);
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadObject(const TSharedBytes& data) {
  // Shares the owner of the bytes instead of copying them.
  SetData(data.Owner(), data.data(), static_cast<int64_t>(data.size()));
  return DoReadObject(false);
}

// Reads the object at the position, chosen by its first byte. Null stands for the end of the data,
// a stray closing bracket or something unreadable, and callers treat these alike.
RefPtr<TdxPDFBase> TdxPDFBaseParser::DoReadObject(bool isPanose) {
  while (HasCurrent() && FCurrent == '%') {
    RefPtr<TdxPDFBase> comment = ReadComment();
    // Where comments are not skipped, a comment is an object of its own and is returned at once.
    if (!ShouldSkipComments()) return comment;
  }
  if (!SkipSpacesAndComments()) return nullptr;
  switch (FCurrent) {
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
    case '+':
    case '-':
    case '.': {
      RefPtr<TdxPDFBase> number = ReadNumericObject();
      // A minus sign with no number after it comes back as null with the position restored, so it
      // can still be read as a word.
      return number ? number : ReadOtherObject(isPanose);
    }
    case '%':
      // Reached only when comments are kept and spaces came before this one; the loop above takes
      // a comment that starts right at the position.
      return ReadComment();
    case '(':
      return ReadLiteralString();
    case ')':
    case ']':
      // The stray bracket is consumed so that a caller that goes on after null does not meet it
      // again.
      MoveForward();
      return nullptr;
    case '/':
      return ReadNameObject();
    case '[':
      return ReadArray();
    case 'f':
      if (ReadKeyword(FBooleanFalseToken)) return MakeRef<TdxPDFBoolean>(false);
      return ReadOtherObject(isPanose);
    case 't':
      if (ReadKeyword(FBooleanTrueToken)) return MakeRef<TdxPDFBoolean>(true);
      return ReadOtherObject(isPanose);
    case 'n':
      // A failed "null" leaves the position on the "n": content streams read the operator n there.
      if (ReadKeyword(FNullToken)) return MakeRef<TdxPDFNull>();
      return ReadOtherObject(isPanose);
    default:
      // "<" also lands here. The ReadOtherObject of this class returns null for it without moving,
      // because a token stops at angle brackets.
      return ReadOtherObject(isPanose);
  }
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadComment() {
  std::string text;
  while (MoveForward() && FCurrent != 10 && FCurrent != 13) text += static_cast<char>(FCurrent);
  // Steps over one line end byte; after CR LF the LF is left to be skipped as white space.
  MoveForward();
  return MakeRef<TdxPDFComment>(std::move(text));
}

// Matches the whole token or nothing: on a mismatch the position returns to the start, so another
// reader can try the same bytes.
bool TdxPDFBaseParser::ReadKeyword(const TdxPDFTokenDescription& token) {
  int64_t start = FCurrentPosition;
  for (uint8_t expected : token.Sequence()) {
    if (!HasCurrent() || FCurrent != expected) {
      SetCurrentPosition(start);
      return false;
    }
    MoveForward();
  }
  return true;
}

std::string TdxPDFBaseParser::ReadTokenText() {
  std::string text;
  while (HasCurrent() && IsTokenCharacter() && FCurrent != '<' && FCurrent != '>') {
    text += static_cast<char>(FCurrent);
    MoveForward();
  }
  return text;
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadName() {
  std::string text = ReadTokenText();
  // Nothing read would leave the caller where it was, so it gets no object.
  if (text.empty()) return nullptr;
  return MakeRef<TdxPDFString>(std::move(text));
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadOtherObject(bool) {
  return ReadName();
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadNumericObject() {
  return ReadNumber();
}

RefPtr<TdxPDFDictionary> TdxPDFBaseParser::NewDictionary() {
  return MakeRef<TdxPDFDictionary>();
}

// Gives the bytes back unchanged. The literal and hexadecimal readers both pass their bytes
// through here before they make the string object.
std::string TdxPDFBaseParser::DecodeStringData(std::string data) {
  return data;
}

IdxPDFEncryptionInfo* TdxPDFBaseParser::GetEncryptionInfo() {
  return nullptr;
}

// Reads an optional sign and the digits after it, for integers, the whole part of reals and
// exponents. It returns false only for a minus sign that starts no number; having no digits is
// reported through hasDigits instead.
bool TdxPDFBaseParser::ReadSignAndDigits(bool& negative, int64_t& value, bool& hasDigits,
                                         double* unsaturated) {
  negative = false;
  value = 0;
  if (unsaturated) *unsaturated = 0;
  hasDigits = false;
  if (FCurrent == '+') {
    // A plus sign as the last byte aborts, whereas a lone minus sign only returns false.
    if (!MoveForward()) TdxPDFUtils::Abort();
  } else if (FCurrent == '-') {
    // A doubled minus sign reads as one; a lone one is no number.
    if (HasByteAt(1) && (IsDigit(PeekByte(1)) || IsDecimalSeparator(PeekByte(1)))) {
      MoveForward();
    } else if (HasByteAt(2) && PeekByte(1) == '-') {
      MoveForward();
      MoveForward();
    } else {
      return false;
    }
    negative = true;
  }
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  while (HasCurrent() && IsDigit(FCurrent)) {
    // The test below divides instead of multiplying, so it cannot overflow itself. After
    // 922337203685477580 a digit 7 gives exactly the 64-bit maximum; for a digit 8 the limit is
    // 922337203685477579, so the value saturates and stays there for further digits.
    int digit = FCurrent - '0';
    // Offsets above 2 GiB are ten-digit integers; beyond 64 bits the value saturates.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    // A real's integer part keeps its magnitude past 64 bits.
    if (unsaturated) *unsaturated = *unsaturated * 10 + digit;
    hasDigits = true;
    MoveForward();
  }
  return true;
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadNumber() {
  TNumberValue number;
  if (!ReadNumberValue(number)) return nullptr;
  if (number.IsReal) return MakeRef<TdxPDFDouble>(number.Real);
  return MakeRef<TdxPDFInteger>(number.Integer);
}

// Reads a number without creating an object. On false the position is where it was, so the caller
// can try the same bytes as something else.
bool TdxPDFBaseParser::ReadNumberValue(TNumberValue& number) {
  if (!HasCurrent()) return false;
  uint8_t first = FCurrent;
  if (!IsDigit(first) && first != '+' && first != '-' && first != '.') return false;
  int64_t start = FCurrentPosition;
  bool negative;
  int64_t value;
  bool hasDigits;
  double integerPart;
  if (!ReadSignAndDigits(negative, value, hasDigits, &integerPart)) {
    SetCurrentPosition(start);
    return false;
  }
  // The separator alone decides between real and integer: "5." is a real, and ".5" arrives here
  // with a whole part of 0.
  if (HasCurrent() && IsDecimalSeparator(FCurrent)) {
    number.IsReal = true;
    number.Real = ReadReal(negative, integerPart);
    return true;
  }
  number.IsReal = false;
  // Negating cannot overflow, since the value lies between 0 and the 64-bit maximum.
  number.Integer = negative ? -value : value;
  return true;
}

// Starts on the decimal separator, with the sign and whole part already read. For "-3.25" the
// fraction grows as 2/10 and then 5/100, and the sign is applied to the sum.
double TdxPDFBaseParser::ReadReal(bool negative, double integerPart) {
  // Reals are read in single precision, as the format's implementations do.
  float fraction = 0;
  float divisor = 1;
  MoveForward();
  while (HasCurrent() && IsDigit(FCurrent)) {
    // In a very long fraction the divisor reaches infinity, and the remaining digits then add 0.
    divisor *= 10;
    fraction += static_cast<float>(FCurrent - '0') / divisor;
    MoveForward();
  }
  // Past the largest single-precision real the value is out of range (read as 0 below).
  float value = integerPart <= FLT_MAX ? static_cast<float>(integerPart) + fraction : INFINITY;
  double sign = negative ? -1 : 1;
  if (HasCurrent() && FCurrent == '-') {
    // Malformed numbers such as 0.5-3 keep what was read before the second sign.
    while (HasCurrent() && (IsDigit(FCurrent) || IsDecimalSeparator(FCurrent) || FCurrent == '-' ||
                            FCurrent == '+'))
      MoveForward();
    return std::isfinite(value) ? static_cast<double>(static_cast<float>(sign * value)) : 0;
  }
  double result = sign * value;
  // An exponent is looked for only in a real, and only as a capital E: "1.5E3" gives 1500.
  if (HasCurrent() && FCurrent == 'E') {
    if (!MoveForward()) TdxPDFUtils::Abort();
    if (!IsDigit(FCurrent) && FCurrent != '+' && FCurrent != '-') TdxPDFUtils::Abort();
    bool exponentNegative;
    int64_t exponent;
    bool hasDigits;
    if (!ReadSignAndDigits(exponentNegative, exponent, hasDigits)) TdxPDFUtils::Abort();
    if (HasCurrent() && IsDecimalSeparator(FCurrent)) TdxPDFUtils::Abort();
    if (exponentNegative) exponent = -exponent;
    // A power of ten from 39 up is beyond single precision by itself, so the result is 0. The
    // lower bound of -400 loses nothing, as ten to that power is already 0 in a double.
    if (exponent >= 39)
      result = 0;
    else
      result *= std::pow(10.0, static_cast<double>(std::max<int64_t>(exponent, -400)));
  }
  // Written as a negated comparison so that NaN fails it too, such as infinity times 0 from an
  // oversized whole part with a hugely negative exponent.
  if (!(std::fabs(result) <= FLT_MAX)) result = 0;
  return static_cast<double>(static_cast<float>(result));
}

// Returns dxPDFUndefinedNumber when no integer is there. A real gives that result as well, but it
// has been consumed by then.
int64_t TdxPDFBaseParser::ReadInteger() {
  RefPtr<TdxPDFBase> number = ReadNumber();
  if (auto* integer = PDFCast<TdxPDFInteger>(number.get())) return integer->Value();
  return dxPDFUndefinedNumber;
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadNameObject() {
  return MakeRef<TdxPDFName>(ReadNameText());
}

// Starts on the "/" and stops on the first byte after the name. A "/" followed by a space gives an
// empty name; one at the very end of the data aborts.
std::string TdxPDFBaseParser::ReadNameText() {
  if (!MoveForward()) TdxPDFUtils::Abort();
  std::string name;
  while (HasCurrent() && IsRegularCharacter() && FCurrent != '<' && FCurrent != '>') {
    // Both digits must exist before anything is consumed. "A#20B" gives "A B": 2 * 16 + 0 is 32, a
    // space. The position ends on the second digit, and the step at the end of the loop passes it.
    if (FCurrent == '#' && HasByteAt(2) && IsHexDigit(PeekByte(1)) && IsHexDigit(PeekByte(2))) {
      MoveForward();
      int high = CurrentDigitValue();
      MoveForward();
      name += static_cast<char>(high * 16 + CurrentDigitValue());
    } else {
      // A malformed escape keeps its "#" and the bytes after it as they are.
      name += static_cast<char>(FCurrent);
    }
    MoveForward();
  }
  return name;
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadLiteralString() {
  std::string bytes;
  // An unterminated string reads as an empty one.
  if (!ReadLiteralStringBytes(bytes)) return MakeRef<TdxPDFString>();
  return MakeRef<TdxPDFString>(DecodeStringData(std::move(bytes)));
}

// Collects the bytes between the outer parentheses with escapes resolved, and returns false when
// the data ends first. Balanced inner parentheses need no escape: "(a(b)c)" gives a(b)c, with the
// level going from 1 to 2 and back.
bool TdxPDFBaseParser::ReadLiteralStringBytes(std::string& bytes) {
  if (!HasCurrent() || FCurrent != '(') TdxPDFUtils::Abort();
  int level = 1;
  for (;;) {
    if (!MoveForward()) return false;
    uint8_t c = FCurrent;
    switch (c) {
      case 13:
        if (!HasByteAt(1)) TdxPDFUtils::Abort();
        // CR LF and a lone CR both become a single LF.
        if (PeekByte(1) == 10) MoveForward();
        bytes += '\n';
        break;
      case '(':
        ++level;
        bytes += '(';
        break;
      case ')':
        // Only the parenthesis that closes the outermost level ends the string, and it is not
        // stored.
        if (level == 1) {
          MoveForward();
          return true;
        }
        --level;
        bytes += ')';
        break;
      case '\\': {
        if (!MoveForward()) TdxPDFUtils::Abort();
        uint8_t e = FCurrent;
        switch (e) {
          case 'n':
            bytes += '\n';
            break;
          case 'r':
            bytes += '\r';
            break;
          case 't':
            bytes += '\t';
            break;
          case 'b':
            bytes += '\b';
            break;
          case 'f':
            bytes += '\f';
            break;
          case 10:
            // A backslash before a line end joins the two lines, so neither byte is stored.
            break;
          case 13:
            if (PeekByte(1) == 10) MoveForward();
            break;
          default:
            if (IsDigit(e)) {
              // Octal, with 8 and 9 taken at their decimal value; the byte keeps the low eight
              // bits.
              int value = e - '0';
              // Takes at most three digits: "\053" goes 0, 5, 43 and gives "+". "\777" is 511 and
              // is stored as 255.
              for (int i = 1; i < 3 && HasByteAt(1) && IsDigit(PeekByte(1)); ++i) {
                MoveForward();
                value = value * 8 + (FCurrent - '0');
              }
              bytes += static_cast<char>(value & 0xFF);
            } else {
              // Drops the backslash and keeps the byte. This also serves escaped parentheses and
              // backslashes, which therefore do not touch the level.
              bytes += static_cast<char>(e);
            }
        }
        break;
      }
      default:
        bytes += static_cast<char>(c);
    }
  }
}

RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadHexadecimalString(bool isPanose) {
  std::string bytes;
  if (!ReadHexadecimalStringBytes(bytes, isPanose)) return nullptr;
  return MakeRef<TdxPDFString>(DecodeStringData(std::move(bytes)));
}

// Starts on the "<" and returns false if the data ends where a digit pair or ">" should begin. A
// byte that is no hexadecimal digit aborts through CurrentDigitValue.
bool TdxPDFBaseParser::ReadHexadecimalStringBytes(std::string& bytes, bool isPanose) {
  if (!MoveForward()) TdxPDFUtils::Abort();
  for (;;) {
    if (!SkipSpacesAndComments()) return false;
    if (FCurrent == '>') break;
    int high = CurrentDigitValue();
    if (!MoveForward()) TdxPDFUtils::Abort();
    if (isPanose && IsCurrentWhiteSpace()) {
      // A Panose classification may be written as single digits separated by spaces.
      bytes += static_cast<char>(high);
      MoveForward();
      continue;
    }
    // Spaces may also stand between the two digits of a pair, except in Panose mode, where a space
    // ends a single-digit value.
    if (!isPanose && !SkipSpacesAndComments()) TdxPDFUtils::Abort();
    if (FCurrent == '>') {
      // A missing last digit counts as 0, so "<ABC>" gives the bytes AB and C0.
      bytes += static_cast<char>(high * 16);
      break;
    }
    bytes += static_cast<char>(high * 16 + CurrentDigitValue());
    MoveForward();
  }
  MoveForward();
  return true;
}

// Returns the array only if its "]" is found. Otherwise the elements read so far are dropped, the
// start is remembered as incomplete and the position goes just past the "[".
RefPtr<TdxPDFBase> TdxPDFBaseParser::ReadArray() {
  TNestingScope scope(*this);
  int64_t afterBracket = FCurrentPosition + 1;
  // Known to be incomplete: read again, unclosed arrays nested in unclosed
  // dictionaries would double the work per level.
  if (!FIncompleteArrays.empty() && FIncompleteArrays.count(FCurrentPosition) != 0) {
    SetCurrentPosition(afterBracket);
    return nullptr;
  }
  const int64_t start = FCurrentPosition;
  if (!MoveForward()) TdxPDFUtils::Abort();
  auto array = MakeRef<TdxPDFArray>();
  for (;;) {
    if (!SkipSpacesAndComments()) break;
    if (FCurrent == ']') {
      MoveForward();
      return array;
    }
    RefPtr<TdxPDFBase> element = DoReadObject(false);
    // An unclosed inner array also comes back as null, so it makes this one incomplete too.
    if (!element) break;
    array->Add(std::move(element));
  }
  // Incomplete: the caller goes on right after the bracket.
  FIncompleteArrays.insert(start);
  SetCurrentPosition(afterBracket);
  return nullptr;
}

// Returns null without moving unless the position is on "<<". After that it keeps what it can:
// entries read before the end of the data or a structure keyword are still returned.
RefPtr<TdxPDFDictionary> TdxPDFBaseParser::ReadDictionaryBody() {
  if (!HasCurrent() || FCurrent != '<' || PeekByte(1) != '<') return nullptr;
  TNestingScope scope(*this);
  MoveForward();
  MoveForward();
  RefPtr<TdxPDFDictionary> dictionary = NewDictionary();
  for (;;) {
    if (!SkipSpacesAndComments()) return dictionary;
    if (FCurrent == '/') {
      const std::string name = ReadNameText();
      if (!HasCurrent()) TdxPDFUtils::Abort();
      // The flag travels through DoReadObject to ReadOtherObject; no other key sets it.
      RefPtr<TdxPDFBase> value = DoReadObject(name == "Panose");
      // A key whose value cannot be read is dropped, and the loop goes on from where the value's
      // reader stopped. After an unclosed array that is just past its "[", so in "[1 2 /B 3 >>"
      // the words 1 and 2 are skipped and B becomes an entry.
      if (value) dictionary->Add(name, std::move(value));
      continue;
    }
    if (FCurrent == '>') {
      // The byte after the first ">" is taken as the second without a look.
      MoveForward();
      MoveForward();
      dictionary->ShrinkToFit();
      return dictionary;
    }
    // A word where a key belongs (a value that could not be read, the rest of
    // "1e3") is passed over and the entries after it are kept; a keyword of the
    // file's structure ends a dictionary that lacks its ">>".
    if (!SkipUnreadableWord()) return dictionary;
  }
}

// Returns true only after passing at least one byte, which keeps the caller's loop moving. False
// means a structure keyword, with the position put back on its first byte for whoever reads next,
// or a byte that starts no word, such as "(".
bool TdxPDFBaseParser::SkipUnreadableWord() {
  static constexpr std::string_view kStructureKeywords[] = {
      "stream", "endstream", "obj", "endobj", "xref", "trailer", "startxref", "BI", "ID", "EI"};
  const int64_t start = FCurrentPosition;
  auto isWordByte = [this] {
    return HasCurrent() && !IsWhiteSpace(FCurrent) && !IsDelimiter(FCurrent) && FCurrent != '<' &&
           FCurrent != '>' && FCurrent != '{' && FCurrent != '}';
  };
  while (isWordByte()) MoveForward();
  // A view into the buffer, with no copy made. Whole words are compared, so "streams" is skipped
  // while "stream" ends the dictionary.
  std::string_view word(reinterpret_cast<const char*>(FData + start),
                        static_cast<size_t>(FCurrentPosition - start));
  for (std::string_view keyword : kStructureKeywords) {
    if (word == keyword) {
      SetCurrentPosition(start);
      return false;
    }
  }
  return !word.empty();
}
