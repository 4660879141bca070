/*
 * Runs calculator programs as functions: the code bytes are stored when the function is read, and
 * parsing waits for the first evaluation. An evaluation takes an engine from the idle pool or
 * builds one, pushes the arguments, executes the program, pops the results and hands the engine
 * back. FLock guards only the pool, so parsing and execution happen outside it. Two known
 * gray-to-CMYK texts bypass all this through a subclass that computes the answer directly.
 */
#include "pdf/document/resources/functions/calculator_function.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/postscript/postscript_interpreter.h"

namespace {

constexpr std::string_view kGrayToCMYKProgram1 =
    "{dup 0 mul exch dup 0 mul exch dup 0 mul exch 1 mul }";
// Builds 1 1 1 (1-g) g, subtracts each of the first four from 1 in turn and pops the spare g,
// which leaves 0 0 0 g.
constexpr std::string_view kGrayToCMYKProgram2 =
    "{1.000000 2 1 roll 1.000000 2 1 roll 1.000000 2 1 roll 0 index 1.000000 \n"
    "cvr exch sub 2 1 roll 5 -1 roll 1.000000 cvr exch sub 5 1 \n"
    "roll 4 -1 roll 1.000000 cvr exch sub 4 1 roll 3 -1 roll 1.000000 \n"
    "cvr exch sub 3 1 roll 2 -1 roll 1.000000 cvr exch sub 2 1 \n"
    "roll pop }";

// Engines kept for reuse; more threads than this evaluating at once make new ones.
constexpr size_t kMaxIdleEngines = 8;

}  // namespace

// The program parsed for one engine and the interpreter that runs it; an
// engine is used by one evaluation at a time.
struct TdxPDFPostScriptCalculatorFunction::TEngine {
  TdxPDFPostScriptObjectList Program;
  TdxPDFPostScriptInterpreter Interpreter;
  bool IsValid = false;
};

TdxPDFPostScriptCalculatorFunction::TdxPDFPostScriptCalculatorFunction(TdxPDFObject* parent)
    : TdxPDFCustomFunction(parent), FCode(std::make_shared<TBytes>()) {}

TdxPDFPostScriptCalculatorFunction::~TdxPDFPostScriptCalculatorFunction() = default;

// The match is byte for byte, spaces and line breaks included; an equivalent program laid out
// differently goes through the interpreter.
bool TdxPDFPostScriptCalculatorFunction::IsGrayToCMYKProgram(std::string_view text) {
  return text == kGrayToCMYKProgram1 || text == kGrayToCMYKProgram2;
}

void TdxPDFPostScriptCalculatorFunction::DoReadFunction(TdxPDFDictionary*, const TBytes& data) {
  FCode->insert(FCode->end(), data.begin(), data.end());
}

std::unique_ptr<TdxPDFPostScriptCalculatorFunction::TEngine>
TdxPDFPostScriptCalculatorFunction::AcquireEngine() const {
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (!FIdleEngines.empty()) {
      std::unique_ptr<TEngine> engine = std::move(FIdleEngines.back());
      FIdleEngines.pop_back();
      return engine;
    }
  }
  // Parsed without the lock, so a slow parse does not hold up threads that are taking or returning
  // engines.
  auto engine = std::make_unique<TEngine>();
  try {
    RefPtr<TdxPDFPostScriptFileParser> parser = MakeRef<TdxPDFPostScriptFileParser>();
    TdxPDFPostScriptObjectList objects = parser->Read(*FCode, 0);
    // The program is exactly one procedure.
    if (objects.size() == 1)
      if (auto* procedure = PDFCast<TdxPDFArray>(objects.front().get())) {
        engine->Program = procedure->ElementList();
        engine->IsValid = true;
      }
  } catch (const EdxPDFAbortException&) {
  }
  // A failed parse still yields an engine, with IsValid false. It is pooled like the others, so
  // reusing it spares another attempt at the same bad code.
  return engine;
}

void TdxPDFPostScriptCalculatorFunction::ReleaseEngine(std::unique_ptr<TEngine> engine) const {
  std::lock_guard<std::mutex> lock(FLock);
  if (FIdleEngines.size() < kMaxIdleEngines) FIdleEngines.push_back(std::move(engine));
}

void TdxPDFPostScriptCalculatorFunction::PerformTransformation(const std::vector<double>& arguments,
                                                               std::vector<double>& results) const {
  size_t n = static_cast<size_t>(RangeCount());
  results.assign(n, 0);
  std::unique_ptr<TEngine> engine = AcquireEngine();
  if (!engine->IsValid) {
    ReleaseEngine(std::move(engine));
    return;
  }
  TdxPDFPostScriptStack& stack = engine->Interpreter.Stack();
  try {
    for (double argument : arguments) stack.Push(MakeRef<TdxPDFDouble>(argument));
    engine->Interpreter.Execute(engine->Program);
    // The last output is on top of the stack, so results fill backwards: with three outputs, the
    // first pop goes to results[2].
    for (size_t j = n; j-- > 0;) results[j] = stack.PopAsDouble();
  } catch (const EdxPDFAbortException&) {
    // Pops made before the failure may have filled some results; this resets them all.
    results.assign(n, 0);
  }
  // The engine is reused, so operands left by this run must not reach the next one. The stack
  // reference is not to be used after the release below.
  stack.Clear();
  ReleaseEngine(std::move(engine));
}

bool TdxPDFPostScriptCalculatorFunction::IsSame(const TdxPDFCustomFunction* function) const {
  auto* other = dynamic_cast<const TdxPDFPostScriptCalculatorFunction*>(function);
  // Compares the shared pointers, not the bytes: functions read separately from equal text are
  // different.
  return other && TdxPDFCustomFunction::IsSame(function) && other->FCode == FCode;
}

void TdxPDFPostScriptCalculatorFunction::Write(TdxPDFWriterHelper& helper,
                                               TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomFunction::Write(helper, dictionary);
  dictionary.SetStreamData(*FCode);
}

void TdxPDFPostScriptGrayToCMYKColorFunction::PerformTransformation(
    const std::vector<double>& arguments, std::vector<double>& results) const {
  if (arguments.size() != 1) {
    results = arguments;
    return;
  }
  results = {0, 0, 0, arguments[0]};
}
