#pragma once

#include <cstdint>

enum TdxPDFStringAlignment { saNear, saCenter, saFar };
enum TdxPDFHotkeyPrefix { hpNone, hpHide };
enum TdxPDFStringTrimming { stNone, stCharacter, stWord, stEllipsisCharacter, stEllipsisWord };

// How generated text is aligned, wrapped, trimmed and clipped in its box.
struct TdxPDFStringFormat {
  // A paragraph stays one line.
  static constexpr uint8_t NoWrap = 2;
  // Only whole lines count, and layout stops at the line count.
  static constexpr uint8_t LineLimit = 4;
  // The text is not clipped to its rectangle.
  static constexpr uint8_t NoClip = 8;
  // A sixth of the size, the margin of both sides by default.
  static constexpr double DefaultMarginFactor = 1.0 / 6;

  TdxPDFStringAlignment FAlignment = saNear;
  bool FDirectionRightToLeft = false;
  uint8_t FFormatFlags = 0;
  TdxPDFHotkeyPrefix FHotkeyPrefix = hpNone;
  double FLeadingMarginFactor = DefaultMarginFactor;
  TdxPDFStringAlignment FLineAlignment = saNear;
  // In glyph space; 0 leaves tabs unexpanded.
  double FTabStopInterval = 0;
  double FTrailingMarginFactor = DefaultMarginFactor;
  TdxPDFStringTrimming FTrimming = stCharacter;

  // The defaults with the flags.
  static TdxPDFStringFormat Create(uint8_t flags);
  static TdxPDFStringFormat Create() { return Create(0); }
  // Line limit and no clip, no margins, no trimming.
  static TdxPDFStringFormat CreateGenericTypographic();
  static TdxPDFStringFormat CreateGenericDefault() { return CreateGenericTypographic(); }

  bool HasFlag(uint8_t flag) const { return (FFormatFlags & flag) != 0; }
};
