#include "imaging/jpx_code_block_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "imaging/imaging_limits.h"
#include "imaging/jpx_exception.h"
#include "imaging/mq_decoder.h"

namespace {

// Per coefficient: which of its eight neighbours are significant (the low byte
// indexes the zero-coding table), the signs of the four direct ones, and its
// own state. A coefficient becoming significant sets these bits in its
// neighbours, so that a visit reads one flag word and no neighbour.
enum : uint16_t {
  kW = 1 << 0,
  kE = 1 << 1,
  kN = 1 << 2,
  kS = 1 << 3,
  kNW = 1 << 4,
  kNE = 1 << 5,
  kSW = 1 << 6,
  kSE = 1 << 7,
  kNeighbours = 0xFF,
  kWNegative = 1 << 8,
  kENegative = 1 << 9,
  kNNegative = 1 << 10,
  kSNegative = 1 << 11,
  kSignificant = 1 << 12,
  kRefined = 1 << 13,
  kVisited = 1 << 14,
};

// A flag bit in each of the four flags of a stripe column, read as one word.
constexpr uint64_t Lanes(uint16_t bits) {
  return uint64_t(bits) * 0x0001000100010001ull;
}

constexpr int kRunLengthContext = 17;
constexpr int kUniformContext = 18;
constexpr int kCodeBlockResetContexts = 0x02;
constexpr int kCodeBlockVerticallyCausal = 0x08;
constexpr int kCodeBlockSegmentationSymbols = 0x20;

// Zero-coding context labels by orientation (0: LL and LH, 1: HL, 2: HH) and
// the neighbour bits.
using TZeroContexts = std::array<std::array<uint8_t, 256>, 3>;
TZeroContexts BuildZeroContexts() {
  TZeroContexts table{};
  for (int kind = 0; kind < 3; ++kind)
    for (int bits = 0; bits < 256; ++bits) {
      const int h = !!(bits & kW) + !!(bits & kE);
      const int v = !!(bits & kN) + !!(bits & kS);
      const int d = !!(bits & kNW) + !!(bits & kNE) + !!(bits & kSW) + !!(bits & kSE);
      int result;
      if (kind == 2) {  // HH
        const int hv = h + v;
        if (d >= 3)
          result = 8;
        else if (d == 2)
          result = hv >= 1 ? 7 : 6;
        else if (d == 1)
          result = hv >= 2 ? 5 : hv == 1 ? 4 : 3;
        else
          result = hv >= 2 ? 2 : hv;
      } else {
        // LL and LH by the horizontal count first; HL by the vertical.
        const int a = kind == 1 ? v : h, b = kind == 1 ? h : v;
        if (a == 2)
          result = 8;
        else if (a == 1)
          result = b >= 1 ? 7 : d >= 1 ? 6 : 5;
        else if (b == 2)
          result = 4;
        else if (b == 1)
          result = 3;
        else
          result = d >= 2 ? 2 : d;
      }
      table[size_t(kind)][size_t(bits)] = uint8_t(result);
    }
  return table;
}

// Sign-coding context (low bits) and the bit to flip it with (0x80), by the
// significance and signs of the four direct neighbours (SignIndex).
std::array<uint8_t, 256> BuildSignContexts() {
  std::array<uint8_t, 256> table{};
  for (int index = 0; index < 256; ++index) {
    auto contribution = [index](int significant, int negative) {
      return (index & significant) ? ((index & negative) ? -1 : 1) : 0;
    };
    // Bits 0-3: W, E, N, S significant; bits 4-7: their signs.
    const int h = std::clamp(contribution(1, 16) + contribution(2, 32), -1, 1);
    const int v = std::clamp(contribution(4, 64) + contribution(8, 128), -1, 1);
    static constexpr uint8_t kLabels[3][3] = {{13, 12, 11}, {10, 9, 10}, {11, 12, 13}};
    const int flip = (h < 0 || (h == 0 && v < 0)) ? 0x80 : 0;
    table[size_t(index)] = uint8_t(kLabels[1 - h][1 - v] | flip);
  }
  return table;
}

const TZeroContexts kZeroContexts = BuildZeroContexts();
const std::array<uint8_t, 256> kSignContexts = BuildSignContexts();

inline int SignIndex(uint16_t flag) {
  return (flag & 0x0F) | ((flag >> 4) & 0xF0);
}

// A context's probability state with its MPS, and where each decision
// leads; contexts point at these, so that a decision costs no index
// arithmetic. The same states as TdxArithmeticQeConsts.
struct TMQState {
  uint32_t Qe;  // shifted left by 16
  uint32_t Mps;
  const TMQState* NextMps;
  const TMQState* NextLps;
};

using TMQStates = std::array<TMQState, 2 * TdxArithmeticQeConsts::Count>;
TMQStates BuildStates(const TMQStates& self) {
  TMQStates states{};
  for (int index = 0; index < TdxArithmeticQeConsts::Count; ++index) {
    const TdxArithmeticQe& qe = TdxArithmeticQeConsts::GetValue(index);
    for (uint32_t mps = 0; mps < 2; ++mps) {
      TMQState& state = states[size_t(index * 2) + mps];
      state.Qe = qe.FQe;
      state.Mps = mps;
      state.NextMps = &self[size_t(qe.FMpsXor) + mps];
      state.NextLps = &self[size_t(qe.FLpsXor) + (mps ^ qe.FSwitch)];
    }
  }
  return states;
}
// Built in place: the states point into the table itself.
const TMQStates kStates = BuildStates(kStates);

const TMQState* StateOf(int index, int mps) {
  return &kStates[size_t(index * 2 + mps)];
}

// The MQ decoder's registers, kept in a local of each pass so that the
// compiler holds them in registers. The same arithmetic as TdxArithmeticState
// over data followed by two 0xFF bytes, which stop the reader as a marker.
struct TMQDecoder {
  uint32_t A, C;
  int CT;
  const uint8_t* P;  // the byte B0 of the byte-in procedure; B1 is P[1]
};

[[gnu::always_inline]] inline void ByteIn(TMQDecoder& m) {
  if (m.P[0] != 0xFF) {
    ++m.P;
    m.C += 0xFF00u - (uint32_t(m.P[0]) << 8);
    m.CT = 8;
  } else if (m.P[1] < 0x90) {
    ++m.P;
    m.C += 0xFE00u - (uint32_t(m.P[0]) << 9);
    m.CT = 7;
  } else {
    m.CT = 8;  // a marker: 1-bits from here on
  }
}

// Shifts A left until its top bit is set, bringing in bytes as C empties.
[[gnu::always_inline]] inline void Renormalize(TMQDecoder& m) {
  int shift = __builtin_clz(m.A);  // A > 0 here
  while (shift > m.CT) {
    m.A <<= m.CT;
    m.C <<= m.CT;
    shift -= m.CT;
    ByteIn(m);
  }
  m.A <<= shift;
  m.C <<= shift;
  m.CT -= shift;
}

[[gnu::always_inline]] inline int Decode(TMQDecoder& m, const TMQState*& context) {
  const TMQState* state = context;
  m.A -= state->Qe;
  if (m.C < m.A) {
    if (m.A & 0x80000000u) return int(state->Mps);
    // The MPS sub-interval, renormalised; smaller than Qe it is the LPS's.
    const bool exchange = m.A < state->Qe;
    context = exchange ? state->NextLps : state->NextMps;
    Renormalize(m);
    return int(state->Mps ^ exchange);
  }
  m.C -= m.A;
  const bool exchange = m.A < state->Qe;
  context = exchange ? state->NextMps : state->NextLps;
  m.A = state->Qe;
  Renormalize(m);
  return int(state->Mps ^ !exchange);
}

using TContexts = std::array<const TMQState*, 19>;

// Scratch memory of one thread, reused from block to block.
struct TScratch {
  std::vector<uint16_t> Flags;
  TBytes Data;
};

class TDecoder {
 public:
  TDecoder(const TdxJPXCodeBlock& block, TdxJPXSubBandKind kind, int style,
           TdxJPXCodeBlockCoefficients& result, TScratch& scratch)
      : FStyle(style),
        FCausal((style & kCodeBlockVerticallyCausal) != 0),
        FWidth(int(block.Width())),
        FHeight(int(block.Height())),
        FStripes((FHeight + 3) / 4),
        FStripeStride((size_t(FWidth) + 2) * 4),
        FZeroContexts(kZeroContexts[kind == sbHH   ? 2
                                    : kind == sbHL ? 1
                                                   : 0]
                          .data()),
        FResult(result) {
    // One stripe of border above and below, one column on each side.
    scratch.Flags.assign(FStripeStride * size_t(FStripes + 2), 0);
    FFlags = scratch.Flags.data() + FStripeStride + 4;
    FResult.Width = FWidth;
    FResult.Height = FHeight;
    FResult.Values.assign(size_t(FWidth) * FHeight, 0);
    FValues = FResult.Values.data();
    // The segment followed by two 0xFF; an empty one reads as the
    // arithmetic state reads it, without its first bytes.
    const TBytes& encoded = block.FEncodedData;
    TBytes& data = scratch.Data;
    data.clear();
    if (encoded.empty()) data.assign({0, 0});
    data.insert(data.end(), encoded.begin(), encoded.end());
    data.push_back(0xFF);
    data.push_back(0xFF);
    FMQ = {0x80000000u, 0, 0, data.data()};
    if (!encoded.empty()) {
      FMQ.C = uint32_t(data[0] ^ 0xFF) << 16;
      ByteIn(FMQ);
      FMQ.C <<= 7;
      FMQ.CT -= 7;
    }
    ResetContexts();
  }

