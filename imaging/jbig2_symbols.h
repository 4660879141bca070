#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/jbig2_arithmetic_decoder.h"
#include "imaging/jbig2_bitmap.h"
#include "imaging/jbig2_region_decoders.h"

using TdxJBIG2Symbol = std::shared_ptr<const TdxJBIG2Bitmap>;
using TdxJBIG2SymbolList = std::vector<TdxJBIG2Symbol>;

// Where a symbol instance's position refers to on the symbol.
enum TdxJBIG2Corner : uint8_t {
  jbcBottomLeft = 0,
  jbcTopLeft = 1,
  jbcBottomRight = 2,
  jbcTopRight = 3
};

// A text region with arithmetic coding: symbol instances placed in strips.
struct TdxJBIG2TextRegionParameters {
  int64_t Width = 0;
  int64_t Height = 0;
  int64_t InstanceCount = 0;
  int LogStrips = 0;
  TdxJBIG2Corner ReferenceCorner = jbcTopLeft;
  bool Transposed = false;
  TdxJBIG2ComposeOperator CombinationOperator = jcoOr;
  int DefaultPixel = 0;
  int DsOffset = 0;
  bool Refine = false;
  int RefinementTemplate = 0;
  TdxJBIG2AdaptivePixel RefinementAdaptive[2] = {{-1, -1}, {-1, -1}};
};

// The region's bitmap; identifiers outside the symbols end the decode.
TdxJBIG2Bitmap DecodeJBIG2TextRegion(TdxJBIG2Decoder& decoder,
                                     const TdxJBIG2TextRegionParameters& parameters,
                                     const TdxJBIG2SymbolList& symbols);

struct TdxJBIG2SymbolDictionaryParameters {
  bool RefinementAggregate = false;
  int Template = 0;
  TdxJBIG2AdaptivePixel Adaptive[4] = {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
  int RefinementTemplate = 0;
  TdxJBIG2AdaptivePixel RefinementAdaptive[2] = {{-1, -1}, {-1, -1}};
  int64_t ExportedCount = 0;
  int64_t NewCount = 0;
};

// The exported symbols of a dictionary coded in the data (after its header).
TdxJBIG2SymbolList DecodeJBIG2SymbolDictionary(TByteSpan data,
                                               const TdxJBIG2SymbolDictionaryParameters& parameters,
                                               const TdxJBIG2SymbolList& inputSymbols,
                                               TdxJBIG2Budget* budget);
