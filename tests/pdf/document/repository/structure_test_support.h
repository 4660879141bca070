#pragma once

#include <map>
#include <memory>
#include <string>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/repository/document_repository.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"

// What the structure tests look at of a loaded file.
struct TdxPDFDocumentStructure {
  TdxPDFVersion Version = v1_7;
  int32_t RootObjectNumber = dxPDFUndefinedNumber;
  int32_t InfoObjectNumber = dxPDFUndefinedNumber;
  TdxPDFDocumentID ID;
  bool Encrypted = false;
  bool Repaired = false;
};

// A file held in memory, loaded as a document loads it up to its root
// dictionary (the model is not read); its repository stays for the test.
struct TLoadedFile {
  explicit TLoadedFile(const std::string& text, const std::string* password = nullptr) {
    if (password)
      Document.OnGetPassword = [password](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
        text = *password;
        return true;
      };
    Document.SetPasswordAttemptsLimit(1);
    Document.LoadFromBytes(ToBytes(text));
    Repository.reset(Document.Repository());
    Structure = {Document.Information()->Version(),
                 Document.RootObjectNumber(),
                 Document.InfoObjectNumber(),
                 Document.ID(),
                 Document.IsEncrypted(),
                 Document.Repaired()};
  }
  ~TLoadedFile() { Repository->Clear(); }

  TdxPDFStructureDocument Document;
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
