#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "pdf/document/resources/functions/pdf_function.h"

class TdxPDFPostScriptInterpreter;

// Type 4: a PostScript calculator program run on every evaluation. Each
// evaluation takes an engine (the program parsed once for it and an
// interpreter) from the function's pool, so concurrent evaluations never
// share interpreter state; a run that fails (a hostile program, a program
// that is no procedure) gives zeros, clipped to the Range.
class TdxPDFPostScriptCalculatorFunction : public TdxPDFCustomFunction {
 public:
  explicit TdxPDFPostScriptCalculatorFunction(TdxPDFObject* parent);
  ~TdxPDFPostScriptCalculatorFunction() override;
  int Number() const override { return 4; }
  bool IsSame(const TdxPDFCustomFunction* function) const override;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;
  const TBytes& Code() const { return *FCode; }

  // Whether the program text is one of the two gray-to-CMYK programs that
  // map g to (0, 0, 0, g).
  static bool IsGrayToCMYKProgram(std::string_view text);

 protected:
  void DoReadFunction(TdxPDFDictionary* dictionary, const TBytes& data) override;
  void PerformTransformation(const std::vector<double>& arguments,
                             std::vector<double>& results) const override;

 private:
  struct TEngine;
  std::unique_ptr<TEngine> AcquireEngine() const;
  void ReleaseEngine(std::unique_ptr<TEngine> engine) const;

  // Shared by copies so IsSame can compare the buffer itself.
  std::shared_ptr<TBytes> FCode;
  mutable std::mutex FLock;
  mutable std::vector<std::unique_ptr<TEngine>> FIdleEngines;
};

// A calculator function whose program was recognised as gray to CMYK:
// evaluated directly.
class TdxPDFPostScriptGrayToCMYKColorFunction : public TdxPDFPostScriptCalculatorFunction {
 public:
  using TdxPDFPostScriptCalculatorFunction::TdxPDFPostScriptCalculatorFunction;

 protected:
  void PerformTransformation(const std::vector<double>& arguments,
                             std::vector<double>& results) const override;
};
