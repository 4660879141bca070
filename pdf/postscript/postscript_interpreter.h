#pragma once

#include <cstdint>
#include <functional>
#include <typeinfo>

#include "pdf/postscript/postscript_container_tracker.h"
#include "pdf/postscript/postscript_file_parser.h"
#include "pdf/postscript/postscript_objects.h"
#include "platform/bytes.h"

class TdxPDFArray;

// A small PostScript interpreter: one operand stack, one dictionary stack,
// the system, user and font dictionaries, and the registered operators.
// It runs the calculator functions' programs and the clear text of Type 1
// font programs. A hostile program ends with the silent abort: each run has
// an operation budget, procedures nest only so deep, and stacks and new
// objects have size caps (TdxPDFPostScriptLimits). One thread at a time.
class TdxPDFPostScriptInterpreter {
 public:
  // Makes what `definefont` stores in FontDirectory from the font dictionary.
  using TFontProgramCreator =
      std::function<RefPtr<TdxPDFReferencedObject>(TdxPDFPostScriptDictionary* dictionary)>;

  TdxPDFPostScriptInterpreter();
  ~TdxPDFPostScriptInterpreter();

  // Runs a procedure (its elements, in order).
  void Execute(TdxPDFArray* procedure);
  // Runs each object in order.
  void Execute(const TdxPDFPostScriptObjectList& objects);
  // Makes the data the current file and runs object after object until
  // `closefile` or the end of the data. The parser stays the current file.
  void Execute(TBytes data);
  // An operator runs; any other object is pushed.
  void ExecuteObject(TdxPDFBase* object);

  TdxPDFPostScriptStack& Stack() { return FStack; }
  TdxPDFPostScriptStack& DictionaryStack() { return FDictionaryStack; }
  TdxPDFPostScriptDictionary* FontDirectory() const { return FFontDirectory.get(); }
  TdxPDFPostScriptDictionary* SystemDictionary() const { return FSystemDictionary.get(); }
  TdxPDFPostScriptDictionary* UserDictionary() const { return FUserDictionary.get(); }
  TdxPDFPostScriptFileParser* Parser() const { return FParser.get(); }
  bool FileIsClosed() const { return FFileIsClosed; }
  void CloseFile() { FFileIsClosed = true; }

  void SetFontProgramCreator(TFontProgramCreator creator) {
    FFontProgramCreator = std::move(creator);
  }
  RefPtr<TdxPDFReferencedObject> CreateFontProgram(TdxPDFPostScriptDictionary* dictionary);

  // Counts one operation of the run; aborts past the budget.
  void CountOperation();
  // Operations of the current run so far.
  int64_t OperationCount() const { return FOperationCount; }
  // Breaks the reference cycles among the containers no one outside holds.
  void CollectContainers() { FTracker.Collect(); }

 private:
  // Counts the procedures running inside each other; the outermost starts the budget.
  class TExecutionScope {
   public:
    explicit TExecutionScope(TdxPDFPostScriptInterpreter& interpreter);
    ~TExecutionScope() { --FInterpreter.FExecutionDepth; }
    TExecutionScope(const TExecutionScope&) = delete;
    TExecutionScope& operator=(const TExecutionScope&) = delete;

   private:
    TdxPDFPostScriptInterpreter& FInterpreter;
  };

  // First: destroyed last, after the stacks let go of what they hold.
  TdxPDFPostScriptContainerTracker FTracker;
  TdxPDFPostScriptStack FDictionaryStack;
  bool FFileIsClosed = false;
  RefPtr<TdxPDFPostScriptDictionary> FFontDirectory;
  RefPtr<TdxPDFPostScriptFileParser> FParser;
  TdxPDFPostScriptStack FStack;
  RefPtr<TdxPDFPostScriptDictionary> FSystemDictionary;
  RefPtr<TdxPDFPostScriptDictionary> FUserDictionary;
  TFontProgramCreator FFontProgramCreator;
  int FExecutionDepth = 0;
  int64_t FOperationCount = 0;
  int64_t FOperationBudget = 0;
  // The exact dynamic types already found to be operators, by the address of
  // their type_info: the cast is checked once per type, not per execution.
  static constexpr size_t kOperatorTypeSlots = 64;
  const std::type_info* FOperatorTypes[kOperatorTypeSlots] = {};
};
