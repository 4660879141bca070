/*
 * Turns text pieces given in page order into reading order, and holds character tests for text
 * recognition. TdxBiDiStringBuilder groups pieces into runs of one class and runs into collections
 * of one direction; a finished line joins its collections, and right-to-left ones are written
 * backwards with brackets mirrored. Lines without right-to-left characters skip the runs
 * altogether. Callers append pieces, end each line with AppendLine and fetch the text with
 * EndCurrentLineAndGetString, which also finishes the last line.
 */
#include "pdf/content/bidi_text.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>
#include <utility>

#include "pdf/base/utils/pdf_utils.h"

namespace {
#include "pdf/content/bidi_class_data.inc"
}  // namespace

const TdxBiDiCharacterClasses& TdxBiDiCharacterClasses::Instance() {
  // A function-local static: built once, also under concurrent first use.
  static const TdxBiDiCharacterClasses instance;
  return instance;
}

TdxBiDiCharacterClasses::TdxBiDiCharacterClasses() : FCharacterClasses(65536, bccUnknown) {
  constexpr size_t count = std::size(kBiDiClassRuns);
  for (size_t i = 0; i < count; ++i) {
    // An entry holds the first code unit of a run and its class; the run reaches to the next
    // entry's start, the last one to the table's end, so entries must ascend. Units before the
    // first entry stay bccUnknown.
    size_t end = i + 1 < count ? kBiDiClassRuns[i + 1][0] : 65536;
    std::fill(FCharacterClasses.begin() + kBiDiClassRuns[i][0], FCharacterClasses.begin() + end,
              static_cast<uint8_t>(kBiDiClassRuns[i][1]));
  }
}

const TdxBiDiBrackets& TdxBiDiBrackets::Instance() {
  static const TdxBiDiBrackets instance;
  return instance;
}

TdxBiDiBrackets::TdxBiDiBrackets() : FPartners(65536, 0) {
  for (const auto& pair : kBiDiBracketPairs) {
    FPartners[pair[0]] = pair[1];
    FPartners[pair[1]] = pair[0];
  }
}

char16_t TdxBiDiBrackets::TryGetMirroredBracket(char16_t character) const {
  char16_t partner = FPartners[character];
  return partner ? partner : character;
}

void TdxBiDiSequence::AppendChar(const std::u16string& unicodeChar) {
  // AppendMirroredTo later reverses the whole run, so a piece of several characters is reversed
  // here to come out in its own order. Pieces "ab" and "c" are kept as "bac" and written as "cab".
  if (FCharacterClass == bccRTL)
    FCharacters.append(unicodeChar.rbegin(), unicodeChar.rend());
  else
    FCharacters += unicodeChar;
}

void TdxBiDiSequence::AppendMirroredTo(std::u16string& builder) const {
  const TdxBiDiBrackets& brackets = TdxBiDiBrackets::Instance();
  for (auto it = FCharacters.rbegin(); it != FCharacters.rend(); ++it)
    builder += brackets.TryGetMirroredBracket(*it);
}

std::u16string TdxBiDiDirectedSequenceCollection::GetDirectedString() const {
  std::u16string result;
  // The runs are taken last to first, and numbers are copied unreversed so that their digits keep
  // their order. The page order 12, space, CBA, with CBA right-to-left, becomes "ABC 12".
  if (FDirection == btdRightToLeft) {
    for (auto it = FSequences.rbegin(); it != FSequences.rend(); ++it) {
      if (it->CharacterClass() == bccNumeric)
        it->AppendTo(result);
      else
        it->AppendMirroredTo(result);
    }
  } else {
    for (const TdxBiDiSequence& sequence : FSequences) sequence.AppendTo(result);
  }
  return result;
}

TdxBiDiStringBuilder::TdxBiDiStringBuilder() = default;

void TdxBiDiStringBuilder::Append(const std::u16string& unicodeChar) {
  if (unicodeChar.empty()) return;
  static const std::u16string space = u" ";
  // A lone null character counts as a space. The class of the first code unit then stands for the
  // whole piece.
  bool isNull = unicodeChar.size() == 1 && unicodeChar[0] == 0;
  const std::u16string& text = isNull ? space : unicodeChar;
  FEmpty = false;
  FEndsWithNewLine = false;
  const TdxBiDiCharacterClasses& classes = TdxBiDiCharacterClasses::Instance();
  TdxBiDiCharacterClass characterClass = classes.GetCharacterClass(text[0]);
  if (FPlain) {
    if (characterClass != bccRTL) {
      FPlainLine += text;
      FPlainEnds.push_back(FPlainLine.size());
      FPlainHasLTR = FPlainHasLTR || characterClass == bccLTR;
      return;
    }
    // Build the runs of the line so far, as if they had been built all along.
    FPlain = false;
    // The recorded ends are needed because a piece is classed by its first character: "a1"
    // followed by "2" must replay as these two pieces, not as three characters.
    size_t start = 0;
    for (size_t end : FPlainEnds) {
      std::u16string piece = FPlainLine.substr(start, end - start);
      AppendDirected(piece, classes.GetCharacterClass(piece[0]));
      start = end;
    }
    FPlainLine.clear();
    FPlainEnds.clear();
  }
  AppendDirected(text, characterClass);
}

void TdxBiDiStringBuilder::AppendDirected(const std::u16string& text,
                                          TdxBiDiCharacterClass characterClass) {
  if (characterClass != FCurrentBiDiSequence.CharacterClass()) FinishSequence(characterClass);
  FCurrentBiDiSequence.AppendChar(text);
}

