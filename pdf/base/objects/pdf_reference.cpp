/*
 * Writes an indirect reference as number, generation and R, with generation 0 for a stream
 * element.
 */
#include "pdf/base/objects/pdf_reference.h"

#include "pdf/base/writer/pdf_writer.h"

void TdxPDFReference::Write(TdxPDFWriter& writer) const {
  writer.WriteInteger(FNumber);
  writer.WriteSpace();
  writer.WriteInteger(ObjectType() == otStreamElement ? 0 : FGeneration);
  writer.WriteString(" R");
}
