#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/base/objects/referenced_object.h"
#include "platform/bytes.h"

class TdxPDFCustomRepository;
class TdxPDFDictionary;
class TdxPDFFormData;

// Reads the field values of an FDF file: its objects are parsed with the
// engine's object parser into a table of their own, the trailer names the
// catalog, and the catalog's /FDF /Fields give the fields. Every step of the
// object scan moves on (a token that is no object is stepped over), so no
// file makes the scan loop; /Kids nesting is bounded by the tree's depth
// limit. Failures are silent aborts or the parser's own errors; the form data
// reader reports them.
class TdxFDFDocumentReader {
 public:
  // The data of the whole file.
  explicit TdxFDFDocumentReader(TBytes data);
  ~TdxFDFDocumentReader();
  TdxFDFDocumentReader(const TdxFDFDocumentReader&) = delete;
  TdxFDFDocumentReader& operator=(const TdxFDFDocumentReader&) = delete;

  void Read(TdxPDFFormData& root);

 private:
  void ReadField(TdxPDFFormData& root, TdxPDFDictionary& field, const std::string* parentName,
                 int depth);

  std::shared_ptr<const TBytes> FData;
  RefPtr<TdxPDFCustomRepository> FRepository;
};
