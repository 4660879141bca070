/*
 * Runs PostScript objects: operands are pushed on the operand stack, operators are executed and
 * may call back into Execute for procedures. Each Execute opens an execution scope, which limits
 * the nesting and starts a new operation count only at the outermost level, so that nested runs
 * use up the same budget. Objects come from a list, a procedure or raw data; data is read one
 * object at a time, because operators may themselves take bytes from the parser. Arrays and
 * dictionaries are reported to the tracker, which breaks their cycles at the end.
 */
#include "pdf/postscript/postscript_interpreter.h"

#include <algorithm>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/postscript/postscript_limits.h"
#include "pdf/postscript/postscript_operator.h"

TdxPDFPostScriptInterpreter::TExecutionScope::TExecutionScope(
    TdxPDFPostScriptInterpreter& interpreter)
    : FInterpreter(interpreter) {
  if (FInterpreter.FExecutionDepth >= TdxPDFPostScriptLimits::PostScriptMaxExecutionDepth)
    TdxPDFUtils::Abort();
  if (FInterpreter.FExecutionDepth == 0) {
    FInterpreter.FOperationCount = 0;
    FInterpreter.FOperationBudget = TdxPDFPostScriptLimits::PostScriptOperationBudget;
  }
  ++FInterpreter.FExecutionDepth;
}

TdxPDFPostScriptInterpreter::TdxPDFPostScriptInterpreter()
    : FFontDirectory(MakeRef<TdxPDFPostScriptDictionary>()),
      FSystemDictionary(MakeRef<TdxPDFPostScriptDictionary>()),
      FUserDictionary(MakeRef<TdxPDFPostScriptDictionary>()) {
  FStack.SetTracker(&FTracker);
  FDictionaryStack.SetTracker(&FTracker);
  // These three are made here and not by a push, so the stacks would not report them by
  // themselves.
  FTracker.Track(FFontDirectory.get());
  FTracker.Track(FSystemDictionary.get());
  FTracker.Track(FUserDictionary.get());
}

// All of the interpreter's own references go before Collect, which spares whatever is held from
// outside; a dictionary still held here would keep its cycles.
TdxPDFPostScriptInterpreter::~TdxPDFPostScriptInterpreter() {
  FStack.Clear();
  FDictionaryStack.Clear();
  FParser = nullptr;
  FSystemDictionary = nullptr;
  FUserDictionary = nullptr;
  FFontDirectory = nullptr;
  FTracker.Collect();
}

void TdxPDFPostScriptInterpreter::CountOperation() {
  // Counts first, so a budget of N lets N objects run and ends the run at the next one.
  if (++FOperationCount > FOperationBudget) TdxPDFUtils::Abort();
}

void TdxPDFPostScriptInterpreter::ExecuteObject(TdxPDFBase* object) {
  CountOperation();
  // Operands (numbers, names, strings, procedures) by their type tag, without
  // a failing cast: every operator's tag is otCommand.
  TdxPDFBaseType type = object ? object->ObjectType() : otNull;
  if (type != otCommand) {
    FStack.Push(object);
    return;
  }
  TdxPDFPostScriptOperator* op = nullptr;
  const std::type_info* dynamicType = &typeid(*object);
  // The slot is only a hint: types that share one overwrite each other, which costs a repeated
  // dynamic_cast but no wrong result, as the whole address is compared. The static_cast is valid
  // because the same type has passed the dynamic_cast before.
  const std::type_info*& slot =
      FOperatorTypes[(reinterpret_cast<uintptr_t>(dynamicType) >> 4) % kOperatorTypeSlots];
  if (slot == dynamicType) {
    op = static_cast<TdxPDFPostScriptOperator*>(object);
  } else if ((op = dynamic_cast<TdxPDFPostScriptOperator*>(object))) {
    slot = dynamicType;
  }
  if (op)
    op->Execute(*this);
  else
    FStack.Push(object);
}

void TdxPDFPostScriptInterpreter::Execute(TdxPDFArray* procedure) {
  if (!procedure) return;
  TExecutionScope scope(*this);
  // A copy: the procedure may change itself while it runs (put).
  std::vector<RefPtr<TdxPDFBase>> elements = procedure->ElementList();
  // A procedure nested among the elements is not run here; it is pushed as an operand like a
  // number.
  for (const auto& element : elements) ExecuteObject(element.get());
}

void TdxPDFPostScriptInterpreter::Execute(const TdxPDFPostScriptObjectList& objects) {
  TExecutionScope scope(*this);
  for (const auto& object : objects) ExecuteObject(object.get());
}

void TdxPDFPostScriptInterpreter::Execute(TBytes data) {
  TExecutionScope scope(*this);
  // Long data earns a larger budget, but only as the outermost run; nested data must do with what
  // is left.
  if (FExecutionDepth == 1)
    FOperationBudget =
        std::max(FOperationBudget, static_cast<int64_t>(data.size()) *
                                       TdxPDFPostScriptLimits::PostScriptOperationsPerByte);
  FParser = MakeRef<TdxPDFPostScriptFileParser>();
  FParser->InitializeData(std::move(data), 0);
  // A second reference, so that this loop keeps its parser if a nested run replaces FParser.
  RefPtr<TdxPDFPostScriptFileParser> parser = FParser;
  while (!FFileIsClosed) {
    int64_t position = parser->CurrentPosition();
    RefPtr<TdxPDFBase> object = parser->ReadNextObject();
    if (!object) {
      // Without progress the same character would come up for ever, so an unchanged position ends
      // the run like the end of the data.
      if (parser->CurrentPosition() >= parser->DataLength() ||
          parser->CurrentPosition() == position)
        break;
      // A stray "}", ")" or "]" yields nothing; reading goes on after it.
      continue;
    }
    ExecuteObject(object.get());
  }
}

RefPtr<TdxPDFReferencedObject> TdxPDFPostScriptInterpreter::CreateFontProgram(
    TdxPDFPostScriptDictionary* dictionary) {
  // A creator, if set, decides which object definefont stores and pushes.
  if (FFontProgramCreator) return FFontProgramCreator(dictionary);
  return MakeRef<TdxPDFPostScriptFontProgram>(dictionary);
}
