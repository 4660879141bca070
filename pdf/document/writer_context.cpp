/*
 * Supplies the default resource entry: a reference under the unchanged name, with the resource
 * type left unused for overrides.
 */
#include "pdf/document/writer_context.h"

#include "pdf/document/writer_dictionary.h"

void IdxPDFWriterContext::AddResourceReference(TdxPDFWriterDictionary& dictionary,
                                               TdxPDFObject* object, const std::string& name,
                                               const std::string&) {
  dictionary.AddReference(name, object);
}
