#pragma once

#include <map>
#include <memory>
#include <string>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/document_repository.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"

// A repository over a file held in memory, loaded like a document loads it.
struct TLoadedFile {
  explicit TLoadedFile(const std::string& text, const std::string* password = nullptr)
      : Repository(
            MakeRef<TdxPDFDocumentRepository>(std::make_unique<TMemoryStream>(ToBytes(text)))) {
    TdxGetPasswordEvent onGetPassword;
    if (password)
      onGetPassword = [password](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
        text = *password;
        return true;
      };
    Structure = LoadDocumentStructure(*Repository, 1, onGetPassword);
  }
  ~TLoadedFile() { Repository->Clear(); }

  RefPtr<TdxPDFDocumentRepository> Repository;
  TdxPDFDocumentStructure Structure;
};

// An object as the fixtures describe it: a dictionary by its /Name, a stream by
// its decoded data, a string by its bytes; "none" for nothing.
inline std::string Describe(TdxPDFBase* object) {
  if (!object) return "none";
  if (auto* stream = PDFCast<TdxPDFStream>(object))
    return "stream:" + BytesToString(stream->UncompressedData());
  if (auto* dictionary = PDFCast<TdxPDFDictionary>(object)) {
    auto* name = PDFCast<TdxPDFName>(dictionary->GetValue("Name"));
    return "/" + (name ? name->Value() : std::string("?"));
  }
  if (object->ObjectType() == otString)
    return "(" + static_cast<TdxPDFString*>(object)->Value() + ")";
  return "other";
}

// Every number the table holds, with what it describes as.
inline std::map<int, std::string> DescribeEveryObject(TdxPDFDocumentRepository& repository) {
  std::map<int, std::string> result;
  repository.ExpandScannedObjectStreams();
  for (int32_t number : repository.ObjectNumbers()) {
    TdxPDFBase* object = repository.GetObject(number);
    if (object && object->ObjectType() == otObjectStream) continue;
    if (auto* stream = PDFCast<TdxPDFStream>(object)) {
      // Object and cross-reference streams are the file's own machinery.
      auto* type = PDFCast<TdxPDFName>(stream->Dictionary()->GetValue("Type"));
      if (type && (type->Value() == "XRef" || type->Value() == "ObjStm")) continue;
    }
    result[number] = Describe(object);
  }
  return result;
}
