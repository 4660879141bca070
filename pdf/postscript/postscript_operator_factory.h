#pragma once

#include <shared_mutex>
#include <string>
#include <string_view>

#include "pdf/base/containers/pdf_factory.h"
#include "pdf/postscript/postscript_operator.h"

using TdxPDFPostScriptOperatorClass = RefPtr<TdxPDFPostScriptOperator> (*)();

// The process-wide registry of PostScript operators by name, filled with the
// built-in operators on first use. The first registration of a name stays.
class TdxPDFPostScriptOperatorFactory {
 public:
  static TdxPDFPostScriptOperatorFactory& Instance();

  void RegisterOperator(std::string_view name, TdxPDFPostScriptOperatorClass cls);
  void UnregisterOperator(std::string_view name);
  // A new operator of the class registered under the name; null for an unknown name.
  RefPtr<TdxPDFPostScriptOperator> CreateOperator(std::string_view name) const;
  bool IsRegistered(std::string_view name) const;
  int Count() const;

 private:
  TdxPDFPostScriptOperatorFactory() = default;

  TdxPDFFactory<TdxPDFPostScriptOperatorClass> FClasses;
  mutable std::shared_mutex FLock;
};

// Fills the registry: the operators of the font programs' clear text, then
// the rest of the calculator functions' operator set.
void RegisterPostScriptOperators(TdxPDFPostScriptOperatorFactory& factory);
