/*
 * Turns a measure dictionary into a scale ratio, lists of number formats, an origin and an axis
 * factor, and writes them back. DoRead takes the required entries first and goes on to the
 * optional ones only when all of those are present. ReadNumberFormats and WriteNumberFormats do
 * the array work for each quantity under its own key.
 */
#include "pdf/document/model/rectilinear_measure.h"

#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

namespace {

// True only for a finite integer or real. Null gives false, so callers can pass the result of a
// lookup without a check of their own.
bool IsMeasureNumber(const TdxPDFBase* value) {
  return value && (value->ObjectType() == otInteger || value->ObjectType() == otDouble) &&
         std::isfinite(TdxPDFUtils::ConvertToDouble(value));
}

}  // namespace

TdxPDFNumberFormats TdxPDFRectilinearMeasure::ReadNumberFormats(TdxPDFDictionary* dictionary,
                                                                const char* key) {
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFNumberFormats result;
  TdxPDFArray* array = TdxPDFNavigationUtils::ResolveArray(
      repository, TdxPDFNavigationUtils::GetEntry(repository, dictionary, key));
  if (!array) return result;
  for (const RefPtr<TdxPDFBase>& element : array->ElementList()) {
    TdxPDFDictionary* format = TdxPDFNavigationUtils::ResolveDictionary(repository, element.get());
    // One element that is no dictionary rejects the whole measure instead of being skipped, since
    // a list with a gap would format values with the wrong units.
    if (!format) TdxPDFUtils::Abort();
    RefPtr<TdxPDFNumberFormat> item = TdxPDFObject::Create<TdxPDFNumberFormat>(this);
    item->Read(format);
    result.push_back(std::move(item));
  }
  return result;
}

void TdxPDFRectilinearMeasure::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  FScaleRatio = TdxPDFNavigationUtils::GetText(repository, dictionary, "R");
  FXAxisNumberFormats = ReadNumberFormats(dictionary, "X");
  FDistanceNumberFormats = ReadNumberFormats(dictionary, "D");
  FAreaNumberFormats = ReadNumberFormats(dictionary, "A");
  TdxPDFBase* subtype = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "Subtype");
  // A missing subtype is accepted, but one that is present must be "RL"; the ratio and the X, D
  // and A lists must not be empty. Otherwise the read ends here without an abort: what was read so
  // far stays, and the fields below keep their initial values.
  if ((subtype && TdxPDFUtils::ConvertToStr(subtype) != "RL") || FScaleRatio.empty() ||
      FXAxisNumberFormats.empty() || FDistanceNumberFormats.empty() || FAreaNumberFormats.empty())
    return;
  FYAxisNumberFormats = ReadNumberFormats(dictionary, "Y");
  // An empty "Y" array counts the same as a missing one. Write then leaves "Y" out, so the sharing
  // survives a round trip.
  FYSharesX = FYAxisNumberFormats.empty();
  FAngleNumberFormats = ReadNumberFormats(dictionary, "T");
  FLineSlopeNumberFormats = ReadNumberFormats(dictionary, "S");
  TdxPDFArray* origin = TdxPDFNavigationUtils::ResolveArray(
      repository, TdxPDFNavigationUtils::GetEntry(repository, dictionary, "O"));
  // Only an array of exactly two elements is taken. A coordinate that is not a finite number
  // becomes 0, so 10 followed by a name gives (10, 0).
  if (origin && origin->Count() == 2) {
    auto coordinate = [&](int index) {
      TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, origin->GetElement(index));
      return IsMeasureNumber(value) ? static_cast<float>(TdxPDFUtils::ConvertToDouble(value))
                                    : 0.0f;
    };
    FOrigin = TdxPointF(coordinate(0), coordinate(1));
  }
  TdxPDFBase* factor = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "CYX");
  if (IsMeasureNumber(factor)) FYToXFactor = TdxPDFUtils::ConvertToDouble(factor);
}

void TdxPDFRectilinearMeasure::WriteNumberFormats(TdxPDFWriterHelper& helper,
                                                  TdxPDFWriterDictionary& dictionary,
                                                  const char* key,
                                                  const TdxPDFNumberFormats& formats) {
  // An empty list gets no key, so an absent quantity does not come back as an empty array.
  if (formats.empty()) return;
  RefPtr<TdxPDFWriterArray> array = helper.CreateArray();
  for (const RefPtr<TdxPDFNumberFormat>& format : formats)
    array->Add(format->CreateWriterObject(helper));
  dictionary.Add(key, array.get());
}

void TdxPDFRectilinearMeasure::Write(TdxPDFWriterHelper& helper,
                                     TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  if (!FScaleRatio.empty()) dictionary.Add("R", TdxPDFString::CreateFromText(FScaleRatio));
  WriteNumberFormats(helper, dictionary, "X", FXAxisNumberFormats);
  if (!FYSharesX) WriteNumberFormats(helper, dictionary, "Y", FYAxisNumberFormats);
  WriteNumberFormats(helper, dictionary, "D", FDistanceNumberFormats);
  WriteNumberFormats(helper, dictionary, "A", FAreaNumberFormats);
  WriteNumberFormats(helper, dictionary, "T", FAngleNumberFormats);
  WriteNumberFormats(helper, dictionary, "S", FLineSlopeNumberFormats);
  dictionary.Add("O", MakeRef<TdxPDFArray>(FOrigin));
  // An exact comparison is enough, because the field holds either its untouched initial value or a
  // number that was read.
  if (FYToXFactor != dxPDFUndefinedNumber) dictionary.Add("CYX", FYToXFactor);
}
