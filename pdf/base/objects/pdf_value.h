#pragma once

#include <cstdint>

#include "pdf/base/objects/pdf_base.h"

// Base of the scalar objects.
class TdxPDFValue : public TdxPDFBase {
 public:
  using TdxPDFBase::TdxPDFBase;
};

class TdxPDFBoolean : public TdxPDFValue {
 public:
  explicit TdxPDFBoolean(bool value = false) : FValue(value) {}
  TdxPDFBaseType ObjectType() const override { return otBoolean; }
  void Write(TdxPDFWriter& writer) const override;
  bool Value() const { return FValue; }
  void SetValue(bool value) { FValue = value; }

 private:
  bool FValue;
};

class TdxPDFNull : public TdxPDFValue {
 public:
  TdxPDFNull() = default;
  TdxPDFBaseType ObjectType() const override { return otNull; }
  void Write(TdxPDFWriter& writer) const override;
};

// A number held as a double; instances of this class itself stand for stored reals.
class TdxPDFNumericObject : public TdxPDFValue {
 public:
  explicit TdxPDFNumericObject(double value = 0) : FValue(value) {}
  TdxPDFBaseType ObjectType() const override { return otDouble; }
  void Write(TdxPDFWriter& writer) const override;
  // The number, whatever the subclass.
  virtual double AsDouble() const { return FValue; }

 protected:
  double FValue;
};

// An integer; 64 bits wide so that file offsets above 2 GiB do not wrap.
class TdxPDFInteger : public TdxPDFNumericObject {
 public:
  explicit TdxPDFInteger(int64_t value = 0) : FIntValue(value) {}
  TdxPDFBaseType ObjectType() const override { return otInteger; }
  void Write(TdxPDFWriter& writer) const override;
  double AsDouble() const override { return static_cast<double>(FIntValue); }
  int64_t Value() const { return FIntValue; }
  void SetValue(int64_t value) { FIntValue = value; }

 private:
  int64_t FIntValue;
};

class TdxPDFDouble : public TdxPDFNumericObject {
 public:
  explicit TdxPDFDouble(double value = 0) : TdxPDFNumericObject(value) {}
  TdxPDFBaseType ObjectType() const override { return otDouble; }
  double Value() const { return FValue; }
  void SetValue(double value) { FValue = value; }
};
