// Arithmetic of the PostScript interpreter: the operators of the font
// programs' clear text and the whole calculator set of PDF functions. An
// operation without a defined result (division by zero, the root of a
// negative number) drops its operands and pushes nothing.
#include <cmath>

#include "pdf/postscript/postscript_operator_support.h"

using namespace postscript;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pops two operands as PDF objects (a dictionary or mark ends the run).
struct TOperands {
  // The top of the stack is the second operand, so B is popped first: "10 3 sub" has A = 10 and B
  // = 3. Both are off the stack before any check, which is why an operator that returns early has
  // already dropped them.
  RefPtr<TdxPDFReferencedObject> A, B;
  explicit TOperands(TdxPDFPostScriptInterpreter& interpreter) {
    B = interpreter.Stack().Pop();
    A = interpreter.Stack().Pop();
    PostScriptRequirePDFObject(A.get());
    PostScriptRequirePDFObject(B.get());
  }
  bool BothNumbers() const { return PostScriptIsNumber(A.get()) && PostScriptIsNumber(B.get()); }
  bool BothIntegers() const { return PostScriptIsInteger(A.get()) && PostScriptIsInteger(B.get()); }
  double ValueA() const { return PostScriptNumericValue(A.get()); }
  double ValueB() const { return PostScriptNumericValue(B.get()); }
};

// The one-operand counterpart of TOperands, with the same check.
RefPtr<TdxPDFReferencedObject> PopOperand(TdxPDFPostScriptInterpreter& interpreter) {
  RefPtr<TdxPDFReferencedObject> operand = interpreter.Stack().Pop();
  PostScriptRequirePDFObject(operand.get());
  return operand;
}

// Pushes f(x) for a number x when the result is finite; nothing otherwise.
template <class F>
void UnaryReal(TdxPDFPostScriptInterpreter& interpreter, F f) {
  RefPtr<TdxPDFReferencedObject> operand = PopOperand(interpreter);
  if (!PostScriptIsNumber(operand.get())) return;
  // f returns NaN to say that there is no result. For "-4 sqrt" the finite check below then fails
  // and nothing is pushed.
  double result = f(PostScriptNumericValue(operand.get()));
  if (std::isfinite(result)) PushReal(interpreter, result);
}

// Integers stay integers; reals are rounded by f.
template <class F>
void Rounding(TdxPDFPostScriptInterpreter& interpreter, F f) {
  RefPtr<TdxPDFReferencedObject> operand = PopOperand(interpreter);
  // The integer object itself goes back, so large values lose no digits through a double. A real
  // stays a real: 2.7 floored is 2.0. Anything that is not a number is dropped.
  if (PostScriptIsInteger(operand.get()))
    interpreter.Stack().Push(operand);
  else if (PostScriptIsNumber(operand.get()))
    PushReal(interpreter, f(PostScriptNumericValue(operand.get())));
}

}  // namespace

// The macro supplies the interpreter that the body uses. The result is a real even for an integer
// operand: -7 gives 7.0.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptAbsOperator, "abs") {
  RefPtr<TdxPDFReferencedObject> operand = PopOperand(interpreter);
  double value = PostScriptNumericValue(operand.get());
  // An integer equal to dxPDFUndefinedNumber keeps its value and sign instead of going through
  // fabs.
  if (PostScriptIsInteger(operand.get()) && value == dxPDFUndefinedNumber)
    PushReal(interpreter, value);
  else
    PushReal(interpreter, std::fabs(value));
}

// The sum is a real even for two integers, unlike in sub: "1 2 add" pushes 3.0.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptAddOperator, "add") {
  TOperands operands(interpreter);
  PushReal(interpreter, operands.ValueA() + operands.ValueB());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptSubOperator, "sub") {
  TOperands operands(interpreter);
  int64_t difference;
  // Two integers give an exact integer, "5 3 sub" pushing 2, unless the difference overflows 64
  // bits; then it is computed as a real. BothIntegers must come first, because the casts rely on
  // it.
  if (operands.BothIntegers() &&
      !__builtin_sub_overflow(static_cast<TdxPDFInteger*>(operands.A.get())->Value(),
                              static_cast<TdxPDFInteger*>(operands.B.get())->Value(), &difference))
    PushInteger(interpreter, difference);
  else
    PushReal(interpreter, operands.ValueA() - operands.ValueB());
}

// The product is a real, so "3 4 mul" pushes 12.0.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptMulOperator, "mul") {
  TOperands operands(interpreter);
  if (operands.BothNumbers()) PushReal(interpreter, operands.ValueA() * operands.ValueB());
}

// Division is real even between integers: "1 2 div" pushes 0.5. Use idiv for a whole quotient.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptDivOperator, "div") {
  TOperands operands(interpreter);
  if (operands.BothNumbers() && operands.ValueB() != 0)
    PushReal(interpreter, operands.ValueA() / operands.ValueB());
}

// The quotient is cut toward zero, so "-7 2 idiv" pushes -3.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptIdivOperator, "idiv") {
  TOperands operands(interpreter);
  int64_t a, b;
  if (!IntegerValue(operands.A.get(), a) || !IntegerValue(operands.B.get(), b) || b == 0) return;
  // The one quotient that does not fit wraps, as two's complement does.
  PushInteger(interpreter, b == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(a)) : a / b);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptModOperator, "mod") {
  TOperands operands(interpreter);
  int64_t a, b;
  if (!IntegerValue(operands.A.get(), a) || !IntegerValue(operands.B.get(), b) || b == 0) return;
  // The remainder takes the sign of the dividend: "-5 3 mod" pushes -2. A divisor of -1 is
  // answered directly, because the smallest 64-bit integer % -1 is undefined in C++.
  PushInteger(interpreter, b == -1 ? 0 : a % b);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptNegOperator, "neg") {
  RefPtr<TdxPDFReferencedObject> operand = PopOperand(interpreter);
  // Integers stay integers, unlike in abs. Negating as unsigned avoids signed overflow, and the
  // smallest 64-bit integer comes back unchanged.
  if (auto* integer = dynamic_cast<TdxPDFInteger*>(operand.get()))
    PushInteger(interpreter, static_cast<int64_t>(0 - static_cast<uint64_t>(integer->Value())));
  else if (PostScriptIsNumber(operand.get()))
    PushReal(interpreter, -PostScriptNumericValue(operand.get()));
}

