/*
 * Keeps the process-wide table from operator names to the functions that create the operators.
 * Instance fills it through the group registration functions before any caller gets the reference.
 * Look-ups share the lock and changes take it alone, so several threads may create operators at
 * once.
 */
#include "pdf/postscript/postscript_operator_factory.h"

#include <mutex>

TdxPDFPostScriptOperatorFactory& TdxPDFPostScriptOperatorFactory::Instance() {
  // Never destroyed: parsed programs may outlive static destruction order.
  static TdxPDFPostScriptOperatorFactory* instance = [] {
    auto* factory = new TdxPDFPostScriptOperatorFactory();
    // Works on the new object directly; calling Instance here would re-enter the initialization of
    // its own static.
    RegisterPostScriptOperators(*factory);
    return factory;
  }();
  return *instance;
}

void TdxPDFPostScriptOperatorFactory::RegisterOperator(std::string_view name,
                                                       TdxPDFPostScriptOperatorClass cls) {
  std::unique_lock lock(FLock);
  // The test and the insertion share one exclusive lock, so two threads cannot both register a
  // name.
  if (!FClasses.IsRegistered(name)) FClasses.Register(std::string(name), cls);
}

void TdxPDFPostScriptOperatorFactory::UnregisterOperator(std::string_view name) {
  std::unique_lock lock(FLock);
  FClasses.UnregisterClass(std::string(name));
}

RefPtr<TdxPDFPostScriptOperator> TdxPDFPostScriptOperatorFactory::CreateOperator(
    std::string_view name) const {
  TdxPDFPostScriptOperatorClass cls = nullptr;
  {
    // Only the look-up is locked; the creator function runs after the lock is released.
    std::shared_lock lock(FLock);
    if (!FClasses.TryGetClass(name, cls)) return nullptr;
  }
  return cls ? cls() : nullptr;
}

bool TdxPDFPostScriptOperatorFactory::IsRegistered(std::string_view name) const {
  std::shared_lock lock(FLock);
  return FClasses.IsRegistered(name);
}

int TdxPDFPostScriptOperatorFactory::Count() const {
  std::shared_lock lock(FLock);
  return FClasses.Count();
}

void RegisterPostScriptArithmeticOperators(TdxPDFPostScriptOperatorFactory& factory);
void RegisterPostScriptDictionaryOperators(TdxPDFPostScriptOperatorFactory& factory);
void RegisterPostScriptLogicOperators(TdxPDFPostScriptOperatorFactory& factory);
void RegisterPostScriptStackOperators(TdxPDFPostScriptOperatorFactory& factory);

// The order matters only if two groups register the same name: the earlier one wins.
void RegisterPostScriptOperators(TdxPDFPostScriptOperatorFactory& factory) {
  RegisterPostScriptDictionaryOperators(factory);
  RegisterPostScriptStackOperators(factory);
  RegisterPostScriptArithmeticOperators(factory);
  RegisterPostScriptLogicOperators(factory);
}