  void Run(const TdxJPXCodeBlock& block) {
    const int passes = block.FCodingPassCount;
    // The first pass reaches one plane, each further plane starts with a
    // significance pass; a magnitude has a bit for each plane reached.
    const int reachedPlanes = passes == 0 ? 0 : 1 + (passes + 1) / 3;
    if (block.FZeroBitPlanes + reachedPlanes > TdxImagingLimits::JPXMaxBitPlanes)
      JPXRaiseInvalidFormat();
    int type = 2;
    for (int pass = 0; pass < passes; ++pass) {
      type = pass == 0 ? 2 : (pass - 1) % 3;
      if (type == 0)
        SignificancePass();
      else if (type == 1)
        RefinementPass();
      else
        CleanupPass();
      if (FStyle & kCodeBlockResetContexts) ResetContexts();
    }
    // Bit-planes decoded per coefficient: every coefficient has one per
    // finished plane; in an unfinished plane, those its passes reached have one more.
    const int lastPlane = passes <= 1 ? 0 : (passes - 2) / 3 + 1;
    const int planes = passes == 0 ? 0 : lastPlane + (type == 2 ? 1 : 0);
    const uint16_t reached = type == 0 ? kVisited : type == 1 ? (kVisited | kSignificant) : 0;
    const uint8_t base = uint8_t(block.FZeroBitPlanes + planes);
    FResult.BasePlanes = base;
    FResult.AllBasePlanes = reached == 0;
    if (FResult.AllBasePlanes) return;
    FResult.BitPlanes.resize(size_t(FWidth) * FHeight);
    uint8_t* bitPlanes = FResult.BitPlanes.data();
    for (int y = 0; y < FHeight; ++y) {
      const uint16_t* flag = FFlags + size_t(y >> 2) * FStripeStride + (y & 3);
      for (int x = 0; x < FWidth; ++x, flag += 4)
        *bitPlanes++ = uint8_t(base + ((*flag & reached) ? 1 : 0));
    }
  }

