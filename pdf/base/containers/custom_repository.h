#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/base/containers/base_references.h"
#include "pdf/base/objects/pdf_base.h"

class TdxPDFArray;
class TdxPDFDictionary;
class TdxPDFStream;
class TdxPDFInteger;
class TdxPDFNumericObject;

// The platform's invalid-cast error: an object of an unexpected kind.
class EInvalidCast : public std::runtime_error {
 public:
  EInvalidCast() : std::runtime_error("Invalid class typecast") {}
};

// A table of objects by object number.
class TdxPDFCustomRepository : public TdxPDFReferencedObject {
 public:
  TdxPDFCustomRepository();
  ~TdxPDFCustomRepository() override;

  // The table entry or null; the document repository resolves and locks.
  virtual TdxPDFReferencedObject* LookupObject(int32_t number);
  virtual std::string DecryptString(const std::string& text) { return text; }
  virtual void Clear();

  TdxPDFBase* GetObject(int32_t number);
  TdxPDFArray* GetArray(int32_t number);
  TdxPDFDictionary* GetDictionary(int32_t number);
  // EInvalidCast for a kind that is neither stream nor dictionary.
  TdxPDFStream* GetStream(int32_t number);
  TdxPDFInteger* GetInteger(int32_t number);
  TdxPDFNumericObject* GetNumericObject(int32_t number);
  // One level: a reference resolves to the object under its number.
  TdxPDFBase* ResolveReference(TdxPDFBase* object);

  // Adds the object; a taken number keeps its object unless canReplace.
  void Add(int32_t number, TdxPDFReferencedObject* object, bool canReplace);
  void Remove(int32_t number);
  void TrimExcess() { FReferences->TrimExcess(); }
  int32_t MaxObjectNumber() const { return FReferences->MaxKey(); }
  TdxPDFBaseReferences& References() { return *FReferences; }

 protected:
  std::unique_ptr<TdxPDFBaseReferences> FReferences;
};
