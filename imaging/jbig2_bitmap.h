#pragma once

#include <cstdint>

#include "platform/bytes.h"

// Combination operators of regions and symbols composed onto a bitmap.
enum TdxJBIG2ComposeOperator : uint8_t {
  jcoOr = 0,
  jcoAnd = 1,
  jcoXor = 2,
  jcoXnor = 3,
  jcoReplace = 4
};

// The work and memory of one decode. Every bitmap and every stretch of
// decoding is charged here, so that a hostile stream stops early.
class TdxJBIG2Budget {
 public:
  // Work for data of this many bytes in that many segments.
  TdxJBIG2Budget(int64_t dataBytes, int64_t segmentCount);
  // The silent abort once the work is spent.
  void Charge(int64_t units);
  // Checks a bitmap of width × height before it is made and charges its memory.
  void ChargeBitmap(int64_t width, int64_t height);
  void ReleaseBitmap(int64_t width, int64_t height);
  int64_t GetRemainingWork() const { return FWork; }

 private:
  int64_t FWork;
  int64_t FMemory;
};

// A 1-bit bitmap: rows of Stride bytes, bit 7 leftmost, 1 = black. Serves as
// the page, regions and symbols.
class TdxJBIG2Bitmap {
 public:
  TdxJBIG2Bitmap() = default;
  // All 0; sizes are checked and charged to the budget (which must outlive it).
  TdxJBIG2Bitmap(int64_t width, int64_t height, TdxJBIG2Budget* budget);
  ~TdxJBIG2Bitmap();
  TdxJBIG2Bitmap(TdxJBIG2Bitmap&& other) noexcept;
  TdxJBIG2Bitmap& operator=(TdxJBIG2Bitmap&& other) noexcept;
  TdxJBIG2Bitmap(const TdxJBIG2Bitmap&) = delete;
  TdxJBIG2Bitmap& operator=(const TdxJBIG2Bitmap&) = delete;

  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  int64_t GetStride() const { return FStride; }
  const TBytes& GetData() const { return FData; }
  uint8_t* Row(int y) { return FData.data() + y * FStride; }
  const uint8_t* Row(int y) const { return FData.data() + y * FStride; }

  // 0 outside the bitmap.
  int GetPixel(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
    return (FData[size_t(y * FStride + (x >> 3))] >> (7 - (x & 7))) & 1;
  }
  // Ignored outside the bitmap.
  void SetPixel(int64_t x, int64_t y, int value) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    uint8_t& byte = FData[size_t(y * FStride + (x >> 3))];
    uint8_t mask = uint8_t(0x80 >> (x & 7));
    byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
  }
  void Fill(int value);
  // Composes source with its top-left pixel at (x, y); what falls outside is dropped.
  void Compose(const TdxJBIG2Bitmap& source, int64_t x, int64_t y, TdxJBIG2ComposeOperator op);
  // Grows or shrinks to the height, new rows filled with the value.
  void SetHeight(int64_t height, int value);

 private:
  TdxJBIG2Budget* FBudget = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  int64_t FStride = 0;
  TBytes FData;
};
