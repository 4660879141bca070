#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/jbig2_bitmap.h"
#include "imaging/jbig2_symbols.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

// A segment of an embedded JBIG2 stream: its header and the span of its data.
struct TdxJBIG2SegmentHeader {
  uint32_t FNumber = 0;
  uint8_t FFlags = 0;
  std::vector<uint32_t> FReferredToSegments;
  uint32_t FPageAssociation = 0;
  int64_t FDataLength = 0;  // as declared (0xFFFFFFFF: not known)
  TByteSpan FData;
  // Exported symbols once a symbol dictionary is processed.
  TdxJBIG2SymbolList FSymbols;

  int GetType() const { return FFlags & 0x3F; }
  bool IsEOF() const { return GetType() == 51; }
};

// Reads segment headers one after another; the data spans point into the bytes read.
class TdxJBIG2SegmentReader {
 public:
  explicit TdxJBIG2SegmentReader(TByteSpan data) : FData(data) {}
  bool IsEOF() const { return FPosition >= FData.size(); }
  // The next segment, or nullopt when its header is cut off by the data's end.
  // A header whose referred-to list cannot fit the data raises the silent abort.
  std::optional<TdxJBIG2SegmentHeader> ReadSegment();

 private:
  TByteSpan FData;
  size_t FPosition = 0;
};

// Decodes the page of an embedded stream and its globals.
class TdxJBIG2PageDecoder {
 public:
  // imageSize: the PDF image's size the result must fit; 0 × 0 when not known.
  TdxJBIG2PageDecoder(TByteSpan data, const TBytes* globals, TdxSize imageSize);
  // The page bitmap's bytes inverted (0 black); raises on any failure.
  TBytes Decode();

 private:
  void ReadSegments(TByteSpan data, bool global);
  // False after the end of the page.
  bool ProcessSegment(TdxJBIG2SegmentHeader& segment, bool global);
  TdxJBIG2SymbolList ReferredSymbols(const TdxJBIG2SegmentHeader& segment) const;
  void ProcessPageInformation(const TdxJBIG2SegmentHeader& segment);
  void ProcessEndOfStripe(const TdxJBIG2SegmentHeader& segment);
  void ProcessGenericRegion(const TdxJBIG2SegmentHeader& segment);
  void ProcessTextRegion(const TdxJBIG2SegmentHeader& segment);
  void ProcessSymbolDictionary(TdxJBIG2SegmentHeader& segment);
  void ComposeOntoPage(const TdxJBIG2Bitmap& region, int64_t x, int64_t y,
                       TdxJBIG2ComposeOperator op);
  TBytes GetResult() const;

  TByteSpan FData;
  const TBytes* FGlobals;
  TdxSize FImageSize;
  std::unique_ptr<TdxJBIG2Budget> FBudget;
  std::vector<std::unique_ptr<TdxJBIG2SegmentHeader>> FGlobalSegments;
  std::vector<std::unique_ptr<TdxJBIG2SegmentHeader>> FPageSegments;
  std::map<uint32_t, TdxJBIG2SegmentHeader*> FSegments;
  std::unique_ptr<TdxJBIG2Bitmap> FPage;
  bool FPageHeightKnown = true;
  int FPageDefaultPixel = 0;
};
