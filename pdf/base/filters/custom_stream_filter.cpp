/*
 * Builds the chain of filters a stream dictionary names and gives the filters their shared
 * decoding shell. Parameters are read once, right after construction, and an abort there is only
 * remembered, so the filter still exists but yields no data. Decoding then goes through one of two
 * entries around the virtual DoDecode: one turns an abort into empty output, the other lets it
 * reach the caller. The size checks raise that same abort when a decode would pass the budget.
 */
#include "pdf/base/filters/custom_stream_filter.h"

#include <algorithm>

#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"

void TdxPDFFilterLimits::CheckSize(int64_t size) {
  if (size < 0 || size > TdxPDFBaseLimits::MaxDecodedSize) TdxPDFUtils::Abort();
}

int64_t TdxPDFFilterLimits::CheckedProduct(int64_t a, int64_t b) {
  int64_t result;
  // Signs are tested first because two negatives would multiply to a plausible positive size.
  if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &result)) TdxPDFUtils::Abort();
  CheckSize(result);
  return result;
}

void TdxPDFFilterLimits::Grow(TBytes& output, size_t size) {
  CheckSize(static_cast<int64_t>(size));
  // With a capacity of 100 and a budget of 150, asking for 101 reserves 150 rather than 200; a
  // size beyond the doubling is reserved exactly. The check above keeps size itself within the
  // budget.
  if (size > output.capacity())
    output.reserve(std::max(size, std::min(output.capacity() * 2,
                                           static_cast<size_t>(TdxPDFBaseLimits::MaxDecodedSize))));
  output.resize(size);
}

TdxPDFCustomStreamFilter::~TdxPDFCustomStreamFilter() = default;

void TdxPDFCustomStreamFilter::ReadParameters(const TdxPDFDictionary* parameters) {
  try {
    // Virtual, so it has to run after the constructor for a derived filter's override to be
    // reached. Only the abort is caught; other exceptions leave Create.
    ReadDecodeParameters(parameters);
  } catch (const EdxPDFAbortException&) {
    FParametersValid = false;
  }
}

void TdxPDFCustomStreamFilter::ReadDecodeParameters(const TdxPDFDictionary*) {
  // An override that does not call this base version leaves the marker null.
  FEODToken = CreateEODToken();
}

TBytes TdxPDFCustomStreamFilter::Decode(TByteSpan data) {
  if (!FParametersValid) return {};
  try {
    return DoDecode(data);
  } catch (const EdxPDFAbortException&) {
    // Whatever DoDecode had produced before the abort is lost, not returned in part.
    return {};
  }
}

TBytes TdxPDFCustomStreamFilter::DecodeOrAbort(TByteSpan data) {
  if (!FParametersValid) TdxPDFUtils::Abort();
  return DoDecode(data);
}

TdxPDFScanlineTransformationResult TdxPDFCustomStreamFilter::CreateScanlineSource(
    IdxPDFDocumentImage* image, int componentCount, TByteSpan data) {
  // A failed decode arrives here as empty data, not as an exception.
  auto source = TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(Decode(data), image,
                                                                           componentCount);
  if (!source) return TdxPDFScanlineTransformationResult::Null();
  return TdxPDFScanlineTransformationResult::Create(std::move(source));
}

void TdxPDFCustomStreamFilter::Write(TdxPDFDictionary*) const {}

namespace {

// The name a /Filter element gives, or empty (the pass-through filter) for a non-name.
std::string FilterName(const TdxPDFBase* object) {
  const auto* name = PDFCast<TdxPDFString>(object);
  return name ? name->Value() : std::string();
}

}  // namespace

TBytes TdxPDFRefusedStreamFilter::DoDecode(TByteSpan) {
  TdxPDFUtils::Abort();
}

void TdxPDFStreamFilters::Add(RefPtr<TdxPDFCustomStreamFilter> filter) {
  // Needed because the refused chain holds a single item, so the length test below would let later
  // filters in again.
  if (FRefused) return;
  // Tested before adding: with a limit of 3, the third filter is kept and the fourth replaces the
  // whole chain.
  if (FItems.size() >= static_cast<size_t>(TdxPDFBaseLimits::MaxFilterChainLength)) {
    FItems.clear();
    FItems.push_back(MakeRef<TdxPDFRefusedStreamFilter>());
    FRefused = true;
    return;
  }
  FItems.push_back(std::move(filter));
}

TdxPDFStreamFilters TdxPDFStreamFilters::Create(const TdxPDFDictionary* dictionary) {
  TdxPDFStreamFilters result;
  if (!dictionary) return result;
  TdxPDFBase* filter = dictionary->GetObject("Filter");
  if (!filter) return result;
  TdxPDFBase* parameters = dictionary->GetObject("DecodeParms");
  if (PDFCast<TdxPDFString>(filter)) {
    // A one-element parameter array beside a single filter name belongs to that filter.
    RefPtr<TdxPDFArray> parameterList;
    if (auto* parameterArray = PDFCast<TdxPDFArray>(parameters)) {
      // The list is declared outside this block so that it still holds the element when the
      // factory reads it.
      parameterList = dictionary->GetResolvedArray(parameterArray);
      parameters = parameterList->Count() > 0 ? parameterList->GetElement(0) : nullptr;
    }
    result.Add(TdxPDFStreamFilterFactory::Create(FilterName(filter), parameters));
    return result;
  }
  auto* filterArray = PDFCast<TdxPDFArray>(filter);
  if (!filterArray) return result;
  RefPtr<TdxPDFArray> names = dictionary->GetResolvedArray(filterArray);
  RefPtr<TdxPDFArray> parameterList;
  if (auto* parameterArray = PDFCast<TdxPDFArray>(parameters)) {
    parameterList = dictionary->GetResolvedArray(parameterArray);
  } else if (parameters && PDFCast<TdxPDFDictionary>(parameters) && names->Count() == 1) {
    // A single dictionary beside a one-element filter array belongs to that filter.
    parameterList = MakeRef<TdxPDFArray>();
    parameterList->Add(RefPtr<TdxPDFBase>(parameters));
  }
  // A lone dictionary beside several filters leaves no list, so each of them gets null parameters.
  int parameterCount = parameterList ? parameterList->Count() : 0;
  for (int i = 0; i < names->Count() && !result.Refused(); ++i) {
    // Filters past the end of the list reuse its last entry: three filters with two entries take
    // entries 0, 1 and 1.
    TdxPDFBase* itemParameters =
        parameterCount > 0 ? parameterList->GetElement(std::min(i, parameterCount - 1)) : nullptr;
    result.Add(TdxPDFStreamFilterFactory::Create(FilterName(names->GetElement(i)), itemParameters));
  }
  return result;
}
