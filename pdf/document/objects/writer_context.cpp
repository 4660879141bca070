/*
 * Implements the context that keeps numbers and names unchanged, along with its shared default
 * instance.
 */
#include "pdf/document/objects/writer_context.h"

#include "pdf/base/objects/pdf_base.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/objects/writer_dictionary.h"

// Nothing is recorded or queued here: the object must already carry its number. The -1 for null is
// negative, which the writer dictionary's references turn into a null value.
int32_t TdxPDFWritingContext::RegisterObject(TdxPDFObject* object) {
  return object ? object->Number() : -1;
}

void TdxPDFWritingContext::AddResourceReference(TdxPDFWriterDictionary& dictionary,
                                                TdxPDFObject* object, const std::string& name,
                                                const std::string&) {
  dictionary.AddReference(name, object);
}

int32_t TdxPDFWritingContext::RegisterSourceObject(TdxPDFBase*) {
  // Written where it stands.
  return dxPDFUndefinedNumber;
}

IdxPDFWriterContext* GetDefaultWriterContext() {
  // Stateless: one instance serves every thread.
  static TdxPDFWritingContext context;
  return &context;
}
