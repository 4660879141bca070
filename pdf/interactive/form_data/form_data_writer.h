#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pdf/interactive/form_data/form_data_format.h"

class TStream;
class TdxPDFFormData;

// Writes a form data tree in one of the four formats. Stream errors pass on
// unchanged; a tree the text format cannot hold is EdxPDFException.
class TdxPDFFormDataWriter {
 public:
  static void Write(TStream& stream, TdxPDFFormData& root, TdxPDFFormDataFormat format);

 private:
  using TEntryProc =
      std::function<void(const std::string& name, const std::vector<std::string>& values)>;

  explicit TdxPDFFormDataWriter(TdxPDFFormData& root) : FRoot(root) {}
  // Every node below the root, breadth first, under its dotted full name,
  // interior nodes included.
  void ForEachItem(const TEntryProc& proc);
  void WriteFDF(TStream& stream);
  void WriteXFDF(TStream& stream);
  void WriteXML(TStream& stream);
  void WriteTXT(TStream& stream);

  TdxPDFFormData& FRoot;
};
