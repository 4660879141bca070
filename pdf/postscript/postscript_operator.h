#pragma once

#include <string>

#include "pdf/base/objects/pdf_base.h"

class TdxPDFPostScriptInterpreter;

// Base of the PostScript operators. A parsed program holds operator objects;
// they keep no state of a run, so one parsed program may run on several
// interpreters (threads) at once.
class TdxPDFPostScriptOperator : public TdxPDFBase {
 public:
  // Final: the interpreter takes any other type for an operand.
  TdxPDFBaseType ObjectType() const final { return otCommand; }
  virtual std::string GetName() const { return {}; }
  virtual void Execute(TdxPDFPostScriptInterpreter& interpreter) const = 0;
};

// A % comment, kept as an object that does nothing.
class TdxPDFPostScriptComment : public TdxPDFPostScriptOperator {
 public:
  explicit TdxPDFPostScriptComment(std::string text = {}) : FText(std::move(text)) {}
  const std::string& Text() const { return FText; }
  void Execute(TdxPDFPostScriptInterpreter&) const override {}

 private:
  std::string FText;
};

// Any name that no operator is registered under: it does nothing.
class TdxPDFPostScriptGetDictionaryElementOperator : public TdxPDFPostScriptOperator {
 public:
  explicit TdxPDFPostScriptGetDictionaryElementOperator(std::string name)
      : FName(std::move(name)) {}
  std::string GetName() const override { return FName; }
  void Execute(TdxPDFPostScriptInterpreter&) const override {}

 private:
  std::string FName;
};
