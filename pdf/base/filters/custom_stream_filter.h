#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/filters/image_decoder_services.h"
#include "pdf/base/objects/referenced_object.h"
#include "pdf/base/objects/token_description.h"
#include "platform/bytes.h"

class TdxPDFDictionary;

// Checks that keep a hostile stream from asking for unbounded memory, against
// TdxPDFBaseLimits::MaxDecodedSize.
class TdxPDFFilterLimits {
 public:
  // The silent abort when size is negative or above the budget.
  static void CheckSize(int64_t size);
  // a * b for non-negative a and b, or the silent abort on overflow or above the budget.
  static int64_t CheckedProduct(int64_t a, int64_t b);
  // Resizes a decode's output: the room grows by doubling but never past the
  // budget, so an output near the budget does not hold twice its size.
  static void Grow(TBytes& output, size_t size);
};

// Base of the stream filters.
class TdxPDFCustomStreamFilter : public TdxPDFReferencedObject {
 public:
  ~TdxPDFCustomStreamFilter() override;

  // A filter of class T with its parameters read from the dictionary (may be null).
  template <class T, class... TArgs>
  static RefPtr<T> Create(const TdxPDFDictionary* parameters, TArgs&&... args) {
    RefPtr<T> filter(new T(std::forward<TArgs>(args)...));
    filter->ReadParameters(parameters);
    return filter;
  }

  // Decodes the data; a silent abort gives empty output, other errors pass on.
  TBytes Decode(TByteSpan data);
  // Decodes the data; a decode that fails (parameters refused, past the
  // budget) is the silent abort, for a caller that must tell it from output
  // that is empty.
  TBytes DecodeOrAbort(TByteSpan data);
  // The end-of-data marker, or null.
  TdxPDFTokenDescription* EODToken() const { return FEODToken.get(); }

  // The full filter name and its abbreviation; empty for the base.
  virtual std::string GetName() const { return {}; }
  virtual std::string GetShortName() const { return {}; }
  // The rows of an image whose last filter this is; data is what the filters before it produced.
  virtual TdxPDFScanlineTransformationResult CreateScanlineSource(IdxPDFDocumentImage* image,
                                                                  int componentCount,
                                                                  TByteSpan data);
  // The same, where the format can decode at a reduced size of at least the
  // one given (a JPEG's scaled decoding); the result's FSourceSize says the
  // size made. Others decode at the image's size.
  virtual TdxPDFScanlineTransformationResult CreateReducedScanlineSource(IdxPDFDocumentImage* image,
                                                                         int componentCount,
                                                                         TByteSpan data,
                                                                         TdxSize wanted) {
    (void)wanted;
    return CreateScanlineSource(image, componentCount, data);
  }
  // Adds the filter's parameters to a decode-parameters dictionary.
  virtual void Write(TdxPDFDictionary* parameters) const;

  // False when the parameters were unusable: the filter then decodes to nothing.
  bool ParametersValid() const { return FParametersValid; }

 protected:
  TdxPDFCustomStreamFilter() = default;

  virtual std::unique_ptr<TdxPDFTokenDescription> CreateEODToken() const { return nullptr; }
  virtual TBytes DoDecode(TByteSpan data) = 0;
  // Reads the parameters (dictionary may be null); the base only creates the marker.
  virtual void ReadDecodeParameters(const TdxPDFDictionary* parameters);

  std::unique_ptr<TdxPDFTokenDescription> FEODToken;

 private:
  void ReadParameters(const TdxPDFDictionary* parameters);

  bool FParametersValid = true;
};

// The filter of an unknown name: data passes unchanged.
class TdxPDFUnknownStreamFilter : public TdxPDFCustomStreamFilter {
 public:
  std::string GetShortName() const override { return "_"; }

 protected:
  TBytes DoDecode(TByteSpan data) override { return TBytes(data.begin(), data.end()); }
};

// What a chain longer than TdxPDFBaseLimits::MaxFilterChainLength is made of: its
// one filter decodes to nothing, as a decode past the budget does.
class TdxPDFRefusedStreamFilter : public TdxPDFCustomStreamFilter {
 protected:
  TBytes DoDecode(TByteSpan data) override;
};

// The filters of one stream, in decoding order.
class TdxPDFStreamFilters {
 public:
  // The chain named by the dictionary's /Filter and /DecodeParms; null gives an empty chain.
  static TdxPDFStreamFilters Create(const TdxPDFDictionary* dictionary);

  // Past the length limit the chain is refused: later filters are not added.
  void Add(RefPtr<TdxPDFCustomStreamFilter> filter);
  // Whether the chain was longer than the limit (its one filter then refuses).
  bool Refused() const { return FRefused; }
  const std::vector<RefPtr<TdxPDFCustomStreamFilter>>& Items() const { return FItems; }
  TdxPDFCustomStreamFilter* operator[](int index) const {
    return FItems.at(static_cast<size_t>(index)).get();
  }
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  std::vector<RefPtr<TdxPDFCustomStreamFilter>> FItems;
  bool FRefused = false;
};
