/*
 * Sends a stream to the parser of its format and turns failures into one error message for the
 * caller.
 */
#include "pdf/interactive/form_data/form_data_reader.h"

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/interactive/interactive_limits.h"
#include "platform/stream.h"

TBytes TdxPDFFormDataReader::ReadData(TStream& stream) {
  const int64_t count = stream.GetSize() - stream.GetPosition();
  // Checked before reading, so oversized data are never loaded into memory.
  if (count > TdxPDFInteractiveLimits::MaxFormDataSize) TdxPDFUtils::Abort();
  return stream.ReadRest();
}

void TdxPDFFormDataReader::Read(TStream& stream, TdxPDFFormDataFormat format) {
  try {
    switch (format) {
      case dfFDF:
        ReadFDF(stream);
        break;
      case dfXFDF:
      case dfXML:
        ReadXML(stream);
        break;
      case dfTXT:
        ReadTXT(stream);
        break;
    }
  } catch (...) {
    // Fatal exceptions pass on unchanged; the others lose their own message here.
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    TdxPDFUtils::RaiseException(ReadErrorMessage);
  }
}
