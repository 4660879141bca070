#pragma once

#include <cstdint>

// A number with 22 fraction bits, so that image resampling works on integers.
// Sums and products wrap on 32-bit overflow.
struct TdxPDFFixedPointNumber {
  int32_t FValue = 0;

  // The value times 2^22, rounded half to even.
  static TdxPDFFixedPointNumber Create(float value);

  TdxPDFFixedPointNumber operator+(TdxPDFFixedPointNumber other) const {
    return FromRaw(static_cast<uint32_t>(FValue) + static_cast<uint32_t>(other.FValue));
  }
  TdxPDFFixedPointNumber operator*(int32_t factor) const {
    return FromRaw(static_cast<uint32_t>(FValue) * static_cast<uint32_t>(factor));
  }
  TdxPDFFixedPointNumber& operator+=(TdxPDFFixedPointNumber other) { return *this = *this + other; }

  // Rounded to an integer taken as unsigned: 255 from 256 up, so a value below -0.5 gives 255.
  uint8_t RoundToByte() const {
    uint32_t rounded = (static_cast<uint32_t>(FValue) + (1u << 21)) >> 22;
    return rounded >= 256 ? 255 : static_cast<uint8_t>(rounded);
  }

 private:
  static TdxPDFFixedPointNumber FromRaw(uint32_t raw) {
    TdxPDFFixedPointNumber result;
    result.FValue = static_cast<int32_t>(raw);
    return result;
  }
};