// Cuts toward zero but pushes a real: 3.7 gives 3.0 and -3.7 gives -3.0.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptCviOperator, "cvi") {
  RefPtr<TdxPDFReferencedObject> operand = PopOperand(interpreter);
  double value = PostScriptNumericValue(operand.get());
  if (!std::isnan(value)) PushReal(interpreter, std::trunc(value));
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptCvrOperator, "cvr") {
  PushReal(interpreter, PostScriptNumericValue(PopOperand(interpreter).get()));
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptSqrtOperator, "sqrt") {
  UnaryReal(interpreter, [](double x) { return x >= 0 ? std::sqrt(x) : NAN; });
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptSinOperator, "sin") {
  // Operands are in degrees. Whole turns are removed before the conversion to radians, which keeps
  // large angles precise: 750 becomes 30 and gives about 0.5.
  UnaryReal(interpreter, [](double x) { return std::sin(std::fmod(x, 360.0) * kPi / 180); });
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptCosOperator, "cos") {
  // Reduced like sin. Since kPi is rounded, 90 gives a tiny number rather than an exact 0.
  UnaryReal(interpreter, [](double x) { return std::cos(std::fmod(x, 360.0) * kPi / 180); });
}

// Natural logarithm; zero is refused along with negative numbers.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptLnOperator, "ln") {
  UnaryReal(interpreter, [](double x) { return x > 0 ? std::log(x) : NAN; });
}

// Base ten: 100 gives 2 and 0.01 gives -2.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptLogOperator, "log") {
  UnaryReal(interpreter, [](double x) { return x > 0 ? std::log10(x) : NAN; });
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptAtanOperator, "atan") {
  TOperands operands(interpreter);
  // Two zeros define no angle, though atan2 would return 0 for them, so they are refused here.
  if (!operands.BothNumbers() || (operands.ValueA() == 0 && operands.ValueB() == 0)) return;
  double angle = std::atan2(operands.ValueA(), operands.ValueB()) * 180 / kPi;
  // atan2 gives -180 to 180 degrees, and negative angles move up a turn: "-1 0 atan" is -90 and
  // becomes 270.
  if (angle < 0) angle += 360;
  if (std::isfinite(angle)) PushReal(interpreter, angle);
}

// A is the base and B the exponent: "9 0.5 exp" pushes 3. A negative base with a fractional
// exponent gives NaN and "0 -1 exp" infinity; neither is pushed.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptExpOperator, "exp") {
  TOperands operands(interpreter);
  if (!operands.BothNumbers()) return;
  double result = std::pow(operands.ValueA(), operands.ValueB());
  if (std::isfinite(result)) PushReal(interpreter, result);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptFloorOperator, "floor") {
  Rounding(interpreter, [](double x) { return std::floor(x); });
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptCeilingOperator, "ceiling") {
  Rounding(interpreter, [](double x) { return std::ceil(x); });
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptRoundOperator, "round") {
  // Halves go up, toward positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would
  // give -3.
  Rounding(interpreter, [](double x) { return std::floor(x + 0.5); });
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptTruncateOperator, "truncate") {
  // Drops the fraction, so -3.7 gives -3 where floor gives -4.
  Rounding(interpreter, [](double x) { return std::trunc(x); });
}

// No matrix is applied: the two operands return as reals in their old order, with B on top again.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptDTransformOperator, "dtransform") {
  TOperands operands(interpreter);
  PushReal(interpreter, operands.ValueA());
  PushReal(interpreter, operands.ValueB());
}

// An operator class defined above becomes known to the factory through its line here, so a new one
// needs both.
void RegisterPostScriptArithmeticOperators(TdxPDFPostScriptOperatorFactory& factory) {
  Register<TdxPDFPostScriptAbsOperator>(factory);
  Register<TdxPDFPostScriptAddOperator>(factory);
  Register<TdxPDFPostScriptCvrOperator>(factory);
  Register<TdxPDFPostScriptSubOperator>(factory);
  Register<TdxPDFPostScriptMulOperator>(factory);
  Register<TdxPDFPostScriptCviOperator>(factory);
  Register<TdxPDFPostScriptDivOperator>(factory);
  Register<TdxPDFPostScriptDTransformOperator>(factory);
  Register<TdxPDFPostScriptExpOperator>(factory);
  // The rest of the calculator set.
  Register<TdxPDFPostScriptIdivOperator>(factory);
  Register<TdxPDFPostScriptModOperator>(factory);
  Register<TdxPDFPostScriptNegOperator>(factory);
  Register<TdxPDFPostScriptSqrtOperator>(factory);
  Register<TdxPDFPostScriptSinOperator>(factory);
  Register<TdxPDFPostScriptCosOperator>(factory);
  Register<TdxPDFPostScriptAtanOperator>(factory);
  Register<TdxPDFPostScriptLnOperator>(factory);
  Register<TdxPDFPostScriptLogOperator>(factory);
  Register<TdxPDFPostScriptFloorOperator>(factory);
  Register<TdxPDFPostScriptCeilingOperator>(factory);
  Register<TdxPDFPostScriptRoundOperator>(factory);
  Register<TdxPDFPostScriptTruncateOperator>(factory);
}
