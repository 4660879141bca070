#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_string_command_data.h"
#include "pdf/content/recognized_text.h"

class TdxPDFFontData;
class TdxPDFGraphicsState;

// The characters of one shown string, in the recognizer's device space (PDF
// units from the lower-left corner of the exported bounds).
// The texts of a font's one-byte codes, looked up once per page.
struct TdxPDFCodeTextCache {
  std::vector<std::u16string> Texts = std::vector<std::u16string>(256);
  std::vector<bool> Known = std::vector<bool>(256);
};

class TdxPDFTextBlock {
 public:
  TdxPDFTextBlock(const TdxPDFStringData& data, TdxPDFGraphicsState& state,
                  const TdxPDFFontData& fontData, TdxPDFCodeTextCache* cache = nullptr);
  float Angle() const { return FAngle; }
  const TdxPDFTextCharacters& Characters() const { return FCharacters; }
  float CharacterSpacing() const { return FCharacterSpacing; }
  double FontSize() const { return FFontSize; }
  double MinSpaceWidth() const { return FMinSpaceWidth; }
  double MaxSpaceWidth() const { return FMaxSpaceWidth; }

 private:
  float FAngle = 0;
  TdxPDFTextCharacters FCharacters;
  float FCharacterSpacing = 0;
  double FFontSize = 0;
  double FMinSpaceWidth = 0;
  double FMaxSpaceWidth = 0;
};
using TdxPDFTextBlocks = std::vector<std::unique_ptr<TdxPDFTextBlock>>;

// Walks the characters of a page's blocks and tells where words and lines break.
class TdxPDFTextParserState {
 public:
  TdxPDFTextParserState(const TdxPDFTextBlocks& blocks, const TdxRectF& pageCropBox);
  void MoveNext();
  void ClearDistancesCounter() { FCurrentDistancesCount = 0, FCurrentDistancesSum = 0; }

  const TdxPDFTextBlock& CurrentBlock() const { return *FBlocks[FBlockIndex]; }
  const TdxPDFTextBlocks& Blocks() const { return FBlocks; }
  const TdxPDFTextCharacter& CurrentCharacter() const { return *FCurrentCharacter; }
  const TdxRectF& PageCropBox() const { return FPageCropBox; }
  void SetWordBoundaries(TdxPointF left, TdxPointF right) {
    FCurrentWordLeftBoundary = left, FCurrentWordRightBoundary = right;
  }
  bool FIsFinished = false;
  bool FIsRTL = false;
  bool FIsLineStart = false;
  bool FIsSpace = false;
  bool FIsSeparator = false;
  bool FIsWrap = false;
  bool FIsCJKWord = false;

 private:
  bool MoveToNextCharacter();
  bool MoveToNextBlock();
  bool IsNewLine() const;
  bool IsSubscriptOrSuperscript(const TdxPDFTextCharacter& previous,
                                const TdxPDFTextCharacter& current) const;
  bool IsWordBreak();
  bool IsTrackingGap(double gap, double before, double spacing, double space) const;
  double GapAfterCurrent() const;

  const TdxPDFTextBlocks& FBlocks;
  TdxRectF FPageCropBox;
  const TdxPDFTextBlock* FPreviousCharacterBlock;
  const TdxPDFTextCharacter* FPreviousCharacter;
  const TdxPDFTextCharacter* FCurrentCharacter;
  TdxPointF FCurrentWordLeftBoundary, FCurrentWordRightBoundary;
  size_t FCharacterIndex = 0;
  size_t FBlockIndex = 0;
  int FCurrentDistancesCount = 0;
  double FCurrentDistancesSum = 0;
  // The last gap measured and the character it led to (the gap before the next).
  double FLastGap = 0;
  const TdxPDFTextCharacter* FLastGapEnd = nullptr;
  bool FLastGapBroke = false;
};

// Groups the walked characters into word parts and words.
class TdxPDFPageWordBuilder {
 public:
  explicit TdxPDFPageWordBuilder(TdxPDFTextParserState& state);
  TdxPDFTextWordPtr BuildNextWord(float lineXOffset);
  // Whether the last word built came after a space character.
  bool FollowedWhiteSpace() const { return FFollowedWhiteSpace; }

 private:
  void AddCurrentCharacter();
  void Reset();

  TdxPDFTextParserState& FParserState;
  // The page's glyphs of word parts; the part being built holds those from FPartStart.
  RefPtr<TdxPDFTextGlyphs> FGlyphs;
  size_t FPartStart = 0;
  bool FHasCharacter = false;
  bool FFollowedWhiteSpace = false;
  float FWordMinX = 0, FWordMaxX = 0, FWordMinY = 0, FWordMaxY = 0, FWordAngle = 0;
};

// Groups words into lines, numbering words from 1 in reading order.
class TdxPDFPageTextLineBuilder {
 public:
  explicit TdxPDFPageTextLineBuilder(TdxPDFTextParserState& state)
      : FParserState(state), FWordBuilder(state) {}
  void Populate(TdxPDFTextLineList& lines);

 private:
  void AddLine(TdxPDFTextLineList& lines);
  void JoinSpacedLetters();

  TdxPDFTextParserState& FParserState;
  TdxPDFPageWordBuilder FWordBuilder;
  int FWordIndex = 1;
  TdxPDFTextWordList FWordList;
  // The left of each word's first part, as FWordList lists them until the
  // line is added: a duplicate lies within 1 of it.
  std::vector<float> FWordLefts;
  TdxPDFTextWordPartList FWordPartList;
  float FLineXOffset = 1.1754944E-38f;
  bool FLineHasWhiteSpace = false;
};
