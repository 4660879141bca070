#pragma once

#include <cstdint>

#include "pdf/base/objects/referenced_object.h"

class TdxPDFWriter;

// The engine's no-value for integers and reals.
constexpr int32_t dxPDFUndefinedNumber = -2147483647;  // 0x80000001

enum TdxPDFBaseType {
  otArray,
  otBoolean,
  otDouble,
  otCommand,
  otCommandName,
  otDictionary,
  otIndirectReference,
  otIndirectObject,
  otInteger,
  otName,
  otNull,
  otStream,
  otString,
  otComment,
  otStreamElement,
  otObjectStream
};

// Base of every PDF object: object number, generation, kind and syntax.
class TdxPDFBase : public TdxPDFReferencedObject {
 public:
  TdxPDFBase() = default;
  TdxPDFBase(int32_t number, int32_t generation) : FGeneration(generation), FNumber(number) {}

  virtual TdxPDFBaseType ObjectType() const { return otNull; }
  virtual void Write(TdxPDFWriter& writer) const;
  // True when the other object is of exactly the same class.
  virtual bool Equals(const TdxPDFBase* other) const;

  int32_t Generation() const { return FGeneration; }
  void SetGeneration(int32_t value) { FGeneration = value; }
  int32_t Number() const { return FNumber; }
  void SetNumber(int32_t value) { FNumber = value; }
  // Sets the number unless the object carries it already. Parsed objects are
  // shared by the threads reading a document and are numbered when parsed, so
  // a reader that numbers one again writes nothing.
  void EnsureNumber(int32_t value) {
    if (FNumber != value) FNumber = value;
  }

 protected:
  int32_t FGeneration = dxPDFUndefinedNumber;
  int32_t FNumber = dxPDFUndefinedNumber;
};

using TdxPDFBasePtr = RefPtr<TdxPDFBase>;

// Checked downcast by kind-independent class test.
template <class T>
T* PDFCast(TdxPDFBase* object) {
  return dynamic_cast<T*>(object);
}
template <class T>
const T* PDFCast(const TdxPDFBase* object) {
  return dynamic_cast<const T*>(object);
}
