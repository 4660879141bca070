#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/security/document_id.h"
#include "pdf/base/security/encryption_algorithm.h"

class TdxPDFDocumentRepository;

// What a document takes from the structure of its file.
struct TdxPDFDocumentStructure {
  TdxPDFVersion Version = v1_7;
  int32_t RootObjectNumber = dxPDFUndefinedNumber;
  int32_t InfoObjectNumber = dxPDFUndefinedNumber;
  TdxPDFDocumentID ID;
  bool Encrypted = false;
  // The cross-reference data could not be used: the objects came from the repair scan.
  bool Repaired = false;
};

// The load sequence over a repository made on a file's copy: the header, the
// cross-reference sections from "startxref" along /Prev (newest first; only the
// newest trailer's /Root, /Info, /ID and /Encrypt count), the security handler
// with its password loop, and the root dictionary. Any failure but an
// encryption error runs the recovery pass once: the repair scan and the trailer
// after the last table (or the last cross-reference stream's dictionary).
// EdxPDFEncryptionException for a wrong password or an unsupported handler;
// EdxPDFException "The document format is not recognized as valid PDF." when the
// recovery pass stops too. The document will own this sequence.
TdxPDFDocumentStructure LoadDocumentStructure(TdxPDFDocumentRepository& repository,
                                              int passwordAttemptsLimit,
                                              const TdxGetPasswordEvent& onGetPassword);

// The kind of an object as the summary counts it: "dictionary", "stream", "object stream", "model"
// ...
const char* GetObjectKindName(TdxPDFBase* object);

// What fetching every object of a repository gave.
struct TdxPDFObjectSummary {
  int Objects = 0;  // numbers in the table
  int Missing = 0;  // free or not found
  int Errors = 0;   // look-ups that failed
  std::map<std::string, int> Kinds;
  int Streams = 0;
  int DecodedStreams = 0;  // streams whose filters gave data
  int64_t DecodedBytes = 0;
};

// Fetches every object of the table (with the objects of the object streams a
// repair scan found) and decodes every stream until maxDecodedBytes were
// produced in all; the streams after that count as not decoded. A harness for
// tests, the fuzz target and the command-line tool.
// visit, when given, sees every number with its object (null when missing or failed).
TdxPDFObjectSummary ReadEveryObject(
    TdxPDFDocumentRepository& repository, int64_t maxDecodedBytes,
    const std::function<void(int32_t number, TdxPDFBase* object)>& visit = nullptr);
