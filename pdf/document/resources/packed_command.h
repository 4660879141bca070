#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>

#include "pdf/document/resources/custom_command.h"

// A command class whose commands a command list keeps as a few 32-bit words
// (their numbers) instead of an object each: a page of millions of path
// operators would otherwise cost an allocation, a vtable and a count per
// operator. A packed command is built again from its words when it is used.
struct TdxPDFPackedCommandClass {
  // Room that Build needs: no packed class is larger.
  static constexpr size_t MaxSize = 96;
  static constexpr int MaxWords = 8;

  const std::type_info* Type;
  int WordCount;
  // The command made from its words in the storage (MaxSize bytes, aligned
  // as max_align_t); the caller destroys it.
  TdxPDFCustomCommand* (*Build)(void* storage, const uint32_t* words);
  TdxPDFCustomCommandPtr (*Make)(const uint32_t* words);
  // Its number among the packed classes, 1 to 255; 0 when there was no room
  // left and its commands stay objects.
  uint8_t Kind;
};

// The packed class of a kind; null for 0 or a kind never registered.
const TdxPDFPackedCommandClass* PDFPackedCommandClass(uint8_t kind);
// Numbers the class (once per class); 0 when all kinds are taken.
uint8_t PDFRegisterPackedCommandClass(const TdxPDFPackedCommandClass* cls);

// The packed class of T: T(const uint32_t* words) rebuilds what
// T::Pack(words) wrote, T::PackedWordCount words.
template <class T>
const TdxPDFPackedCommandClass* PDFPackedClassOf() {
  static_assert(sizeof(T) <= TdxPDFPackedCommandClass::MaxSize &&
                alignof(T) <= alignof(std::max_align_t));
  static_assert(T::PackedWordCount <= TdxPDFPackedCommandClass::MaxWords);
  static const TdxPDFPackedCommandClass* record = [] {
    auto* cls = new TdxPDFPackedCommandClass{
        &typeid(T), T::PackedWordCount,
        [](void* storage, const uint32_t* words) -> TdxPDFCustomCommand* {
          return new (storage) T(words);
        },
        [](const uint32_t* words) -> TdxPDFCustomCommandPtr { return MakeRef<T>(words); }, 0};
    cls->Kind = PDFRegisterPackedCommandClass(cls);
    return cls;
  }();
  return record;
}

// The words of the numbers a packed command keeps.
namespace PDFPackedWords {
inline uint32_t FromFloat(float value) {
  return std::bit_cast<uint32_t>(value);
}
inline float ToFloat(uint32_t word) {
  return std::bit_cast<float>(word);
}
inline void FromDouble(double value, uint32_t* words) {
  std::memcpy(words, &value, 8);
}
inline double ToDouble(const uint32_t* words) {
  double value;
  std::memcpy(&value, words, 8);
  return value;
}
inline void FromInteger(int64_t value, uint32_t* words) {
  std::memcpy(words, &value, 8);
}
inline int64_t ToInteger(const uint32_t* words) {
  int64_t value;
  std::memcpy(&value, words, 8);
  return value;
}
}  // namespace PDFPackedWords

// Declares that the commands of a class are kept packed in N words; the
// class (or a base) packs them with Pack and rebuilds them with a constructor
// from the words.
#define QV_PDF_PACKED_COMMAND(TClass, N)                            \
 public:                                                            \
  static constexpr int PackedWordCount = N;                         \
  const TdxPDFPackedCommandClass* GetPackedClass() const override { \
    return PDFPackedClassOf<TClass>();                              \
  }
