#pragma once

#include <string_view>

#include "pdf/base/containers/pdf_factory.h"
#include "pdf/base/filters/custom_stream_filter.h"

class TdxPDFBase;

// What the registry keeps per filter name: how to make the filter.
struct TdxPDFCustomStreamFilterClass {
  RefPtr<TdxPDFCustomStreamFilter> (*Create)(const TdxPDFDictionary* parameters) = nullptr;
};

// The registry of stream filters by full and short name, filled on first use
// with the filters of this library; the imaging library adds the image
// filters (DCTDecode, JBIG2Decode, JPXDecode) through Register.
class TdxPDFStreamFilterFactory {
 public:
  static TdxPDFFactory<TdxPDFCustomStreamFilterClass>& Instance();
  // The filter registered under the name, else the pass-through filter. The
  // parameters reach the filter only when they are a dictionary.
  static RefPtr<TdxPDFCustomStreamFilter> Create(std::string_view name, TdxPDFBase* parameters);

  // Registers T under its name and, when it differs, its short name.
  template <class T>
  static void Register(TdxPDFFactory<TdxPDFCustomStreamFilterClass>& factory) {
    TdxPDFCustomStreamFilterClass cls;
    cls.Create = [](const TdxPDFDictionary* parameters) -> RefPtr<TdxPDFCustomStreamFilter> {
      return TdxPDFCustomStreamFilter::Create<T>(parameters);
    };
    T probe;
    factory.Register(probe.GetName(), cls);
    if (probe.GetShortName() != probe.GetName()) factory.Register(probe.GetShortName(), cls);
  }
};
