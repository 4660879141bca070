#pragma once

#include <string>

#include "pdf/base/objects/pdf_base.h"

class TdxPDFArray;
class TdxPDFDictionary;
class TdxPDFDocumentRepository;

// Look-ups the navigation model makes in hostile files: a value that cannot
// be read is no value (the model's members are optional), and references to
// references end after a few steps.
class TdxPDFNavigationUtils {
 public:
  // References followed to their object; null for a missing or unreadable one.
  static TdxPDFBase* Resolve(TdxPDFDocumentRepository* repository, TdxPDFBase* value);
  // The resolved value as a dictionary (a stream gives its dictionary), or null.
  static TdxPDFDictionary* ResolveDictionary(TdxPDFDocumentRepository* repository,
                                             TdxPDFBase* value);
  static TdxPDFArray* ResolveArray(TdxPDFDocumentRepository* repository, TdxPDFBase* value);
  // The entry under the key resolved, or null.
  static TdxPDFBase* GetEntry(TdxPDFDocumentRepository* repository,
                              const TdxPDFDictionary* dictionary, const char* key);
  // A string or name entry's text (a PDF text string); empty otherwise.
  static std::string GetText(TdxPDFDocumentRepository* repository,
                             const TdxPDFDictionary* dictionary, const char* key);
  // The number of the indirect object the value refers to; undefined for a direct value.
  static int32_t ReferenceNumber(const TdxPDFBase* value);
};
