#pragma once

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_oriented_rect.h"
#include "pdf/base/objects/referenced_object.h"
#include "platform/geometry.h"

class TdxBiDiStringBuilder;
class TdxPDFDocumentImage;

// A glyph of recognised text: its box, baseline origin, size and text.
struct TdxPDFTextCharacter {
  TdxPDFOrientedRect Bounds;
  float FontSizeF = 0;
  std::u16string Text;
  TdxPointF BaseLineLocation;
};
using TdxPDFTextCharacters = std::vector<TdxPDFTextCharacter>;

// A place in a page's recognised text: word number (from 1; 0 an open end)
// and the offset of a character inside the word, counted across its parts.
struct TdxPDFPageTextPosition {
  int WordIndex = -1;
  int Offset = -1;
  static TdxPDFPageTextPosition Create(int wordIndex, int offset) { return {wordIndex, offset}; }
  static TdxPDFPageTextPosition Invalid() { return {-1, -1}; }
  bool IsSame(const TdxPDFPageTextPosition& other) const {
    return WordIndex == other.WordIndex && Offset == other.Offset;
  }
  bool IsValid() const { return WordIndex >= 0 && Offset >= 0; }
};

struct TdxPDFTextPosition {
  int PageIndex = -1;
  TdxPDFPageTextPosition Position;
  static TdxPDFTextPosition Create(int pageIndex, int wordIndex, int offset) {
    return {pageIndex, {wordIndex, offset}};
  }
  static TdxPDFTextPosition Invalid() { return {}; }
  bool Same(const TdxPDFTextPosition& other) const {
    return PageIndex == other.PageIndex && Position.IsSame(other.Position);
  }
  bool IsValid() const { return PageIndex >= 0 && Position.IsValid(); }
};

// A range of a page's text; the end is the position after its last character.
struct TdxPDFPageTextRange {
  int PageIndex = -1;
  TdxPDFPageTextPosition EndPosition;
  TdxPDFPageTextPosition StartPosition;
  bool WholePage = false;
  static TdxPDFPageTextRange Create(int pageIndex) { return {pageIndex, {0, 0}, {0, 0}, true}; }
  static TdxPDFPageTextRange Create(int pageIndex, TdxPDFPageTextPosition start,
                                    TdxPDFPageTextPosition end) {
    return {pageIndex, end, start, false};
  }
  static TdxPDFPageTextRange Create(int pageIndex, int startWord, int startOffset, int endWord,
                                    int endOffset) {
    return Create(pageIndex, {startWord, startOffset}, {endWord, endOffset});
  }
  static TdxPDFPageTextRange Invalid() { return {}; }
  bool Same(const TdxPDFPageTextRange& other) const {
    return PageIndex == other.PageIndex && WholePage == other.WholePage &&
           StartPosition.IsSame(other.StartPosition) && EndPosition.IsSame(other.EndPosition);
  }
  bool IsValid() const {
    return PageIndex >= 0 && (StartPosition.IsValid() || EndPosition.IsValid());
  }
};
using TdxPDFPageTextRanges = std::vector<TdxPDFPageTextRange>;

// What recognition finds on a page; immutable once recognition has built it,
// so it can be read from any thread.
class TdxPDFRecognizedObject : public TdxPDFReferencedObject {
 public:
  virtual int HitCode() const = 0;
};

// An image drawn on the page: the bounding box of its unit square.
class TdxPDFImage : public TdxPDFRecognizedObject {
 public:
  TdxPDFImage(TdxPDFDocumentImage* image, const TdxRectF& bounds);
  ~TdxPDFImage() override;
  int HitCode() const override { return 2; }
  const TdxRectF& Bounds() const { return FBounds; }
  TdxPDFDocumentImage* DocumentImage() const { return FDocumentImage.get(); }

 private:
  TdxRectF FBounds;
  RefPtr<TdxPDFDocumentImage> FDocumentImage;
};

class TdxPDFTextObject : public TdxPDFRecognizedObject {
 public:
  int HitCode() const override { return 4; }
  virtual const std::u16string& Text() const { return FText; }
  virtual const TdxPDFOrientedRect& Bounds() const { return FBounds; }

 protected:
  TdxPDFOrientedRect FBounds = TdxPDFOrientedRect::Empty();
  std::u16string FText;
};

// The glyphs of a page's word parts, in one vector reserved for the page:
// a part names its run of them, so a word costs no vector of its own. Shared
// by the parts, which may outlive the page's recognised content.
class TdxPDFTextGlyphs : public TdxPDFReferencedObject {
 public:
  TdxPDFTextCharacters Characters;
};

// The part of a word that lies on one line.
class TdxPDFTextWordPart : public TdxPDFTextObject {
 public:
  // Glyphs first..first+count-1 of the store.
  TdxPDFTextWordPart(const TdxPDFOrientedRect& bounds, RefPtr<TdxPDFTextGlyphs> glyphs,
                     size_t first, size_t count, bool wordEnded, int wrapOffset);
  // Its own store of the characters.
  TdxPDFTextWordPart(const TdxPDFOrientedRect& bounds, TdxPDFTextCharacters characters,
                     bool wordEnded, int wrapOffset);
  std::span<const TdxPDFTextCharacter> Characters() const {
    return {FGlyphs->Characters.data() + FFirst, FCount};
  }
  int CharacterCount() const { return static_cast<int>(FCount); }
  bool WordEnded() const { return FWordEnded; }
  int WordIndex() const { return FWordIndex; }
  void SetWordIndex(int value) { FWordIndex = value; }
  int WrapOffset() const { return FWrapOffset; }
  bool IsEmpty() const;
  int GetEndOffset() const { return FWrapOffset + static_cast<int>(FText.size()); }
  int GetMaxOffset() const { return GetEndOffset() - (FWordEnded ? 0 : 1); }
  bool Same(int wordIndex, int offset) const {
    return wordIndex == FWordIndex && FWrapOffset <= offset && offset <= GetEndOffset();
  }

