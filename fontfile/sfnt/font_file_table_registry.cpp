/*
 * Maps table tags to the classes that parse them. The single instance registers its classes on
 * construction, and CreateTableByTag uses the map to build a table from bytes.
 */
#include "fontfile/sfnt/font_file_table_registry.h"

#include "fontfile/sfnt/font_file.h"

// A class needs a static Tag() and a constructor from TBytes to be registered here.
TdxFontFileTableRegistry::TdxFontFileTableRegistry() {
  Register<TdxFontFileCMapTable>();
  Register<TdxFontFileCFFTable>();
  Register<TdxFontFileGlyphTable>();
  Register<TdxFontFileHeadTable>();
  Register<TdxFontFileHheaTable>();
  Register<TdxFontFileHmtxTable>();
  Register<TdxFontFileLocaTable>();
  Register<TdxFontFileKernTable>();
  Register<TdxFontFileMaxpTable>();
  Register<TdxFontFileNameTable>();
  Register<TdxFontFileOS2Table>();
  Register<TdxFontFilePostTable>();
}

const TdxFontFileTableRegistry& TdxFontFileTableRegistry::Instance() {
  static const TdxFontFileTableRegistry instance;
  return instance;
}

// Empty data gives a plain table even under a registered tag, so the tag alone does not prove the
// table's class.
std::unique_ptr<TdxFontFileBinaryTable> TdxFontFileTableRegistry::CreateTableByTag(
    const std::string& tag, const TBytes& data) const {
  std::unique_ptr<TdxFontFileBinaryTable> table;
  auto it = FClasses.find(tag);
  if (!data.empty() && it != FClasses.end())
    table = it->second(data);
  else
    table = std::make_unique<TdxFontFileBinaryTable>(data, tag);
  table->SetName(tag);
  return table;
}
