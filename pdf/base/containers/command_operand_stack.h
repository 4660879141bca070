#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_base.h"
#include "platform/bytes.h"

class TdxPDFArray;

// The content parser's operand stack; owns the operands still on it.
// Numbers, most operands by far, are kept as values: an object is made of
// one only when it is popped as an object.
class TdxPDFCommandOperandStack : public TdxPDFReferencedObject {
 public:
  void Push(RefPtr<TdxPDFBase> object) { FStack.push_back({std::move(object), okObject}); }
  void PushInteger(int64_t value) { FStack.push_back({nullptr, okInteger, value}); }
  void PushReal(double value) { FStack.push_back({nullptr, okReal, 0, value}); }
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
  void Clear() { FStack.clear(); }
  // Takes the oldest operands (the bottom ones) away, keeping the newest count.
  void KeepNewest(int count) {
    if (count >= 0 && Count() > count) FStack.erase(FStack.begin(), FStack.end() - count);
  }
  int Count() const { return static_cast<int>(FStack.size()); }

 private:
  enum TOperandKind : uint8_t { okObject, okInteger, okReal };
  struct TOperand {
    RefPtr<TdxPDFBase> Object;
    TOperandKind Kind;
    int64_t Integer = 0;
    double Real = 0;
  };
  // The number on top, popped; false, popping nothing, for an object or none.
  bool PopNumber(TOperand& number);
  std::vector<TOperand> FStack;
};
