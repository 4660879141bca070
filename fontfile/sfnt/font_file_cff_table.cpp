/*
 * Keeps the program as read beside the subset, so a new subset starts from the full program and
 * replaces the earlier one.
 */
#include "fontfile/sfnt/font_file_cff_table.h"

TdxFontFileCFFTable::TdxFontFileCFFTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()), FOriginalTableData(data) {}

void TdxFontFileCFFTable::CreateSubset(TdxFontFile&, const TdxPDFIntegerStringDictionary& mapping) {
  FSubsetData = CreateCFFSubsetProgram(FOriginalTableData, mapping);
  SetNeedWrite(true);
}

void TdxFontFileCFFTable::DoApplyChanges() {
  DataStream().WriteArray(FSubsetData);
}