void TdxBiDiStringBuilder::FinishSequence(TdxBiDiCharacterClass newClass) {
  if (FCurrentBiDiSequence.IsNotEmpty()) {
    TdxBiDiCharacterClass sequenceClass = FCurrentBiDiSequence.CharacterClass();
    // Only these two classes set a direction; other runs join the open collection, and leading
    // ones take the direction of the first strong run. The runs 1, CBA, x give a right-to-left
    // collection of 1 and CBA, then a left-to-right one of x, which reads "ABC1x".
    if (sequenceClass == bccLTR || sequenceClass == bccRTL) {
      TdxBiDiTextDirection direction = sequenceClass == bccLTR ? btdLeftToRight : btdRightToLeft;
      if (FCurrentDirectedSequence.FDirection == btdUnknown) {
        FCurrentDirectedSequence.FDirection = direction;
      } else if (FCurrentDirectedSequence.FDirection != direction) {
        FCurrentLine.push_back(std::move(FCurrentDirectedSequence));
        FCurrentDirectedSequence = TdxBiDiDirectedSequenceCollection(direction);
      }
    }
    FCurrentDirectedSequence.FSequences.push_back(std::move(FCurrentBiDiSequence));
  }
  FCurrentBiDiSequence = TdxBiDiSequence(newClass);
}

std::u16string TdxBiDiStringBuilder::FinishLine() {
  if (FPlain) {
    // What the runs would leave: a left-to-right run sets the direction.
    if (FPlainHasLTR) FCurrentDirectedSequence.FDirection = btdLeftToRight;
    FPlainHasLTR = false;
    FPlainEnds.clear();
    return std::exchange(FPlainLine, std::u16string());
  }
  // Closes the last run, which would otherwise be left out of the line.
  FinishSequence(bccLTR);
  std::u16string line;
  for (const auto& collection : FCurrentLine) line += collection.GetDirectedString();
  if (!FCurrentDirectedSequence.FSequences.empty())
    line += FCurrentDirectedSequence.GetDirectedString();
  FCurrentLine.clear();
  // Only the runs are cleared. The direction stays, so a next line that starts with digits or
  // punctuation is still ordered by it.
  FCurrentDirectedSequence.FSequences.clear();
  // A line after right-to-left text may start inside its run.
  FPlain = FCurrentDirectedSequence.FDirection != btdRightToLeft;
  return line;
}

void TdxBiDiStringBuilder::AppendLine() {
  FResultBuilder += FinishLine();
  FResultBuilder += u"\r\n";
  FEndsWithNewLine = true;
}

std::u16string TdxBiDiStringBuilder::EndCurrentLineAndGetString() {
  // The last line gets no line end. The finished text stays in the builder and a copy is returned,
  // so further appends continue after it; Length() counts a line only once it is finished.
  FResultBuilder += FinishLine();
  return FResultBuilder;
}

// TdxPDFBaseTextUtils

bool TdxPDFBaseTextUtils::IsCJK(char16_t c) {
  // Ideographs, then Hiragana and Katakana, then Hangul syllables. The test sees single code
  // units, so ideographs stored as surrogate pairs do not match.
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3040 && c <= 0x30FF) ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

bool TdxPDFBaseTextUtils::HasCJKMarker(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), IsCJK);
}

bool TdxPDFBaseTextUtils::IsSeparator(const std::u16string& text) {
  // All separators are ASCII punctuation, looked up in a table of the 128
  // (text recognition asks for every glyph).
  static constexpr auto separators = [] {
    std::array<bool, 128> table{};
    for (char c : std::string_view(",.!@#$%^&*()+_=`\\{}[];:\"<>/?|-"))
      table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  // Only the first character counts, and the range test must precede the lookup because the table
  // ends at 127.
  return !text.empty() && text[0] < 128 && separators[text[0]];
}

bool TdxPDFBaseTextUtils::IsWhiteSpace(const std::u16string& text) {
  if (text.empty()) return false;
  char16_t c = text[0];
  if ((c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0) return true;
  // Zs, Zl and Zp above U+00FF.
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool TdxPDFBaseTextUtils::IsWrapSymbol(const std::u16string& text) {
  // Looks for a hyphen, soft hyphen or ASCII hyphen anywhere in the text, not just at its start.
  return text.find_first_of(u"\u2010\u00AD-") != std::u16string::npos;
}

bool TdxPDFBaseTextUtils::HasRTLMarker(const std::u16string& text) {
  // No character before the Hebrew block is of the right-to-left class.
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x0590; })) return false;
  // Reached only by text with a character from U+0590 on, so plain Latin text does not cause the
  // class table to be built.
  const TdxBiDiCharacterClasses& classes = TdxBiDiCharacterClasses::Instance();
  return std::any_of(text.begin(), text.end(),
                     [&](char16_t c) { return classes.GetCharacterClass(c) == bccRTL; });
}

TdxPointF TdxPDFBaseTextUtils::RotatePoint(TdxPointF point, double angle) {
  return TdxPDFUtils::RotatePoint(point, angle);
}

float TdxPDFBaseTextUtils::GetOrientedDistance(TdxPointF first, TdxPointF second, double angle) {
  return static_cast<float>(TdxPDFUtils::OrientedDistance(first, second, angle));
}
