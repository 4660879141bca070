#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "pdf/document/model/interactive_form_field.h"

// The field kinds by their /FT name ("Tx", "Ch", "Btn", "Sig"), registered by
// the form library; a type without a kind is read as a plain field. The
// first registration of a name stays.
class TdxPDFInteractiveFormFieldFactory {
 public:
  using TCreator = RefPtr<TdxPDFInteractiveFormField> (*)(TdxPDFObject* parent);

  static TdxPDFInteractiveFormFieldFactory& Instance();
  void Register(std::string_view typeName, TCreator creator);
  void Unregister(std::string_view typeName);
  // Null for a name without a kind.
  TCreator Find(std::string_view typeName) const;
  // Changes with every registration: a form read before knows it must be read again.
  int Generation() const;

 private:
  TdxPDFInteractiveFormFieldFactory() = default;
  mutable std::mutex FLock;
  std::map<std::string, TCreator, std::less<>> FCreators;
  int FGeneration = 0;
};

template <class T>
RefPtr<TdxPDFInteractiveFormField> CreateInteractiveFormField(TdxPDFObject* parent) {
  return TdxPDFObject::Create<T>(parent);
}
