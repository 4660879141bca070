#include "pdf/base/filters/custom_stream_filter.h"

#include "pdf/base/utils/pdf_exceptions.h"

TBytes TdxPDFCustomStreamFilter::Decode(const TBytes& data) {
  try {
    return DoDecode(data);
  } catch (const EdxPDFAbortException&) {
    return {};
  }
}

// Until the filter registry exists no filter is known and data passes unchanged.
TdxPDFStreamFilters TdxPDFStreamFilters::Create(const TdxPDFDictionary*) { return {}; }
