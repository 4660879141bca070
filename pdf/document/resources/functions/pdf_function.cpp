/*
 * Turns PDF objects into function objects and holds the behaviour the kinds share. Parse resolves
 * the object, picks the class from FunctionType and calls ReadFunction, which reads Domain and
 * Range before handing over to the class's own DoReadFunction. Evaluation goes through
 * CreateTransformedComponents, which clips the inputs, calls the virtual PerformTransformation and
 * clips the outputs. The array helpers at the end serve both reading and writing.
 */
#include "pdf/document/resources/functions/pdf_function.h"

#include <algorithm>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/functions/calculator_function.h"
#include "pdf/document/resources/functions/exponential_function.h"
#include "pdf/document/resources/functions/sampled_function.h"
#include "pdf/document/resources/functions/stitching_function.h"

namespace {

// Stitching functions read their sub-functions while they are read; a file
// can nest them (or name one inside itself) without end.
thread_local int gFunctionNesting = 0;

// Counts one level of Parse on this thread for as long as it lives. The constructor aborts before
// it increments, and a destructor does not run for an object whose constructor threw, so the count
// stays balanced.
class TFunctionNesting {
 public:
  TFunctionNesting() {
    if (gFunctionNesting >= TdxPDFDocumentLimits::FunctionMaxNestingLevel) TdxPDFUtils::Abort();
    ++gFunctionNesting;
  }
  ~TFunctionNesting() { --gFunctionNesting; }
  TFunctionNesting(const TFunctionNesting&) = delete;
  TFunctionNesting& operator=(const TFunctionNesting&) = delete;
};

// When the counts differ, nothing is clipped, not even the values that have a pair. A NaN fails
// both comparisons and passes through.
void Clip(std::vector<double>& values, const TdxDoubleRanges& ranges) {
  if (ranges.size() != values.size()) return;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] < ranges[i].Min)
      values[i] = ranges[i].Min;
    else if (values[i] > ranges[i].Max)
      values[i] = ranges[i].Max;
  }
}

}  // namespace

RefPtr<TdxPDFCustomFunction> TdxPDFCustomFunction::Parse(TdxPDFDocumentRepository* repository,
                                                         TdxPDFBase* rawObject,
                                                         TdxPDFObject* parent) {
  // Declared first so that it covers the whole read, nested Parse calls included, and is undone on
  // every return or exception.
  TFunctionNesting nesting;
  TdxPDFBase* object = TdxPDFRepositoryObjects::Resolve(repository, rawObject);
  if (!object) return nullptr;
  TdxPDFDictionary* dictionary = nullptr;
  TBytes data;
  if (auto* stream = PDFCast<TdxPDFStream>(object)) {
    dictionary = stream->Dictionary();
    data = stream->UncompressedData();
  } else if ((dictionary = PDFCast<TdxPDFDictionary>(object))) {
    // A dictionary can lead to its stream as well; without one, data stays empty.
    if (dictionary->StreamRef()) data = dictionary->StreamRef()->UncompressedData();
  } else if (object->ObjectType() != otName) {
    return nullptr;
  }
  if (!parent && repository) parent = repository->Parent();
  RefPtr<TdxPDFCustomFunction> function;
  int64_t type = dictionary ? TdxPDFUtils::ConvertToInt(TdxPDFRepositoryObjects::Resolve(
                                  repository, dictionary->GetValue("FunctionType")))
                            : dxPDFUndefinedNumber;
  switch (type) {
    case 0:
      function = TdxPDFObject::Create<TdxPDFSampledFunction>(parent);
      break;
    case 2:
      function = TdxPDFObject::Create<TdxPDFExponentialInterpolationFunction>(parent);
      break;
    case 3:
      function = TdxPDFObject::Create<TdxPDFStitchingFunction>(parent);
      break;
    case 4:
      if (TdxPDFPostScriptCalculatorFunction::IsGrayToCMYKProgram(
              std::string_view(reinterpret_cast<const char*>(data.data()), data.size())))
        function = TdxPDFObject::Create<TdxPDFPostScriptGrayToCMYKColorFunction>(parent);
      else
        function = TdxPDFObject::Create<TdxPDFPostScriptCalculatorFunction>(parent);
      break;
    default:
      // Reached by names, and by dictionaries whose type is missing or unknown; apart from
      // /Identity they return null.
      if (object->ObjectType() == otName && static_cast<TdxPDFName*>(object)->Value() == "Identity")
        function = TdxPDFObject::Create<TdxPDFIdentityFunction>(parent);
      return function;
  }
  // The dictionary is not null here: without one the type is undefined and the default case has
  // already returned.
  function->SetNumber(dictionary->Number());
  function->ReadFunction(dictionary, data);
  return function;
}

