#pragma once

#include <cstdint>

#include "pdf/document/objects/writer_context.h"
#include "pdf/document/repository/source_object_table.h"

class TdxPDFDocumentCustomWriter;
class TdxPDFDocumentRepository;

// Numbers the objects of a document being saved: an object gets the next
// number when it is first registered, that is the order of first reference.
// The numbers live here and in the writer, never in the objects: the model
// keeps its own numbers, so look-ups after a save find what they found before.
class TdxPDFDocumentWritingContext : public TdxPDFWritingContext {
 public:
  // The source is the repository whose parsed objects the model holds; the
  // unlisted-pages object is what a /Pages dictionary outside the model stands for.
  TdxPDFDocumentWritingContext(TdxPDFDocumentCustomWriter* writer, TdxPDFDocumentRepository* source,
                               TdxPDFObject* unlistedPages);

  int32_t RegisterObject(TdxPDFObject* object) override;
  int32_t RegisterSourceReference(int32_t number) override;
  int32_t RegisterSourceObject(TdxPDFBase* object) override;

  TdxPDFSourceObjectTable& SourceObjects() { return FSourceObjects; }

 private:
  TdxPDFDocumentCustomWriter* FWriter;
  TdxPDFSourceObjectTable FSourceObjects;
};
