/*
 * Writes byte strings as hexadecimal strings, encrypting them first for TdxPDFBytes; a placeholder
 * writes its raw bytes and notes where they begin.
 */
#include "pdf/base/objects/pdf_bytes.h"

#include "pdf/base/writer/pdf_writer.h"

void TdxPDFCustomBytes::Write(TdxPDFWriter& writer) const {
  writer.WriteHexadecimalString(FData);
}

void TdxPDFBytes::Write(TdxPDFWriter& writer) const {
  writer.WriteHexadecimalString(writer.EncryptString(FData));
}

void TdxPDFPlaceHolder::Write(TdxPDFWriter& writer) const {
  FOffset = writer.Stream()->Position();
  writer.WriteBytes(FData);
}
