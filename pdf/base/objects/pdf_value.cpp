/*
 * Writes the scalar objects as PDF tokens; integers go out from their own 64-bit field, not
 * through AsDouble, which would round large values.
 */
#include "pdf/base/objects/pdf_value.h"

#include "pdf/base/writer/pdf_writer.h"

void TdxPDFBoolean::Write(TdxPDFWriter& writer) const {
  writer.WriteString(FValue ? "true" : "false");
}

void TdxPDFNull::Write(TdxPDFWriter& writer) const {
  writer.WriteString("null");
}

void TdxPDFNumericObject::Write(TdxPDFWriter& writer) const {
  writer.WriteDouble(AsDouble());
}

void TdxPDFInteger::Write(TdxPDFWriter& writer) const {
  writer.WriteInteger(FIntValue);
}
