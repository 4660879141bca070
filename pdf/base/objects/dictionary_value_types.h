#pragma once

#include <cstdint>
#include <initializer_list>

// How an end of a line or polyline annotation is drawn; files store it by name
// ("None", "Square", "Circle", "Diamond", "OpenArrow", "ClosedArrow", "Butt",
// "ROpenArrow", "RClosedArrow", "Slash", in this order).
enum TdxPDFAnnotationLineEndingStyle {
  lesNone,
  lesSquare,
  lesCircle,
  lesDiamond,
  lesOpenArrow,
  lesClosedArrow,
  lesButt,
  lesROpenArrow,
  lesRClosedArrow,
  lesSlash
};

// The flags of an interactive form's /SigFlags.
enum TdxPDFSignatureFlag { sfNone, sfSignaturesExist, sfAppendOnly };

// A set of signature flags; bit n stands for the flag of ordinal n.
struct TdxPDFSignatureFlags {
  uint8_t FBits = 0;

  TdxPDFSignatureFlags() = default;
  TdxPDFSignatureFlags(std::initializer_list<TdxPDFSignatureFlag> flags) {
    for (TdxPDFSignatureFlag flag : flags) Include(flag);
  }
  bool Contains(TdxPDFSignatureFlag flag) const { return (FBits >> flag) & 1; }
  void Include(TdxPDFSignatureFlag flag) { FBits = static_cast<uint8_t>(FBits | (1u << flag)); }
  void Exclude(TdxPDFSignatureFlag flag) { FBits = static_cast<uint8_t>(FBits & ~(1u << flag)); }
  bool IsEmpty() const { return FBits == 0; }
  bool operator==(const TdxPDFSignatureFlags&) const = default;
};