 private:
  void ResetContexts() {
    FContexts.fill(StateOf(0, 0));
    FContexts[0] = StateOf(4, 0);
    FContexts[kRunLengthContext] = StateOf(3, 0);
    FContexts[kUniformContext] = StateOf(46, 0);
  }

  // Marks the coefficient whose flag is f, at `Lane` of its stripe column,
  // significant, and tells its neighbours.
  template <int Lane>
  [[gnu::always_inline]] void MakeSignificant(uint16_t* f, bool negative) {
    f[-4] |= uint16_t(kE | (negative ? kENegative : 0));
    f[4] |= uint16_t(kW | (negative ? kWNegative : 0));
    // Below a stripe's last row lies the next stripe; with vertically causal
    // contexts that stripe does not look up.
    if (Lane > 0 || !FCausal) {
      uint16_t* north = Lane > 0 ? f - 1 : f - FStripeStride + 3;
      north[0] |= uint16_t(kS | (negative ? kSNegative : 0));
      north[-4] |= kSE;
      north[4] |= kSW;
    }
    uint16_t* south = Lane < 3 ? f + 1 : f + FStripeStride - 3;
    south[0] |= uint16_t(kN | (negative ? kNNegative : 0));
    south[-4] |= kNE;
    south[4] |= kNW;
    *f |= kSignificant;
  }

