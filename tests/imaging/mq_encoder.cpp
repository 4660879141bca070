/*
 * Turns binary decisions into arithmetic-coded bytes. Encode narrows the interval held in FA and
 * FC and updates the context; RenormE doubles both until FA has bit 15 set again, and ByteOut
 * moves finished bits to FOut whenever FCt runs out. Finish flushes what is left and appends the
 * marker, so it comes last and once.
 */
#include "tests/imaging/mq_encoder.h"

#include "imaging/mq_decoder.h"

TMQEncoder::TMQEncoder() : FOut{0} {}

void TMQEncoder::Encode(std::vector<uint8_t>& contexts, int index, int decision) {
  uint8_t& cx = contexts[index];
  const TdxArithmeticQe& row = TdxArithmeticQeConsts::GetValue(cx >> 1);
  uint32_t qe = row.FQe >> 16;
  int mps = cx & 1;
  if (decision == mps) {
    FA -= qe;
    if ((FA & 0x8000) == 0) {
      if (FA < qe)
        FA = qe;
      else
        FC += qe;
      cx = static_cast<uint8_t>(row.FMpsXor | mps);
      RenormE();
    } else {
      FC += qe;
    }
  } else {
    FA -= qe;
    if (FA < qe)
      FC += qe;
    else
      FA = qe;
    cx = static_cast<uint8_t>((row.FLpsXor | mps) ^ row.FSwitch);
    RenormE();
  }
}

void TMQEncoder::RenormE() {
  do {
    FA <<= 1;
    FC <<= 1;
    if (--FCt == 0) ByteOut();
  } while ((FA & 0x8000) == 0);
}

void TMQEncoder::ByteOut() {
  // Used only before push_back, which may move the vector's storage and leave b dangling.
  uint8_t& b = FOut.back();
  if (b == 0xFF) {
    FOut.push_back(static_cast<uint8_t>(FC >> 20));
    FC &= 0xFFFFF;
    FCt = 7;
  } else if (FC < 0x8000000) {
    FOut.push_back(static_cast<uint8_t>(FC >> 19));
    FC &= 0x7FFFF;
    FCt = 8;
  } else {
    ++b;
    if (b == 0xFF) {
      FC &= 0x7FFFFFF;
      FOut.push_back(static_cast<uint8_t>(FC >> 20));
      FC &= 0xFFFFF;
      FCt = 7;
    } else {
      // The cast drops the carry just added to b: 0x8000000 >> 19 is 0x100, stored as 0x00.
      FOut.push_back(static_cast<uint8_t>(FC >> 19));
      FC &= 0x7FFFF;
      FCt = 8;
    }
  }
}

std::vector<uint8_t> TMQEncoder::Finish() {
  uint32_t temp = FC + FA;
  FC |= 0xFFFF;
  if (FC >= temp) FC -= 0x8000;
  FC <<= FCt;
  ByteOut();
  FC <<= FCt;
  ByteOut();
  if (FOut.back() != 0xFF) FOut.push_back(0xFF);
  FOut.push_back(0xAC);
  return {FOut.begin() + 1, FOut.end()};
}
