/*
 * Turns the filter name of a stream into a filter object. The registry is built once, on first
 * use, and Create looks the name up there, falling back to the filter for unknown names.
 */
#include "pdf/base/filters/stream_filter_factory.h"

#include "pdf/base/filters/ascii_filters.h"
#include "pdf/base/filters/ccitt_fax_filter.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/filters/run_length_filter.h"
#include "pdf/base/objects/pdf_dictionary.h"

TdxPDFFactory<TdxPDFCustomStreamFilterClass>& TdxPDFStreamFilterFactory::Instance() {
  // Register is handed the local result because a call to Instance() in here would re-enter the
  // initialization of this static.
  static TdxPDFFactory<TdxPDFCustomStreamFilterClass> factory = [] {
    TdxPDFFactory<TdxPDFCustomStreamFilterClass> result;
    Register<TdxPDFFlateDecodeFilter>(result);
    Register<TdxPDFLZWDecodeFilter>(result);
    Register<TdxPDFASCIIHexDecodeFilter>(result);
    Register<TdxPDFASCII85DecodeFilter>(result);
    Register<TdxPDFRunLengthDecodeFilter>(result);
    Register<TdxPDFCCITTFaxDecodeFilter>(result);
    return result;
  }();
  return factory;
}

RefPtr<TdxPDFCustomStreamFilter> TdxPDFStreamFilterFactory::Create(std::string_view name,
                                                                   TdxPDFBase* parameters) {
  const auto* dictionary = PDFCast<TdxPDFDictionary>(parameters);
  TdxPDFCustomStreamFilterClass cls;
  // An entry without a Create function counts as unregistered, so an empty cls never leads to a
  // call through null.
  if (Instance().TryGetClass(name, cls) && cls.Create) return cls.Create(dictionary);
  return TdxPDFCustomStreamFilter::Create<TdxPDFUnknownStreamFilter>(dictionary);
}
