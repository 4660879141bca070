// Comparisons, booleans and bits.
#include "pdf/base/objects/pdf_string.h"
#include "pdf/postscript/postscript_operator_support.h"

using namespace postscript;

namespace {

// Takes the two operands of a binary operator. B is popped first because it was pushed last, so in
// `5 3 gt` A is 5 and B is 3. The references keep both objects alive once they have left the
// stack.
struct TPair {
  RefPtr<TdxPDFReferencedObject> A, B;
  explicit TPair(TdxPDFPostScriptInterpreter& interpreter) {
    B = interpreter.Stack().Pop();
    A = interpreter.Stack().Pop();
    // A dictionary or mark ends the run here; null, which an empty stack gives, passes.
    PostScriptRequirePDFObject(A.get());
    PostScriptRequirePDFObject(B.get());
  }
  // An operand that is no number reads as dxPDFUndefinedNumber, so the ordering operators still
  // push a boolean for it.
  double ValueA() const { return PostScriptNumericValue(A.get()); }
  double ValueB() const { return PostScriptNumericValue(B.get()); }
};

// Compares by value within one kind: 1 equals 1.0, and strings match by their bytes whatever their
// subclass.
bool AreEqual(const TdxPDFReferencedObject* a, const TdxPDFReferencedObject* b) {
  if (PostScriptIsNumber(a) && PostScriptIsNumber(b))
    return PostScriptNumericValue(a) == PostScriptNumericValue(b);
  auto* boolA = dynamic_cast<const TdxPDFBoolean*>(a);
  auto* boolB = dynamic_cast<const TdxPDFBoolean*>(b);
  if (boolA && boolB) return boolA->Value() == boolB->Value();
  auto* textA = dynamic_cast<const TdxPDFString*>(a);
  auto* textB = dynamic_cast<const TdxPDFString*>(b);
  if (textA && textB) return textA->Value() == textB->Value();
  // What is left is compared by identity: two arrays with the same elements differ, and two nulls
  // are equal.
  return a == b;
}

// Booleans give a boolean, integers their bits; other operands are dropped.
template <class FBool, class FInt>
void Bitwise(TdxPDFPostScriptInterpreter& interpreter, FBool onBooleans, FInt onIntegers) {
  TPair pair(interpreter);
  auto* boolA = dynamic_cast<TdxPDFBoolean*>(pair.A.get());
  auto* boolB = dynamic_cast<TdxPDFBoolean*>(pair.B.get());
  int64_t a, b;
  // IntegerValue also takes a real without a fraction, so `6.0 3 and` gives 2. A boolean paired
  // with an integer matches neither case and leaves no result.
  if (boolA && boolB)
    PushBoolean(interpreter, onBooleans(boolA->Value(), boolB->Value()));
  else if (IntegerValue(pair.A.get(), a) && IntegerValue(pair.B.get(), b))
    PushInteger(interpreter, onIntegers(a, b));
}

}  // namespace

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptGeOperator, "ge") {
  TPair pair(interpreter);
  PushBoolean(interpreter, pair.ValueA() >= pair.ValueB());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptGtOperator, "gt") {
  TPair pair(interpreter);
  PushBoolean(interpreter, pair.ValueA() > pair.ValueB());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptLeOperator, "le") {
  TPair pair(interpreter);
  PushBoolean(interpreter, pair.ValueA() <= pair.ValueB());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptLtOperator, "lt") {
  TPair pair(interpreter);
  PushBoolean(interpreter, pair.ValueA() < pair.ValueB());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptEqOperator, "eq") {
  TPair pair(interpreter);
  PushBoolean(interpreter, AreEqual(pair.A.get(), pair.B.get()));
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptNeOperator, "ne") {
  TPair pair(interpreter);
  PushBoolean(interpreter, !AreEqual(pair.A.get(), pair.B.get()));
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptNotOperator, "not") {
  RefPtr<TdxPDFReferencedObject> operand = interpreter.Stack().Pop();
  PostScriptRequirePDFObject(operand.get());
  // Unlike `and` and `or`, this takes no reals: `5 not` gives -6, but `5.0 not` only drops its
  // operand.
  if (auto* value = dynamic_cast<TdxPDFBoolean*>(operand.get()))
    PushBoolean(interpreter, !value->Value());
  else if (auto* integer = dynamic_cast<TdxPDFInteger*>(operand.get()))
    PushInteger(interpreter, ~integer->Value());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptAndOperator, "and") {
  Bitwise(
      interpreter, [](bool a, bool b) { return a && b; },
      [](int64_t a, int64_t b) { return a & b; });
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptOrOperator, "or") {
  Bitwise(
      interpreter, [](bool a, bool b) { return a || b; },
      [](int64_t a, int64_t b) { return a | b; });
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptXorOperator, "xor") {
  Bitwise(
      interpreter, [](bool a, bool b) { return a != b; },
      [](int64_t a, int64_t b) { return a ^ b; });
}

// A positive shift goes left and a negative one right: `7 3 bitshift` gives 56, `-8 -1 bitshift`
// gives -4. The left shift works on the unsigned value because bits may run into the sign.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptBitShiftOperator, "bitshift") {
  TPair pair(interpreter);
  int64_t value, shift;
  if (!IntegerValue(pair.A.get(), value) || !IntegerValue(pair.B.get(), shift)) return;
  // C++ leaves a shift by 64 or more bits undefined, so these distances get their result directly:
  // 0, or -1 when a negative value goes right and only sign bits remain. The bounds also keep
  // -shift from overflowing.
  if (shift >= 64 || shift <= -64)
    PushInteger(interpreter, shift > 0 || value >= 0 ? 0 : -1);
  else if (shift >= 0)
    PushInteger(interpreter, static_cast<int64_t>(static_cast<uint64_t>(value) << shift));
  else
    PushInteger(interpreter, value >> -shift);
}

void RegisterPostScriptLogicOperators(TdxPDFPostScriptOperatorFactory& factory) {
  Register<TdxPDFPostScriptGeOperator>(factory);
  Register<TdxPDFPostScriptGtOperator>(factory);
  Register<TdxPDFPostScriptLeOperator>(factory);
  Register<TdxPDFPostScriptLtOperator>(factory);
  Register<TdxPDFPostScriptNotOperator>(factory);
  Register<TdxPDFPostScriptEqOperator>(factory);
  Register<TdxPDFPostScriptNeOperator>(factory);
  Register<TdxPDFPostScriptAndOperator>(factory);
  Register<TdxPDFPostScriptOrOperator>(factory);
  Register<TdxPDFPostScriptXorOperator>(factory);
  Register<TdxPDFPostScriptBitShiftOperator>(factory);
}
