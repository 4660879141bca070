#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/bytes.h"

// Immutable bytes that are either owned or a view into a larger buffer (the
// document's copy of its file) whose owner the view keeps alive. Copies share.
class TSharedBytes {
 public:
  TSharedBytes() = default;
  TSharedBytes(TBytes bytes) {  // NOLINT: owned bytes convert implicitly
    if (bytes.empty()) return;
    auto owned = std::make_shared<const TBytes>(std::move(bytes));
    FData = owned->data();
    FSize = owned->size();
    FOwner = std::move(owned);
  }
  TSharedBytes(std::shared_ptr<const void> owner, const uint8_t* data, size_t size)
      : FOwner(std::move(owner)), FData(data), FSize(size) {}

  const uint8_t* data() const { return FData; }
  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  const uint8_t* begin() const { return FData; }
  const uint8_t* end() const { return FData + FSize; }
  uint8_t operator[](size_t index) const { return FData[index]; }
  std::span<const uint8_t> Span() const { return {FData, FSize}; }
  operator std::span<const uint8_t>() const { return Span(); }  // NOLINT
  TBytes ToBytes() const { return TBytes(begin(), end()); }
  // Whoever keeps the bytes alive.
  const std::shared_ptr<const void>& Owner() const { return FOwner; }

 private:
  std::shared_ptr<const void> FOwner;
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
};
