#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/objects/referenced_object.h"
#include "pdf/base/objects/token_description.h"
#include "platform/bytes.h"
#include "platform/shared_bytes.h"

class IdxPDFEncryptionInfo;
class TdxPDFArray;
class TdxPDFDictionary;
class TdxPDFString;

// The lexer and object reader over bytes held in memory: white space and
// comments, numbers, names, literal and hexadecimal strings, arrays,
// dictionaries and the keywords true, false and null. Parse failures are
// silent aborts (TdxPDFUtils::Abort); the caller turns them into a fallback.
// One thread at a time.
class TdxPDFBaseParser : public TdxPDFReferencedObject {
 public:
  TdxPDFBaseParser();
  TdxPDFBaseParser(TBytes data, int64_t position);
  ~TdxPDFBaseParser() override;

  // Reads one dictionary from the start of the data; null when the data does
  // not begin (after white space and comments) with "<<".
  RefPtr<TdxPDFDictionary> ReadDictionary(TBytes data);
  // Reads one object at the position; null at the end of the data.
  RefPtr<TdxPDFBase> ReadObject(TBytes data, int64_t position);
  // Reads one object from the start of shared bytes; streams in it are views of them.
  RefPtr<TdxPDFBase> ReadObject(const TSharedBytes& data);

  // Skips white space and, when asked, comments; false when the data ends.
  bool SkipSpaces(bool skipComments);
  // One saved position, no stack.
  void SaveCurrentPosition() { FStoredCurrentPosition = FCurrentPosition; }
  void RestoreCurrentPosition() { SetCurrentPosition(FStoredCurrentPosition); }

  int64_t CurrentPosition() const { return FCurrentPosition; }
  int64_t DataLength() const { return FDataLength; }
  // Whoever keeps the data alive; streams read from it are views sharing it.
  const std::shared_ptr<const void>& DataOwner() const { return FDataOwner; }
  // Replaces the data; the position goes to 0.
  void SetData(TBytes data);
  void SetData(std::shared_ptr<const TBytes> data);
  // Bytes that the owner keeps alive (no copy).
  void SetData(std::shared_ptr<const void> owner, const uint8_t* data, int64_t length);
  // The data and a start position.
  void InitializeData(TBytes data, int64_t position);
  void InitializeData(std::shared_ptr<const TBytes> data, int64_t position);
  void SetCurrentPosition(int64_t position);

 protected:
  // The overridable steps of reading, in the order subclasses meet them.
  // Token text as a string object (the PostScript parser makes operator names).
  virtual RefPtr<TdxPDFBase> ReadName();
  virtual RefPtr<TdxPDFDictionary> NewDictionary();
  // Raw string bytes to the string's value; the encrypted parser decrypts here.
  virtual std::string DecodeStringData(std::string data);
  virtual RefPtr<TdxPDFBase> ReadLiteralString();
  // Skips white space and, when ShouldSkipComments, comments; false when the data ends.
  virtual bool SkipSpacesAndComments();
  virtual IdxPDFEncryptionInfo* GetEncryptionInfo();
  // Whatever the dispatch of DoReadObject does not know; isPanose is the flag
  // of a /Panose value (see ReadHexadecimalString).
  virtual RefPtr<TdxPDFBase> ReadOtherObject(bool isPanose);
  virtual RefPtr<TdxPDFBase> ReadNumericObject();
  // The current byte is neither white space nor a delimiter.
  virtual bool IsRegularCharacter() const;
  virtual bool IsTokenCharacter() const { return IsRegularCharacter(); }
  virtual bool ShouldSkipComments() const { return true; }

  RefPtr<TdxPDFBase> DoReadObject(bool isPanose);
  // Bytes while IsTokenCharacter, stopping at "<" and ">".
  std::string ReadTokenText();
  // The hexadecimal value of the current byte; aborts for any other byte.
  int CurrentDigitValue() const;
  bool IsCurrentWhiteSpace() const { return HasCurrent() && IsWhiteSpace(FCurrent); }
  bool IsCurrentHexDigit() const { return HasCurrent() && IsHexDigit(FCurrent); }
  // A signed integer, or the undefined number when the number read is a real or none.
  int64_t ReadInteger();
  // Steps on; false, with the position one past the data, when the data ends.
  bool MoveForward();
  // Steps back; false at position 0.
  bool MoveBackward();
  // True while the position lies inside the data (FCurrent is then the byte there).
  bool HasCurrent() const { return FCurrentPosition < FDataLength; }
  // Whether a byte lies at the position plus the offset, and that byte (0 when none).
  bool HasByteAt(int64_t offset) const {
    return FCurrentPosition + offset >= 0 && FCurrentPosition + offset < FDataLength;
  }
  uint8_t PeekByte(int64_t offset) const {
    return HasByteAt(offset) ? FData[FCurrentPosition + offset] : 0;
  }

