#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/jbig2_bitmap.h"
#include "imaging/mq_decoder.h"

// The arithmetic decoding procedures of one JBIG2 segment: the MQ state over
// the segment's coded data, the integer contexts, the symbol-identifier
// contexts and the generic and refinement pixel contexts.
class TdxJBIG2Decoder {
 public:
  // symbolCount sizes the identifier contexts (the smallest n with 2^n ≥ count).
  TdxJBIG2Decoder(TByteSpan data, int64_t symbolCount, TdxJBIG2Budget* budget);

  // Integers (out-of-band gives nullopt).
  std::optional<int64_t> DecodeAI() { return DecodeInteger(FIaai); }
  std::optional<int64_t> DecodeDH() { return DecodeInteger(FIadh); }
  std::optional<int64_t> DecodeDS() { return DecodeInteger(FIads); }
  std::optional<int64_t> DecodeDT() { return DecodeInteger(FIadt); }
  std::optional<int64_t> DecodeDW() { return DecodeInteger(FIadw); }
  std::optional<int64_t> DecodeEX() { return DecodeInteger(FIaex); }
  std::optional<int64_t> DecodeFS() { return DecodeInteger(FIafs); }
  std::optional<int64_t> DecodeIT() { return DecodeInteger(FIait); }
  std::optional<int64_t> DecodeRDH() { return DecodeInteger(FIardh); }
  std::optional<int64_t> DecodeRDW() { return DecodeInteger(FIardw); }
  std::optional<int64_t> DecodeRDX() { return DecodeInteger(FIardx); }
  std::optional<int64_t> DecodeRDY() { return DecodeInteger(FIardy); }
  std::optional<int64_t> DecodeRI() { return DecodeInteger(FIari); }
  // A symbol identifier of the identifier length.
  int64_t DecodeID();
  int DecodeGB(int context) { return FState.Decode(FGb.data(), context); }
  // The state and the generic region's contexts, for a loop that holds the
  // state's registers (TdxArithmeticState::BeginRun).
  TdxArithmeticState& State() { return FState; }
  uint8_t* GbContexts() { return FGb.data(); }
  int DecodeGR(int context) { return FState.Decode(FGr.data(), context); }

  int GetIdLength() const { return FIdLength; }
  TdxJBIG2Budget* GetBudget() const { return FBudget; }

 private:
  std::optional<int64_t> DecodeInteger(std::vector<uint8_t>& contexts);

  TdxJBIG2Budget* FBudget;
  TdxArithmeticState FState;
  std::vector<uint8_t> FIaai, FIadh, FIads, FIadt, FIadw, FIaex, FIafs, FIait, FIardh, FIardw,
      FIardx, FIardy, FIari;
  int FIdLength = 0;
  std::vector<uint8_t> FIaid;
  std::vector<uint8_t> FGb, FGr;
};
