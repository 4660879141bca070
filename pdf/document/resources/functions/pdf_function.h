#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

class TdxPDFArray;
class TdxPDFDocumentRepository;

using TdxDoubleRanges = std::vector<TdxDoubleRange>;

// A PDF function: m inputs to n outputs. Read once, then evaluated by any
// number of rendering threads at once: evaluation changes nothing shared.
class TdxPDFCustomFunction : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  // A new function from a dictionary, stream, name (/Identity) or a
  // reference to one; null for anything else or a FunctionType it does not
  // know. A malformed function ends with the silent abort.
  static RefPtr<TdxPDFCustomFunction> Parse(TdxPDFDocumentRepository* repository,
                                            TdxPDFBase* rawObject, TdxPDFObject* parent = nullptr);

  // The FunctionType: -1 for the predefined functions.
  virtual int Number() const { return -1; }
  // The number of outputs.
  virtual int RangeCount() const { return static_cast<int>(FRanges.size()); }
  const TdxDoubleRanges& Domain() const { return FDomain; }
  const TdxDoubleRanges& Ranges() const { return FRanges; }

  // Clips the arguments to the Domain (when there is a pair per argument),
  // evaluates, and clips the results to the Range (when there is a pair per result).
  virtual std::vector<double> CreateTransformedComponents(
      const std::vector<double>& arguments) const;
  // Evaluates in place.
  virtual void TransformComponents(std::vector<double>& components) const;
  virtual bool IsSame(const TdxPDFCustomFunction* function) const;

  // FunctionType, Domain and Range; the kinds add theirs.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;
  // Reads the function from its dictionary and (for streams) decoded data.
  void ReadFunction(TdxPDFDictionary* dictionary, const TBytes& data);

  // y0 + (x - x0) (y1 - y0) / (x1 - x0); y0 when the span vanishes.
  static double Interpolate(double x, double x0, double x1, double y0, double y1);

 protected:
  virtual bool IsRangeRequired() const { return true; }
  // The evaluation proper, without clipping; the outputs are the inputs here.
  virtual void PerformTransformation(const std::vector<double>& arguments,
                                     std::vector<double>& results) const;
  virtual void DoReadFunction(TdxPDFDictionary*, const TBytes&) {}
  // The value under the key, references resolved through the repository.
  TdxPDFBase* GetResolved(TdxPDFDictionary* dictionary, std::string_view key) const;
  TdxPDFArray* GetResolvedArray(TdxPDFDictionary* dictionary, std::string_view key) const;
  // Numbers of an array (a non-number reads as the undefined value).
  std::vector<double> ReadNumbers(TdxPDFArray* array) const;
  static TdxDoubleRanges ToRanges(const std::vector<double>& values, bool ordered);
  static std::vector<double> FromRanges(const TdxDoubleRanges& ranges);

  TdxDoubleRanges FDomain;
  TdxDoubleRanges FRanges;
};

using TdxPDFCustomFunctionPtr = RefPtr<TdxPDFCustomFunction>;

// The predefined functions: they return their arguments unchanged.
class TdxPDFCustomPredefinedFunction : public TdxPDFCustomFunction {
 public:
  using TdxPDFCustomFunction::TdxPDFCustomFunction;
  std::vector<double> CreateTransformedComponents(
      const std::vector<double>& arguments) const override {
    return arguments;
  }
  void TransformComponents(std::vector<double>&) const override {}
  // Written as its name.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;
};

class TdxPDFDefaultFunction : public TdxPDFCustomPredefinedFunction {
 public:
  static constexpr std::string_view ClassTypeName = "Default";
  using TdxPDFCustomPredefinedFunction::TdxPDFCustomPredefinedFunction;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

class TdxPDFIdentityFunction : public TdxPDFCustomPredefinedFunction {
 public:
  static constexpr std::string_view ClassTypeName = "Identity";
  using TdxPDFCustomPredefinedFunction::TdxPDFCustomPredefinedFunction;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};