  // Numbers: an integer or a single-precision real, by the lenient rules of the format.
  RefPtr<TdxPDFBase> ReadNumber();
  struct TNumberValue {
    bool IsReal = false;
    int64_t Integer = 0;
    double Real = 0;
  };
  // ReadNumber without an object: false, the position unchanged, for no number.
  bool ReadNumberValue(TNumberValue& number);
  RefPtr<TdxPDFBase> ReadNameObject();
  // The bytes of the name at "/", escapes decoded (a dictionary's key needs no object).
  std::string ReadNameText();
  // isPanose lets single hexadecimal digits separated by white space stand for one byte each.
  virtual RefPtr<TdxPDFBase> ReadHexadecimalString(bool isPanose);
  // The bytes of the string at "(" or "<", undecoded, appended; false, at
  // the data's end, where the string does not end.
  bool ReadLiteralStringBytes(std::string& bytes);
  // The nesting of arrays and dictionaries reads may reach, and the nesting
  // around the current read.
  int NestingLimit() const { return FNestingLimit; }
  void SetNestingLimit(int limit) { FNestingLimit = limit; }
  int NestingLevel() const { return FNestingLevel; }
  // An array starting at the position was found without its "]" before.
  bool IsIncompleteArrayAt(int64_t position) const {
    return !FIncompleteArrays.empty() && FIncompleteArrays.count(position) != 0;
  }
  bool ReadHexadecimalStringBytes(std::string& bytes, bool isPanose);
  RefPtr<TdxPDFBase> ReadArray();
  // At "<<": the entries up to ">>".
  RefPtr<TdxPDFDictionary> ReadDictionaryBody();
  RefPtr<TdxPDFBase> ReadComment();
  // Steps past a word standing where a dictionary key belongs; false, with the
  // position unchanged, for no word or a keyword of the file's structure.
  bool SkipUnreadableWord();
  // Compares the keyword with the data at the position; on a mismatch the
  // position returns to where the keyword began.
  bool ReadKeyword(const TdxPDFTokenDescription& token);

  static bool IsWhiteSpace(uint8_t value) {
    return value == 0 || value == 9 || value == 10 || value == 12 || value == 13 || value == 32;
  }
  static bool IsDelimiter(uint8_t value) {
    return value == '%' || value == '(' || value == ')' || value == '/' || value == '[' ||
           value == ']';
  }
  static bool IsDigit(uint8_t value) { return value >= '0' && value <= '9'; }
  static bool IsHexDigit(uint8_t value) {
    return IsDigit(value) || (value >= 'A' && value <= 'F') || (value >= 'a' && value <= 'f');
  }
  static bool IsDecimalSeparator(uint8_t value) { return value == '.' || value == ','; }

  uint8_t FCurrent = 0;
  int64_t FCurrentPosition = 0;
  const uint8_t* FData = nullptr;
  int64_t FDataLength = 0;
  int64_t FStoredCurrentPosition = 0;
  TdxPDFTokenDescription FBooleanTrueToken{"true"};
  TdxPDFTokenDescription FBooleanFalseToken{"false"};
  TdxPDFTokenDescription FNullToken{"null"};

 private:
  // A sign, then digits; saturates instead of wrapping. False when the '-'
  // rules reject the text (the position is then unchanged).
  bool ReadSignAndDigits(bool& negative, int64_t& value, bool& hasDigits,
                         double* unsaturated = nullptr);
  double ReadReal(bool negative, double integerPart);

  // Counts the arrays and dictionaries open around the current read.
  class TNestingScope {
   public:
    explicit TNestingScope(TdxPDFBaseParser& parser);
    ~TNestingScope() { --FParser.FNestingLevel; }
    TNestingScope(const TNestingScope&) = delete;
    TNestingScope& operator=(const TNestingScope&) = delete;

   private:
    TdxPDFBaseParser& FParser;
  };

  std::shared_ptr<const void> FDataOwner;
  int FNestingLevel = 0;
  // The object nesting limit unless lowered (set by the constructors).
  int FNestingLimit;
  // Where arrays without their "]" start in the data: each is read once.
  std::unordered_set<int64_t> FIncompleteArrays;
};

using TdxPDFBaseParserPtr = RefPtr<TdxPDFBaseParser>;
