#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

// The direction classes of recognised text, one per UTF-16 code unit.
enum TdxBiDiCharacterClass : uint8_t { bccUnknown, bccLTR, bccRTL, bccNumeric, bccOther };
enum TdxBiDiTextDirection { btdUnknown, btdLeftToRight, btdRightToLeft };

// The class table of Unicode 9.0.0, built once on first use (safe when two
// threads ask at once) and read-only afterwards.
class TdxBiDiCharacterClasses {
 public:
  static const TdxBiDiCharacterClasses& Instance();
  TdxBiDiCharacterClass GetCharacterClass(char16_t character) const {
    return static_cast<TdxBiDiCharacterClass>(FCharacterClasses[character]);
  }

 private:
  TdxBiDiCharacterClasses();
  std::vector<uint8_t> FCharacterClasses;
};

// Both directions of every bracket pair; built once like the class table.
class TdxBiDiBrackets {
 public:
  static const TdxBiDiBrackets& Instance();
  // The partner bracket, else the character itself.
  char16_t TryGetMirroredBracket(char16_t character) const;

 private:
  TdxBiDiBrackets();
  std::vector<char16_t> FPartners;  // indexed by code unit; 0 for none
};

// A run of characters of one class; right-to-left runs are kept reversed.
class TdxBiDiSequence {
 public:
  explicit TdxBiDiSequence(TdxBiDiCharacterClass characterClass)
      : FCharacterClass(characterClass) {}
  TdxBiDiCharacterClass CharacterClass() const { return FCharacterClass; }
  bool IsNotEmpty() const { return !FCharacters.empty(); }
  void AppendChar(const std::u16string& unicodeChar);
  void AppendTo(std::u16string& builder) const { builder += FCharacters; }
  void AppendMirroredTo(std::u16string& builder) const;

 private:
  TdxBiDiCharacterClass FCharacterClass;
  std::u16string FCharacters;
};

class TdxBiDiDirectedSequenceCollection {
 public:
  explicit TdxBiDiDirectedSequenceCollection(TdxBiDiTextDirection direction)
      : FDirection(direction) {}
  TdxBiDiTextDirection FDirection;
  std::vector<TdxBiDiSequence> FSequences;
  std::u16string GetDirectedString() const;
};

// Turns recognised text, stored in page order left to right, into text whose
// right-to-left runs read correctly. One builder per conversion.
class TdxBiDiStringBuilder {
 public:
  TdxBiDiStringBuilder();
  void Append(const std::u16string& unicodeChar);
  // Ends the line with CR LF.
  void AppendLine();
  std::u16string EndCurrentLineAndGetString();
  size_t Length() const { return FResultBuilder.size(); }
  bool Empty() const { return FEmpty; }
  bool EndsWithNewLine() const { return FEndsWithNewLine; }

 private:
  void AppendDirected(const std::u16string& text, TdxBiDiCharacterClass characterClass);
  void FinishSequence(TdxBiDiCharacterClass newClass);
  std::u16string FinishLine();

  // Until a line meets a right-to-left character its text is kept as is:
  // the runs would give it back unchanged. The pieces' ends let the runs be
  // built after all when one comes.
  bool FPlain = true;
  bool FPlainHasLTR = false;
  std::u16string FPlainLine;
  std::vector<size_t> FPlainEnds;
  std::u16string FResultBuilder;
  std::vector<TdxBiDiDirectedSequenceCollection> FCurrentLine;
  TdxBiDiDirectedSequenceCollection FCurrentDirectedSequence{btdUnknown};
  TdxBiDiSequence FCurrentBiDiSequence{bccLTR};
  bool FEndsWithNewLine = false;
  bool FEmpty = true;
};

// Character tests of word and line recognition and of text search.
class TdxPDFBaseTextUtils {
 public:
  static bool IsCJK(char16_t character);
  static bool HasCJKMarker(const std::u16string& text);
  static bool IsSeparator(const std::u16string& text);
  static bool IsWhiteSpace(const std::u16string& text);
  static bool IsWrapSymbol(const std::u16string& text);
  static bool HasRTLMarker(const std::u16string& text);
  static TdxPointF RotatePoint(TdxPointF point, double angle);
  static float GetOrientedDistance(TdxPointF first, TdxPointF second, double angle);
};
