#pragma once

#include <cstdint>
#include <vector>

// The MQ encoder of the arithmetic-coded image formats, used by tests to make
// coded data that the decoder must read back.
class TMQEncoder {
 public:
  TMQEncoder();
  // Codes one decision in contexts[index] (state × 2 + MPS).
  void Encode(std::vector<uint8_t>& contexts, int index, int decision);
  // Flushes and returns the coded bytes, ending with the 0xFF 0xAC marker.
  std::vector<uint8_t> Finish();

 private:
  void RenormE();
  void ByteOut();

  std::vector<uint8_t> FOut;  // FOut[0] is the byte before the start, never kept
  uint32_t FA = 0x8000;
  uint32_t FC = 0;
  int FCt = 12;
};