  // Decodes the sign of the coefficient that has just become significant.
  template <int Lane>
  [[gnu::always_inline]] void DecodeSign(TMQDecoder& mq, TContexts& contexts, uint16_t* f,
                                         int32_t* value) {
    const uint8_t entry = kSignContexts[size_t(SignIndex(*f))];
    const bool negative = (Decode(mq, contexts[entry & 0x1F]) ^ (entry >> 7)) != 0;
    MakeSignificant<Lane>(f, negative);
    *value = negative ? -1 : 1;
  }
  // One coefficient of the significance pass: coded when insignificant with
  // a significant neighbour.
  template <int Lane>
  [[gnu::always_inline]] void SignificanceStep(TMQDecoder& mq, TContexts& contexts,
                                               uint16_t* column, int32_t* value) {
    uint16_t* f = column + Lane;
    if ((*f & kSignificant) || !(*f & kNeighbours)) return;
    *f |= kVisited;
    if (Decode(mq, contexts[FZeroContexts[*f & kNeighbours]]))
      DecodeSign<Lane>(mq, contexts, f, value);
  }

  // One coefficient of the refinement pass: significant before this plane.
  [[gnu::always_inline]] void RefinementStep(TMQDecoder& mq, TContexts& contexts, uint16_t* f,
                                             int32_t* value) {
    if ((*f & (kSignificant | kVisited)) != kSignificant) return;
    const int context = (*f & kRefined) ? 16 : 14 + ((*f & kNeighbours) != 0);
    const int bit = Decode(mq, contexts[context]);
    *value = *value < 0 ? 2 * *value - bit : 2 * *value + bit;
    *f |= kRefined;
  }

  // One coefficient of the cleanup pass: every one not coded yet in this plane.
  template <int Lane>
  [[gnu::always_inline]] void CleanupStep(TMQDecoder& mq, TContexts& contexts, uint16_t* column,
                                          int32_t* value) {
    uint16_t* f = column + Lane;
    if (*f & (kSignificant | kVisited)) return;
    if (Decode(mq, contexts[FZeroContexts[*f & kNeighbours]]))
      DecodeSign<Lane>(mq, contexts, f, value);
  }

  // Calls visit(mq, contexts, column, values, rows, lanes) for every stripe
  // column (its flags, its first value, its row count and its four flags
  // read as one word), with the decoder's registers and contexts in locals.
  template <typename TVisit>
  [[gnu::always_inline]] void ForEachColumn(TVisit visit) {
    TMQDecoder mq = FMQ;
    TContexts contexts = FContexts;
    for (int stripe = 0; stripe < FStripes; ++stripe) {
      const int y0 = stripe * 4, rows = std::min(4, FHeight - y0);
      uint16_t* column = FFlags + size_t(stripe) * FStripeStride;
      int32_t* values = FValues + size_t(y0) * size_t(FWidth);
      for (int x = 0; x < FWidth; ++x, column += 4, ++values) {
        uint64_t lanes;
        std::memcpy(&lanes, column, sizeof lanes);
        visit(mq, contexts, column, values, rows, lanes);
      }
    }
    FMQ = mq;
    FContexts = contexts;
  }

  // Calls step(lane) with each of the first `rows` lanes as a constant.
  template <typename TStep>
  [[gnu::always_inline]] static void ForLanes(int rows, TStep step) {
    using std::integral_constant;
    step(integral_constant<int, 0>());
    if (rows > 1) step(integral_constant<int, 1>());
    if (rows > 2) step(integral_constant<int, 2>());
    if (rows > 3) step(integral_constant<int, 3>());
  }

