#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/objects/pdf_base.h"

#include "pdf/document/document.h"

class TdxPDFDocumentRepository;

// A document that reads its file's structure only: the header, the
// cross-reference chain, the recovery pass and the password loop, up to the
// root dictionary, but neither the catalog nor the information dictionary. A
// harness for tests, fuzzing and the objects command, which look at every
// object of files whose model may not read.
class TdxPDFStructureDocument : public TdxPDFDocument {
 protected:
  void ReadModel(TdxPDFDictionary*) override {}
};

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
