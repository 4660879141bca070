/*
 * Pushes and pops operands whose values sit directly in the stack entry, except for value arrays,
 * whose contents lie in FArrays. An array's entry carries no index: the topmost one on the stack
 * always matches FArrays[FArrayCount - 1], so whatever drops such an entry must lower FArrayCount
 * too. The typed pops try PopNumber first, which makes no object, and fall back on PopAsObject for
 * the rest.
 */
#include "pdf/base/containers/command_operand_stack.h"

#include <algorithm>
#include <utility>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"

RefPtr<TdxPDFBase> TdxPDFCommandOperandStack::PopAsObject() {
  if (FStack.empty()) {
    TdxPDFUtils::RaiseTestException("Stack is empty");
    return nullptr;
  }
  TOperand operand = std::move(FStack.back());
  FStack.pop_back();
  switch (operand.Kind) {
    case okInteger:
      return MakeRef<TdxPDFInteger>(operand.Integer);
    case okReal:
      return MakeRef<TdxPDFDouble>(operand.Real);
    case okValueArray: {
      // The objects the general reading of the array would have made.
      const TdxPDFValueArray& values = FArrays[--FArrayCount];
      auto array = MakeRef<TdxPDFArray>();
      for (const TdxPDFValueArray::TElement& e : values.Elements) {
        if (e.IsString)
          array->Add(MakeRef<TdxPDFString>(values.Bytes.substr(e.Offset, e.Length)));
        else if (e.IsReal)
          array->Add(MakeRef<TdxPDFDouble>(e.Real));
        else
          array->Add(MakeRef<TdxPDFInteger>(e.Integer));
      }
      return array;
    }
    default:
      return std::move(operand.Object);
  }
}

void TdxPDFCommandOperandStack::PushValueArray(TdxPDFValueArray& array) {
  if (FArrayCount == FArrays.size()) FArrays.emplace_back();
  TdxPDFValueArray& slot = FArrays[FArrayCount++];
  // The swap hands the slot's old buffers to the caller, who can fill them again with fewer
  // allocations.
  std::swap(slot, array);
  array.Clear();
  FStack.push_back({nullptr, okValueArray});
}

void TdxPDFCommandOperandStack::Pop() {
  if (FStack.empty()) return;
  if (FStack.back().Kind == okValueArray) --FArrayCount;
  FStack.pop_back();
}

// A negative count, or one not below the current depth, changes nothing.
void TdxPDFCommandOperandStack::KeepNewest(int count) {
  if (count < 0 || Count() <= count) return;
  auto end = FStack.end() - count;
  // Counts the arrays among the entries to drop. With A, 5, B, C on the stack, all but 5 arrays,
  // and count 2, one goes: the rotation makes A, B, C into B, C, A, and FArrayCount falls to 2,
  // leaving A's slot spare.
  size_t arrays = static_cast<size_t>(std::count_if(
      FStack.begin(), end, [](const TOperand& operand) { return operand.Kind == okValueArray; }));
  // The arrays that go are the oldest: the rest move to the front, keeping their order.
  std::rotate(FArrays.begin(), FArrays.begin() + static_cast<std::ptrdiff_t>(arrays),
              FArrays.begin() + static_cast<std::ptrdiff_t>(FArrayCount));
  FArrayCount -= arrays;
  FStack.erase(FStack.begin(), end);
}

bool TdxPDFCommandOperandStack::PopNumber(TOperand& number) {
  if (FStack.empty() || (FStack.back().Kind != okInteger && FStack.back().Kind != okReal))
    return false;
  number = FStack.back();
  FStack.pop_back();
  return true;
}

RefPtr<TdxPDFArray> TdxPDFCommandOperandStack::PopAsArray() {
  RefPtr<TdxPDFBase> object = PopAsObject();
  return RefPtr<TdxPDFArray>(PDFCast<TdxPDFArray>(object.get()));
}

int64_t TdxPDFCommandOperandStack::PopAsInteger() {
  TOperand number;
  // A real is popped as well but yields 0, not its truncated value: 2.5 gives 0.
  if (PopNumber(number)) return number.Kind == okInteger ? number.Integer : 0;
  RefPtr<TdxPDFBase> object = PopAsObject();
  if (object && object->ObjectType() == otInteger)
    return static_cast<TdxPDFInteger*>(object.get())->Value();
  return 0;
}

// Accepts both kinds of number; any other operand is still consumed and gives 0.
float TdxPDFCommandOperandStack::PopAsSingle() {
  TOperand number;
  if (PopNumber(number))
    return static_cast<float>(number.Kind == okReal ? number.Real
                                                    : static_cast<double>(number.Integer));
  RefPtr<TdxPDFBase> object = PopAsObject();
  if (object && (object->ObjectType() == otDouble || object->ObjectType() == otInteger))
    return static_cast<float>(static_cast<TdxPDFNumericObject*>(object.get())->AsDouble());
  return 0;
}

std::string TdxPDFCommandOperandStack::PopAsString() {
  TOperand number;
  // A number is consumed without being turned into text, so the result is empty.
  if (PopNumber(number)) return {};
  RefPtr<TdxPDFBase> object = PopAsObject();
  if (object && (object->ObjectType() == otName || object->ObjectType() == otString))
    return static_cast<TdxPDFString*>(object.get())->Value();
  return {};
}

TBytes TdxPDFCommandOperandStack::PopAsBytes() {
  return ToBytes(PopAsString());
}

std::string TdxPDFCommandOperandStack::TryPopLastName() {
  if (FStack.empty()) {
    TdxPDFUtils::RaiseTestException("List index out of bounds");
    return {};
  }
  // Object is null for numbers and value arrays, so they fail the test below and stay on the
  // stack.
  TdxPDFBase* top = FStack.back().Object.get();
  if (top && (top->ObjectType() == otName || top->ObjectType() == otString)) return PopAsString();
  return {};
}