  void SignificancePass() {
    const size_t w = size_t(FWidth);
    ForEachColumn([&](TMQDecoder & mq, TContexts & contexts, uint16_t * column, int32_t * values,
                      int rows, uint64_t lanes) __attribute__((always_inline)) {
      // No significant neighbour anywhere in the column: nothing to code.
      if (!(lanes & Lanes(kNeighbours))) return;
      ForLanes(
          rows, [&](auto lane) __attribute__((always_inline)) {
            SignificanceStep<lane.value>(mq, contexts, column, values + lane.value * w);
          });
    });
  }

  void RefinementPass() {
    const size_t w = size_t(FWidth);
    ForEachColumn([&](TMQDecoder & mq, TContexts & contexts, uint16_t * column, int32_t * values,
                      int rows, uint64_t lanes) __attribute__((always_inline)) {
      if (!(lanes & Lanes(kSignificant))) return;
      ForLanes(
          rows, [&](auto lane) __attribute__((always_inline)) {
            RefinementStep(mq, contexts, column + lane.value, values + lane.value * w);
          });
    });
  }

  void CleanupPass() {
    const size_t w = size_t(FWidth);
    ForEachColumn([&](TMQDecoder & mq, TContexts & contexts, uint16_t * column, int32_t * values,
                      int rows, uint64_t lanes) __attribute__((always_inline)) {
      // A whole column of insignificant coefficients without significant
      // neighbours, not yet visited: one run-length decision.
      if (rows == 4 && !(lanes & Lanes(kNeighbours | kSignificant | kVisited))) {
        if (!Decode(mq, contexts[kRunLengthContext])) return;
        int lane = Decode(mq, contexts[kUniformContext]) << 1;
        lane |= Decode(mq, contexts[kUniformContext]);
        // The first significant one; those after it are coded as usual.
        switch (lane) {
          case 0:
            DecodeSign<0>(mq, contexts, column, values);
            CleanupStep<1>(mq, contexts, column, values + w);
            CleanupStep<2>(mq, contexts, column, values + 2 * w);
            CleanupStep<3>(mq, contexts, column, values + 3 * w);
            break;
          case 1:
            DecodeSign<1>(mq, contexts, column + 1, values + w);
            CleanupStep<2>(mq, contexts, column, values + 2 * w);
            CleanupStep<3>(mq, contexts, column, values + 3 * w);
            break;
          case 2:
            DecodeSign<2>(mq, contexts, column + 2, values + 2 * w);
            CleanupStep<3>(mq, contexts, column, values + 3 * w);
            break;
          default:
            DecodeSign<3>(mq, contexts, column + 3, values + 3 * w);
            break;
        }
        return;  // nothing was visited in this column
      }
      ForLanes(
          rows, [&](auto lane) __attribute__((always_inline)) {
            CleanupStep<lane.value>(mq, contexts, column, values + lane.value * w);
          });
      if (lanes & Lanes(kVisited)) {
        std::memcpy(&lanes, column, sizeof lanes);
        lanes &= ~Lanes(kVisited);
        std::memcpy(column, &lanes, sizeof lanes);
      }
    });
    if (FStyle & kCodeBlockSegmentationSymbols) {
      TMQDecoder mq = FMQ;
      for (int i = 0; i < 4; ++i) Decode(mq, FContexts[kUniformContext]);
      FMQ = mq;
    }
  }

  int FStyle;
  bool FCausal;
  int FWidth, FHeight, FStripes;
  size_t FStripeStride;
  const uint8_t* FZeroContexts;
  TdxJPXCodeBlockCoefficients& FResult;
  uint16_t* FFlags = nullptr;  // at column 0 of stripe 0
  int32_t* FValues = nullptr;
  TMQDecoder FMQ{};
  TContexts FContexts{};
};

}  // namespace

void TdxJPXCoefficientBitModel::Decode(const TdxJPXCodeBlock& block, TdxJPXSubBandKind kind,
                                       int codeBlockStyle, TdxJPXCodeBlockCoefficients& result) {
  thread_local TScratch scratch;
  TDecoder decoder(block, kind, codeBlockStyle, result, scratch);
  decoder.Run(block);
}
