#include "pdf/base/containers/command_operand_stack.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"

RefPtr<TdxPDFBase> TdxPDFCommandOperandStack::PopAsObject() {
  if (FStack.empty()) {
    TdxPDFUtils::RaiseTestException("Stack is empty");
    return nullptr;
  }
  RefPtr<TdxPDFBase> result = std::move(FStack.back());
  FStack.pop_back();
  return result;
}

RefPtr<TdxPDFArray> TdxPDFCommandOperandStack::PopAsArray() {
  RefPtr<TdxPDFBase> object = PopAsObject();
  return RefPtr<TdxPDFArray>(PDFCast<TdxPDFArray>(object.get()));
}

int64_t TdxPDFCommandOperandStack::PopAsInteger() {
  RefPtr<TdxPDFBase> object = PopAsObject();
  if (object && object->ObjectType() == otInteger) return static_cast<TdxPDFInteger*>(object.get())->Value();
  return 0;
}

float TdxPDFCommandOperandStack::PopAsSingle() {
  RefPtr<TdxPDFBase> object = PopAsObject();
  if (object && (object->ObjectType() == otDouble || object->ObjectType() == otInteger))
    return static_cast<float>(static_cast<TdxPDFNumericObject*>(object.get())->AsDouble());
  return 0;
}

std::string TdxPDFCommandOperandStack::PopAsString() {
  RefPtr<TdxPDFBase> object = PopAsObject();
  if (object && (object->ObjectType() == otName || object->ObjectType() == otString))
    return static_cast<TdxPDFString*>(object.get())->Value();
  return {};
}

TBytes TdxPDFCommandOperandStack::PopAsBytes() { return ToBytes(PopAsString()); }

std::string TdxPDFCommandOperandStack::TryPopLastName() {
  if (FStack.empty()) {
    TdxPDFUtils::RaiseTestException("List index out of bounds");
    return {};
  }
  TdxPDFBase* top = FStack.back().get();
  if (top->ObjectType() == otName || top->ObjectType() == otString) return PopAsString();
  return {};
}
