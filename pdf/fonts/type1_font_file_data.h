#pragma once

#include <cstdint>
#include <memory>

#include "platform/bytes.h"

class TdxPDFDictionary;

// An embedded Type 1 program split into its clear-text part (up to and one
// byte past "eexec"), its encrypted part and its trailing part (the zeros and
// "cleartomark"), without PFB segment headers. Copies share the bytes.
struct TdxPDFType1FontFileData {
  int32_t FCipherTextLength = 0;
  std::shared_ptr<const TBytes> FData;
  bool FIsNull = true;
  int32_t FNullSegmentLength = 0;
  int32_t FPlainTextLength = 0;

  // The program under the descriptor's /FontFile, split by /Length1 to
  // /Length3; null without /FontFile; the silent abort when a length is
  // missing, negative, or more than the data holds.
  static TdxPDFType1FontFileData Parse(const TdxPDFDictionary* descriptor);
  // The split of a program (a PFB image is de-segmented first); the lengths
  // are adjusted to where "eexec" and "cleartomark" stand.
  static TdxPDFType1FontFileData Create(TBytes data, int64_t plainTextLength,
                                        int64_t cipherTextLength, int64_t nullSegmentLength);
  // At least two bytes, 0x80 0x01: the header of a PFB segment of type 1.
  static bool IsPfbData(const TBytes& data);

  bool IsNull() const { return FIsNull; }
  const TBytes& Data() const;
  void Reset();
};
