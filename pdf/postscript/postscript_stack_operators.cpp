// Stack manipulation and control flow.
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/postscript/postscript_limits.h"
#include "pdf/postscript/postscript_operator_support.h"

using namespace postscript;

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptPopOperator, "pop") {
  // On an empty stack this does nothing.
  interpreter.Stack().Pop();
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptExchangeOperator, "exch") {
  interpreter.Stack().Exchange();
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptDupOperator, "dup") {
  // Pushes a second reference to the same object, not a copy, so a change to a container shows
  // through both entries.
  interpreter.Stack().Push(interpreter.Stack().Peek());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptCopyOperator, "copy") {
  TdxPDFPostScriptStack& stack = interpreter.Stack();
  RefPtr<TdxPDFReferencedObject> operand = stack.Pop();
  int64_t count;
  // The type test comes first because IntegerValue alone would accept 2.0. A bad count is dropped
  // and nothing is copied.
  if (!PostScriptIsInteger(operand.get()) || !IntegerValue(operand.get(), count) || count < 0)
    return;
  if (count > stack.Count() || count > TdxPDFPostScriptLimits::PostScriptMaxObjectSize)
    TdxPDFUtils::Abort();
  // The index stays fixed because each push moves the next source entry to the same depth: for a b
  // with count 2, index 1 is a, then b, giving a b a b.
  for (int64_t i = 0; i < count; ++i) stack.Push(stack.PeekAtIndex(count - 1));
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptIndexOperator, "index") {
  TdxPDFPostScriptStack& stack = interpreter.Stack();
  // The operand is popped first, so 0 means the entry below it: `a b 1 index` pushes a. A fraction
  // is cut off.
  double value = stack.PopAsDouble();
  int64_t index;
  // NaN becomes -1, which lies outside the stack, so an empty entry is pushed as for any index out
  // of range.
  if (!ToInteger(value, index)) index = -1;
  stack.Push(stack.PeekAtIndex(index));
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptRollOperator, "roll") {
  TdxPDFPostScriptStack& stack = interpreter.Stack();
  int64_t j = 0, n = 0;
  bool valid = ToInteger(stack.PopAsDouble(), j);
  // The conversion stands before `&& valid` so that n is popped even when j was NaN.
  valid = ToInteger(stack.PopAsDouble(), n) && valid;
  // Nothing to rotate (n = 0 would divide by zero) or more than the stack holds.
  if (!valid || n <= 0 || n > stack.Count()) return;
  // The checks above meet Roll's precondition: `a b c 3 1 roll` leaves c a b.
  stack.Roll(n, j);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptMarkOperator, "mark") {
  interpreter.Stack().Push(MakeRef<TdxPDFPostScriptMark>());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptExecOperator, "exec") {
  // This reference keeps the procedure alive while it runs, since the stack no longer holds it. An
  // operand that is no array is dropped.
  RefPtr<TdxPDFReferencedObject> operand = interpreter.Stack().Pop();
  if (auto* procedure = dynamic_cast<TdxPDFArray*>(operand.get())) interpreter.Execute(procedure);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptIfOperator, "if") {
  RefPtr<TdxPDFReferencedObject> procedure = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> condition = interpreter.Stack().Pop();
  auto* value = dynamic_cast<TdxPDFBoolean*>(condition.get());
  auto* array = dynamic_cast<TdxPDFArray*>(procedure.get());
  // A condition that is no boolean, or a procedure that is no array, makes this do nothing; both
  // operands are gone by then.
  if (value && array && value->Value()) interpreter.Execute(array);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptIfElseOperator, "ifelse") {
  RefPtr<TdxPDFReferencedObject> second = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> first = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> condition = interpreter.Stack().Pop();
  auto* value = dynamic_cast<TdxPDFBoolean*>(condition.get());
  auto* array1 = dynamic_cast<TdxPDFArray*>(first.get());
  auto* array2 = dynamic_cast<TdxPDFArray*>(second.get());
  // Both branches must be arrays, even though only one will run.
  if (!value || !array1 || !array2) return;
  interpreter.Execute(value->Value() ? array1 : array2);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptForOperator, "for") {
  TdxPDFPostScriptStack& stack = interpreter.Stack();
  // Only a fully empty stack is passed over silently. With some operands missing, the pops give
  // null and the check below aborts.
  if (stack.Count() == 0) return;
  RefPtr<TdxPDFReferencedObject> procedure = stack.Pop();
  RefPtr<TdxPDFReferencedObject> limit = stack.Pop();
  RefPtr<TdxPDFReferencedObject> increment = stack.Pop();
  RefPtr<TdxPDFReferencedObject> initial = stack.Pop();
  auto* array = dynamic_cast<TdxPDFArray*>(procedure.get());
  if (!array || !PostScriptIsNumber(limit.get()) || !PostScriptIsNumber(increment.get()) ||
      !PostScriptIsNumber(initial.get()))
    TdxPDFUtils::Abort();
  // One real among the three makes the loop variable real throughout: `0 1 2` pushes integers, `0
  // 0.5 1` pushes 0.0, 0.5 and 1.0.
  bool integers = PostScriptIsInteger(initial.get()) && PostScriptIsInteger(increment.get()) &&
                  PostScriptIsInteger(limit.get());
  double x = PostScriptNumericValue(initial.get());
  double step = PostScriptNumericValue(increment.get());
  double last = PostScriptNumericValue(limit.get());
  // A zero step would never reach the limit.
  if (step == 0 || std::isnan(step)) return;
  // Each round counts against the run's budget, so a loop whose variable
  // stops moving (1e20 1 2e20, 0 1e-300 1) ends.
  while (step > 0 ? x <= last : x >= last) {
    // Counted here so that a loop over an empty procedure uses up the budget too.
    interpreter.CountOperation();
    int64_t value;
    if (integers && ToInteger(x, value))
      PushInteger(interpreter, value);
    else
      PushReal(interpreter, x);
    // The procedure finds the loop variable on top of the stack, and whatever it leaves there
    // stays for the next round.
    interpreter.Execute(array);
    // The variable is kept here, so the procedure cannot change it: `10 -4 1` gives 10, 6 and 2,
    // then stops at -2.
    x += step;
  }
}

// Makes these operators available by name; the registry's fill function calls this once for the
// group.
void RegisterPostScriptStackOperators(TdxPDFPostScriptOperatorFactory& factory) {
  Register<TdxPDFPostScriptIndexOperator>(factory);
  Register<TdxPDFPostScriptRollOperator>(factory);
  Register<TdxPDFPostScriptExchangeOperator>(factory);
  Register<TdxPDFPostScriptPopOperator>(factory);
  Register<TdxPDFPostScriptDupOperator>(factory);
  Register<TdxPDFPostScriptForOperator>(factory);
  Register<TdxPDFPostScriptMarkOperator>(factory);
  Register<TdxPDFPostScriptIfElseOperator>(factory);
  Register<TdxPDFPostScriptIfOperator>(factory);
  Register<TdxPDFPostScriptCopyOperator>(factory);
  Register<TdxPDFPostScriptExecOperator>(factory);
}
