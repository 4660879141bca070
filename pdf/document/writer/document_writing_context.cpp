/*
 * Turns a model object, a source number or a parsed source object into an output number. A parsed
 * object is reduced to its source number, the table resolves that to an object, and the writer
 * numbers it. Asking for a number therefore also schedules the object for writing.
 */
#include "pdf/document/writer/document_writing_context.h"

#include "pdf/document/writer/document_writer.h"

TdxPDFDocumentWritingContext::TdxPDFDocumentWritingContext(TdxPDFDocumentCustomWriter* writer,
                                                           TdxPDFDocumentRepository* source,
                                                           TdxPDFObject* unlistedPages)
    : FWriter(writer), FSourceObjects(source, unlistedPages) {}

int32_t TdxPDFDocumentWritingContext::RegisterObject(TdxPDFObject* object) {
  return object ? FWriter->RegisterObject(object) : -1;
}

int32_t TdxPDFDocumentWritingContext::RegisterSourceReference(int32_t number) {
  TdxPDFObject* object = FSourceObjects.Resolve(number);
  return object ? RegisterObject(object) : -1;
}

int32_t TdxPDFDocumentWritingContext::RegisterSourceObject(TdxPDFBase* object) {
  int32_t number = FSourceObjects.NumberOf(object);
  // An object without a source number cannot be looked up, so the undefined number goes back
  // unchanged.
  if (number == dxPDFUndefinedNumber) return number;
  return RegisterSourceReference(number);
}
