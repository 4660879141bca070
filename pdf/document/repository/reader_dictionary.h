#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/objects/pdf_dictionary.h"

class TdxPDFDocumentRepository;

// How an annotation shows that it is pressed (/H): the names "N", "I", "O",
// "P" and "Y", in this order.
enum TdxPDFAnnotationHighlightingMode { ahmNone, ahmInvert, ahmOutline, ahmPush, ahmToggle };

// The dictionary every parser of a document makes: bound to the document's
// repository, so that reading a value resolves an indirect reference on the
// way (all typed getters go through GetObject). The repository is not held; it
// outlives the dictionaries it made.
class TdxPDFReaderDictionary : public TdxPDFDictionary {
 public:
  explicit TdxPDFReaderDictionary(TdxPDFDocumentRepository* repository) : FRepository(repository) {}

  TdxPDFDocumentRepository* Repository() const { return FRepository; }

  // The stored value; a reference gives the object it points to (null when there is none).
  TdxPDFBase* GetObject(std::string_view key) const override;
  // The array under the key, also when the stored value is a numbered object
  // whose repository entry is the array.
  bool TryGetArray(std::string_view key, TdxPDFArray*& array) const override;
  // Each reference element of the array is replaced in place by its object:
  // for arrays the caller owns (GetResolvedArray copies a shared one).
  void ResolveArrayReferences(TdxPDFArray* array) const override;

  using TdxPDFDictionary::GetDictionary;
  // The dictionary under the key, else the one under the alternate key (when given).
  TdxPDFDictionary* GetDictionary(std::string_view key, std::string_view alternateKey) const;
  // The resolved value when it is a dictionary.
  bool TryGetDictionary(std::string_view key, TdxPDFDictionary*& dictionary) const;
  // A stream value gives its dictionary (whose StreamRef is the stream); else
  // TryGetDictionary.
  bool TryGetStreamDictionary(std::string_view key, TdxPDFDictionary*& dictionary) const;
  // The object number the stored value carries (a reference's number) when it
  // is not 0; else the undefined number.
  int32_t GetObjectNumber(std::string_view key) const;
  // An array of 1, 3 or 4 numbers as a colour; otherwise the null colour.
  TdxPDFColor GetColor(std::string_view key) const;
  // A string gives one call with its text, an array one call per element
  // (EInvalidCast for an element that is no string); nothing without a value or procedure.
  void PopulateList(std::string_view key,
                    const std::function<void(const std::string&)>& proc) const;
  // /Q: 0 (left) when absent.
  int32_t GetTextJustify() const;
  // /H; ahmNone when absent or unknown.
  TdxPDFAnnotationHighlightingMode GetAnnotationHighlightingMode() const;

 private:
  TdxPDFDocumentRepository* FRepository;
};

using TdxPDFReaderDictionaryPtr = RefPtr<TdxPDFReaderDictionary>;