double TdxPDFCustomFunction::Interpolate(double x, double x0, double x1, double y0, double y1) {
  double t = (x - x0) * (y1 - y0);
  // True when the span is zero or too small beside t to change it, which avoids dividing by
  // nothing. Otherwise x = 0.25 from 0..1 to 0..255 gives t = 63.75 and the result 63.75.
  if (t + (x1 - x0) == t) return y0;
  return y0 + t / (x1 - x0);
}

std::vector<double> TdxPDFCustomFunction::CreateTransformedComponents(
    const std::vector<double>& arguments) const {
  // Clipping works on a copy, so the caller's arguments stay as they were.
  std::vector<double> inputs = arguments;
  Clip(inputs, FDomain);
  std::vector<double> results;
  PerformTransformation(inputs, results);
  if (!FRanges.empty()) Clip(results, FRanges);
  return results;
}

void TdxPDFCustomFunction::TransformComponents(std::vector<double>& components) const {
  // The vector may change length, for example from one gray value to four CMYK values.
  components = CreateTransformedComponents(components);
}

void TdxPDFCustomFunction::PerformTransformation(const std::vector<double>& arguments,
                                                 std::vector<double>& results) const {
  results = arguments;
}

bool TdxPDFCustomFunction::IsSame(const TdxPDFCustomFunction* function) const {
  return function && function->Number() == Number() && function->FDomain == FDomain &&
         function->FRanges == FRanges;
}

void TdxPDFCustomFunction::ReadFunction(TdxPDFDictionary* dictionary, const TBytes& data) {
  if (!dictionary) return;
  // Reversed Domain pairs are swapped so that clipping works; Range pairs below keep their order
  // as stored.
  FDomain = ToRanges(ReadNumbers(GetResolvedArray(dictionary, "Domain")), true);
  TdxPDFArray* range = GetResolvedArray(dictionary, "Range");
  if (!range && IsRangeRequired()) TdxPDFUtils::Abort();
  FRanges = ToRanges(ReadNumbers(range), false);
  // Must come last: the kinds use FRanges here, to check the length of C0 or to count the outputs
  // of a sample table.
  DoReadFunction(dictionary, data);
}

void TdxPDFCustomFunction::Write(TdxPDFWriterHelper&, TdxPDFWriterDictionary& dictionary) {
  if (Number() >= 0) dictionary.Add("FunctionType", static_cast<int64_t>(Number()));
  if (!FDomain.empty()) dictionary.Add("Domain", MakeRef<TdxPDFArray>(FromRanges(FDomain)));
  if (!FRanges.empty()) dictionary.Add("Range", MakeRef<TdxPDFArray>(FromRanges(FRanges)));
}

TdxPDFBase* TdxPDFCustomFunction::GetResolved(TdxPDFDictionary* dictionary,
                                              std::string_view key) const {
  return dictionary ? TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetValue(key))
                    : nullptr;
}

TdxPDFArray* TdxPDFCustomFunction::GetResolvedArray(TdxPDFDictionary* dictionary,
                                                    std::string_view key) const {
  return PDFCast<TdxPDFArray>(GetResolved(dictionary, key));
}

// A null array gives an empty list. An element that is no number still takes its place, so the
// pairs after it stay aligned.
std::vector<double> TdxPDFCustomFunction::ReadNumbers(TdxPDFArray* array) const {
  std::vector<double> values;
  if (!array) return values;
  for (const auto& element : array->ElementList())
    values.push_back(TdxPDFUtils::ConvertToDouble(
        TdxPDFRepositoryObjects::Resolve(GetRepository(), element.get())));
  return values;
}

// Takes values two by two and drops an odd last one: 0 1 5 gives the single pair 0..1. Encode and
// Decode are read with ordered false because a reversed pair has a meaning there: it runs the
// mapping backwards.
TdxDoubleRanges TdxPDFCustomFunction::ToRanges(const std::vector<double>& values, bool ordered) {
  TdxDoubleRanges ranges;
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    TdxDoubleRange range{values[i], values[i + 1]};
    if (ordered && range.Min > range.Max) std::swap(range.Min, range.Max);
    ranges.push_back(range);
  }
  return ranges;
}

std::vector<double> TdxPDFCustomFunction::FromRanges(const TdxDoubleRanges& ranges) {
  std::vector<double> values;
  for (const TdxDoubleRange& range : ranges) {
    values.push_back(range.Min);
    values.push_back(range.Max);
  }
  return values;
}

RefPtr<TdxPDFBase> TdxPDFCustomPredefinedFunction::CreateWriterObject(TdxPDFWriterHelper&) {
  // Only the name is written, with no dictionary; Parse recognises "Identity" when it is read
  // back.
  return MakeRef<TdxPDFName>(GetTypeName());
}
