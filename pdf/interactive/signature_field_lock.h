#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/objects/pdf_object.h"

enum TdxPDFSignatureFieldLockRange { lrAll, lrInclude, lrExclude };

// The fields a signature locks (/Lock of a signature field, or the
// TransformParams of a FieldMDP reference): all, those listed, or all but those.
class TdxPDFSignatureFieldLock : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  // Null for no dictionary.
  static RefPtr<TdxPDFSignatureFieldLock> Parse(TdxPDFDocumentRepository* repository,
                                                TdxPDFDictionary* dictionary);

  TdxPDFSignatureFieldLockRange Range() const { return FRange; }
  // Full field names.
  const std::vector<std::string>& FieldNames() const { return FFieldNames; }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  TdxPDFSignatureFieldLockRange FRange = lrAll;
  std::vector<std::string> FFieldNames;
};
