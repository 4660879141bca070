#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_base.h"
#include "platform/bytes.h"

class TdxPDFArray;

// An array of numbers and strings alone, as the arrays of text shown with
// glyph positioning are, read as values: the strings' bytes lie in one buffer.
struct TdxPDFValueArray {
  struct TElement {
    bool IsString = false;
    bool IsReal = false;
    // A string's bytes: Bytes from Offset, Length of them.
    size_t Offset = 0, Length = 0;
    int64_t Integer = 0;
    double Real = 0;
  };
  std::string Bytes;
  std::vector<TElement> Elements;
  void Clear() {
    Bytes.clear();
    Elements.clear();
  }
};

// The content parser's operand stack; owns the operands still on it.
// Numbers, most operands by far, and arrays of values are kept as values: an
// object is made of one only when it is popped as an object.
class TdxPDFCommandOperandStack : public TdxPDFReferencedObject {
 public:
  void Push(RefPtr<TdxPDFBase> object) { FStack.push_back({std::move(object), okObject}); }
  void PushInteger(int64_t value) { FStack.push_back({nullptr, okInteger, value}); }
  void PushReal(double value) { FStack.push_back({nullptr, okReal, 0, value}); }
  // Takes the array's values, giving it the room of an array popped before.
  void PushValueArray(TdxPDFValueArray& array);
  // The operand on top when it is an array of values, else null; Pop drops it.
  const TdxPDFValueArray* TopValueArray() const {
    return !FStack.empty() && FStack.back().Kind == okValueArray ? &FArrays[FArrayCount - 1]
                                                                 : nullptr;
  }
  void Pop();
  // Null on an empty stack.
  RefPtr<TdxPDFBase> PopAsObject();
  // The operand when it is an array, else null.
  RefPtr<TdxPDFArray> PopAsArray();
  int64_t PopAsInteger();
  float PopAsSingle();
  // A name's or string's value (bytes), else empty.
  std::string PopAsString();
  TBytes PopAsBytes();
  // A name or string is popped; any other operand stays.
  std::string TryPopLastName();
  void Clear() {
    FStack.clear();
    FArrayCount = 0;
  }
  // Takes the oldest operands (the bottom ones) away, keeping the newest count.
  void KeepNewest(int count);
  int Count() const { return static_cast<int>(FStack.size()); }

 private:
  enum TOperandKind : uint8_t { okObject, okInteger, okReal, okValueArray };
  struct TOperand {
    RefPtr<TdxPDFBase> Object;
    TOperandKind Kind;
    int64_t Integer = 0;
    double Real = 0;
  };
  // The number on top, popped; false, popping nothing, for an object or none.
  bool PopNumber(TOperand& number);
  std::vector<TOperand> FStack;
  // The arrays of values on the stack, bottom first, in the first
  // FArrayCount slots; the slots after them keep their room for the next.
  std::vector<TdxPDFValueArray> FArrays;
  size_t FArrayCount = 0;
};
