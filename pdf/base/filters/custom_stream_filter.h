#pragma once

#include <memory>
#include <vector>

#include "pdf/base/objects/referenced_object.h"
#include "pdf/base/objects/token_description.h"
#include "platform/bytes.h"

class TdxPDFDictionary;

// Base of the stream filters.
class TdxPDFCustomStreamFilter : public TdxPDFReferencedObject {
 public:
  // Decodes the data; a silent abort gives empty output, other errors pass on.
  TBytes Decode(const TBytes& data);
  // The end-of-data marker, or null.
  TdxPDFTokenDescription* EODToken() const { return FEODToken.get(); }

 protected:
  virtual TBytes DoDecode(const TBytes& data) = 0;

  std::unique_ptr<TdxPDFTokenDescription> FEODToken;
};

// The filters of one stream, in decoding order.
class TdxPDFStreamFilters {
 public:
  // The chain named by the dictionary's /Filter and /DecodeParms.
  static TdxPDFStreamFilters Create(const TdxPDFDictionary* dictionary);

  void Add(RefPtr<TdxPDFCustomStreamFilter> filter) { FItems.push_back(std::move(filter)); }
  const std::vector<RefPtr<TdxPDFCustomStreamFilter>>& Items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  std::vector<RefPtr<TdxPDFCustomStreamFilter>> FItems;
};
