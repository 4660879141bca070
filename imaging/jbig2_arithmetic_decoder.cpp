/*
 * Turns arithmetic-coded bits into integers and symbol identifiers. All procedures draw from one
 * coder state, so calls must follow the order in which the values were coded, while separate
 * context arrays let each kind of value adapt on its own. Work is charged to the shared budget
 * before the bits are read.
 */
#include "imaging/jbig2_arithmetic_decoder.h"

#include "pdf/base/utils/pdf_utils.h"

namespace {

constexpr size_t kIntegerContexts = 512;

}  // namespace

TdxJBIG2Decoder::TdxJBIG2Decoder(TByteSpan data, int64_t symbolCount, TdxJBIG2Budget* budget)
    : FBudget(budget),
      FState(data),
      FIaai(kIntegerContexts),
      FIadh(kIntegerContexts),
      FIads(kIntegerContexts),
      FIadt(kIntegerContexts),
      FIadw(kIntegerContexts),
      FIaex(kIntegerContexts),
      FIafs(kIntegerContexts),
      FIait(kIntegerContexts),
      FIardh(kIntegerContexts),
      FIardw(kIntegerContexts),
      FIardx(kIntegerContexts),
      FIardy(kIntegerContexts),
      FIari(kIntegerContexts),
      FGb(size_t(1) << 16),
      FGr(size_t(1) << 13) {
  while (FIdLength < 31 && (int64_t(1) << FIdLength) < symbolCount) ++FIdLength;
  // Identifier lengths beyond the symbols a bitmap budget allows are hostile.
  if (FIdLength > 24) TdxPDFUtils::Abort();
  FIaid.assign(size_t(1) << FIdLength, 0);
  budget->Charge(int64_t(1) << FIdLength);
}

std::optional<int64_t> TdxJBIG2Decoder::DecodeInteger(std::vector<uint8_t>& contexts) {
  FBudget->Charge(40);
  uint8_t* cx = contexts.data();
  int prev = 1;
  auto bit = [&]() {
    int d = FState.Decode(cx, prev);
    // The bits so far, behind a leading 1, index the contexts. From 256 on, bit 8 stays set above
    // the last eight bits, so the index never leaves 1..511.
    prev = prev < 256 ? (prev << 1) | d : (((prev << 1) | d) & 511) | 256;
    return d;
  };
  int s = bit();
  int bits, offset;
  if (!bit()) {
    bits = 2, offset = 0;
  } else if (!bit()) {
    // Prefix bits 1, 0 lead here: four value bits plus 4 cover 4 to 19, just after the 0 to 3 of
    // the shorter form.
    bits = 4, offset = 4;
  } else if (!bit()) {
    bits = 6, offset = 20;
  } else if (!bit()) {
    bits = 8, offset = 84;
  } else if (!bit()) {
    bits = 12, offset = 340;
  } else {
    bits = 32, offset = 4436;
  }
  int64_t value = 0;
  for (int i = 0; i < bits; ++i) value = (value << 1) | bit();
  value += offset;
  // Minus zero is no number; it is the out-of-band mark.
  if (s && value == 0) return std::nullopt;
  return s ? -value : value;
}

int64_t TdxJBIG2Decoder::DecodeID() {
  FBudget->Charge(FIdLength + 1);
  int64_t prev = 1;
  // Stays below 2^FIdLength while indexing, so it fits FIaid. With length 0 no bit is read and the
  // identifier is 0.
  for (int i = 0; i < FIdLength; ++i) prev = (prev << 1) | FState.Decode(FIaid.data(), int(prev));
  return prev - (int64_t(1) << FIdLength);
}
