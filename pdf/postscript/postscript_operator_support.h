#pragma once
// Helpers of the operator definitions: popping and pushing typed values and
// the declaration of one operator class.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "pdf/base/objects/pdf_value.h"
#include "pdf/postscript/postscript_interpreter.h"
#include "pdf/postscript/postscript_operator.h"
#include "pdf/postscript/postscript_operator_factory.h"

namespace postscript {

inline void PushReal(TdxPDFPostScriptInterpreter& interpreter, double value) {
  interpreter.Stack().Push(MakeRef<TdxPDFDouble>(value));
}
inline void PushInteger(TdxPDFPostScriptInterpreter& interpreter, int64_t value) {
  interpreter.Stack().Push(MakeRef<TdxPDFInteger>(value));
}
inline void PushBoolean(TdxPDFPostScriptInterpreter& interpreter, bool value) {
  interpreter.Stack().Push(MakeRef<TdxPDFBoolean>(value));
}

// A number as a 64-bit integer, truncated toward zero and clamped; false for NaN.
inline bool ToInteger(double value, int64_t& result) {
  if (std::isnan(value)) return false;
  constexpr double kLimit = 9.2e18;
  if (value >= kLimit)
    result = static_cast<int64_t>(kLimit);
  else if (value <= -kLimit)
    result = -static_cast<int64_t>(kLimit);
  else
    result = static_cast<int64_t>(value);
  return true;
}

// An integer operand, or a real with an integral value; false otherwise.
inline bool IntegerValue(const TdxPDFReferencedObject* object, int64_t& result) {
  if (auto* integer = dynamic_cast<const TdxPDFInteger*>(object)) {
    result = integer->Value();
    return true;
  }
  if (!PostScriptIsNumber(object)) return false;
  double value = PostScriptNumericValue(object);
  return std::trunc(value) == value && ToInteger(value, result);
}

template <class T>
RefPtr<TdxPDFPostScriptOperator> CreateOperator() {
  return MakeRef<T>();
}

template <class T>
void Register(TdxPDFPostScriptOperatorFactory& factory) {
  factory.RegisterOperator(T::Name, &CreateOperator<T>);
}

}  // namespace postscript

// Declares an operator class with its name and opens the body of Execute,
// which sees the interpreter as `interpreter`.
#define QV_POSTSCRIPT_OPERATOR(ClassName, OperatorName)                    \
  class ClassName : public TdxPDFPostScriptOperator {                      \
   public:                                                                 \
    static constexpr const char* Name = OperatorName;                      \
    std::string GetName() const override { return Name; }                  \
    void Execute(TdxPDFPostScriptInterpreter& interpreter) const override; \
  };                                                                       \
  void ClassName::Execute(TdxPDFPostScriptInterpreter& interpreter) const
