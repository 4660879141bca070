#pragma once

#include <cstdint>

#include "pdf/interactive/form_data/form_data_format.h"
#include "platform/bytes.h"

class TStream;
class TdxPDFFormData;

// Reads a form data file into a tree: FDF, or XML (XFDF and the plain XML
// format alike), or tab-separated text. Any failure, malformed data or a
// file larger than TdxPDFInteractiveLimits::MaxFormDataSize, is EdxPDFException with
// ReadErrorMessage; what was read before it stays in the tree.
class TdxPDFFormDataReader {
 public:
  static constexpr const char* ReadErrorMessage =
      "An error occurred while reading the form data from the specified stream.";

  explicit TdxPDFFormDataReader(TdxPDFFormData& root) : FRoot(root) {}
  void Read(TStream& stream, TdxPDFFormDataFormat format);

 private:
  // The bytes from the position on, refused beyond the size limit.
  static TBytes ReadData(TStream& stream);
  void ReadFDF(TStream& stream);
  void ReadXML(TStream& stream);
  void ReadTXT(TStream& stream);

  TdxPDFFormData& FRoot;
};
