#pragma once

#include <map>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/security/document_id.h"
#include "platform/bytes.h"
#include "tests/support/process.h"

// Test-only helpers: a small reader of the simple files qpdf writes (classic cross-
// reference table, no object streams) and a runner for the qpdf command.
namespace MiniPdf {

// One object value of PDF syntax; strings keep their raw bytes.
RefPtr<TdxPDFBase> ParseObject(const std::string& text);

struct TObject {
  RefPtr<TdxPDFBase> Value;
  int32_t Generation = 0;
  TBytes StreamData;  // raw, still encrypted
};

struct TFile {
  RefPtr<TdxPDFDictionary> Trailer;
  std::map<int32_t, TObject> Objects;
  TdxPDFDocumentID ID;
  // The object a trailer key refers to (0 when none).
  int32_t Reference(const char* key) const;
  const TdxPDFDictionary* Dictionary(int32_t number) const;
};

// Reads the file through startxref, its cross-reference table and trailer.
TFile ReadFile(const TBytes& data);

// The /ID of a trailer dictionary.
TdxPDFDocumentID ReadID(const TdxPDFDictionary* trailer);

// Runs a command line; its exit code, and its standard output in output (its
// standard error is dropped).
int Run(const std::string& command, std::string* output = nullptr);
using TestProcess::QpdfAvailable;
using TestProcess::Quote;

// A fresh directory removed with the object.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  std::string Path(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

// A plain one-page document with an information dictionary titled kTitle and an
// uncompressed content stream kContent.
extern const char* const kTitle;
extern const char* const kContent;
TBytes PlainDocument();

}  // namespace MiniPdf
