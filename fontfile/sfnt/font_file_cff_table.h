#pragma once
// The "CFF " table of an OpenType font: the CFF program as read, and the
// program of the last subset.
#include "fontfile/sfnt/font_file_binary_table.h"
#include "pdf/base/containers/collections.h"

class TdxFontFile;

class TdxFontFileCFFTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "CFF "; }
  explicit TdxFontFileCFFTable(const TBytes& data = {});

  const TBytes& OriginalTableData() const { return FOriginalTableData; }
  // The program with every charstring whose index is not a key of the mapping
  // reduced to endchar; the table is then written as that program.
  void CreateSubset(TdxFontFile& fontFile, const TdxPDFIntegerStringDictionary& mapping);

 protected:
  void DoApplyChanges() override;

 private:
  TBytes FOriginalTableData;
  TBytes FSubsetData;
};

// The CFF program of a subset: charstrings outside the mapping become endchar.
// Defined with the CFF program reader and writer.
TBytes CreateCFFSubsetProgram(const TBytes& program, const TdxPDFIntegerStringDictionary& mapping);