 private:
  void JoinText();

  RefPtr<TdxPDFTextGlyphs> FGlyphs;
  size_t FFirst, FCount;
  bool FWordEnded;
  int FWordIndex = 0;
  int FWrapOffset;
};
using TdxPDFTextWordPartPtr = RefPtr<TdxPDFTextWordPart>;
using TdxPDFTextWordPartList = std::vector<TdxPDFTextWordPartPtr>;

class TdxPDFTextWord : public TdxPDFTextObject {
 public:
  explicit TdxPDFTextWord(TdxPDFTextWordPartList parts);
  // A word on one line (nearly all of them), without a list.
  explicit TdxPDFTextWord(TdxPDFTextWordPartPtr part);
  std::span<const TdxPDFTextWordPartPtr> Parts() const {
    if (!FPart) return FWordPartList;
    return {&FPart, 1};
  }
  // A word of one part reads its part's text.
  const std::u16string& Text() const override { return FPart ? FPart->Text() : FText; }
  int Index() const { return FIndex; }
  // Numbers the word and each of its parts.
  void SetIndex(int value);
  // The same characters in the same boxes: text drawn twice ("fake bold").
  bool Overlap(const TdxPDFTextWord& other) const;

 private:
  int FIndex = 0;
  // The one part, or none and the list of the others (two or more, or none).
  TdxPDFTextWordPartPtr FPart;
  TdxPDFTextWordPartList FWordPartList;
};
using TdxPDFTextWordPtr = RefPtr<TdxPDFTextWord>;
using TdxPDFTextWordList = std::vector<TdxPDFTextWordPtr>;

// A line: the words that start on it (left to right) and the parts on it.
class TdxPDFTextLine : public TdxPDFTextObject {
 public:
  TdxPDFTextLine(TdxPDFTextWordList words, TdxPDFTextWordPartList parts);
  const TdxPDFTextWordList& Words() const { return FWordList; }
  const TdxPDFTextWordPartList& Parts() const { return FWordPartList; }
  // Made on first use: a page's text is mostly read whole, not by lines.
  const std::u16string& Text() const override;
  const TdxPDFOrientedRect& Bounds() const override;

  TdxPDFPageTextRange GetTextRange() const;
  TdxPDFTextPosition FindTextPosition(int pageIndex, TdxPointF point) const;
  TdxPDFPageTextRange FindTextRange(int pageIndex, const TdxRectF& rect) const;
  // Boxes over parts startPart..endPart (-1: from part 0; endOffset -1: to
  // each part's end); with split a wide gap starts a new box.
  TdxPDFOrientedRectList GetRangeBounds(int startPartIndex, int startOffset, bool split,
                                        int endOffset, int endPartIndex) const;
  TdxPDFOrientedRectList GetRangeBoundsToEnd(int startPartIndex, int startOffset, bool split) const;
  bool Contains(int wordIndex, int offset) const;

 private:
  TdxPDFTextWordList FWordList;
  TdxPDFTextWordPartList FWordPartList;
  mutable std::once_flag FTextOnce, FBoundsOnce;
  mutable std::u16string FLineText;
  mutable TdxPDFOrientedRect FLineBounds = TdxPDFOrientedRect::Empty();
};
using TdxPDFTextLinePtr = RefPtr<TdxPDFTextLine>;

class TdxPDFTextLineList {
 public:
  std::vector<TdxPDFTextLinePtr> Lines;
  // All words of all lines in line order.
  TdxPDFTextWordList GetWordList() const;
  // The line under the point, widened by the expansion (x only first).
  bool Find(TdxPointF point, int pageIndex, TdxPointF expansion, TdxPDFTextLine*& line) const;
  TdxPDFTextPosition FindStartTextPosition(TdxPointF point, int pageIndex,
                                           TdxPointF expansion) const;
};

// Recognised text to strings, in reading order.
class TdxPDFRecognizedTextUtils {
 public:
  static std::u16string ConvertToString(TdxPDFPageTextPosition start, TdxPDFPageTextPosition end,
                                        const TdxPDFTextWordPart& part);
  static std::u16string ConvertToString(TdxPDFPageTextPosition start, TdxPDFPageTextPosition end,
                                        const TdxPDFTextLine& line);
  static std::u16string ConvertToString(TdxPDFPageTextPosition start, TdxPDFPageTextPosition end,
                                        const TdxPDFTextLineList& lines);
  static void AppendLines(TdxBiDiStringBuilder& builder, TdxPDFPageTextPosition start,
                          const TdxPDFTextLineList& lines, TdxPDFPageTextPosition end);
  static void AppendLine(TdxBiDiStringBuilder& builder, TdxPDFPageTextPosition start,
                         const TdxPDFTextLine& line, TdxPDFPageTextPosition end);
  static void AppendPart(TdxBiDiStringBuilder& builder, TdxPDFPageTextPosition start,
                         const TdxPDFTextWordPart& part, TdxPDFPageTextPosition end);
};
