#pragma once
// An sfnt font program (TrueType or OpenType): its tables by tag, read with
// damaged directory records dropped and written anew, in full or as a subset.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fontfile/sfnt/font_file_binary_table.h"
#include "fontfile/sfnt/font_file_cff_table.h"
#include "fontfile/sfnt/font_file_cmap_table.h"
#include "fontfile/sfnt/font_file_glyph_table.h"
#include "fontfile/sfnt/font_file_head_table.h"
#include "fontfile/sfnt/font_file_hhea_table.h"
#include "fontfile/sfnt/font_file_hmtx_table.h"
#include "fontfile/sfnt/font_file_kern_table.h"
#include "fontfile/sfnt/font_file_loca_table.h"
#include "fontfile/sfnt/font_file_maxp_table.h"
#include "fontfile/sfnt/font_file_name_table.h"
#include "fontfile/sfnt/font_file_os2_table.h"
#include "fontfile/sfnt/font_file_post_table.h"
#include "pdf/base/containers/collections.h"

enum class TdxFontFileSubsetType { stEmpty, stTrueType, stCFF };

struct TdxFontFileSubset {
  TBytes Data;
  TdxFontFileSubsetType DataType = TdxFontFileSubsetType::stEmpty;
};

class TdxFontFile {
 public:
  // Reads the tables of the data; a duplicate table tag or a table that cannot
  // be read throws EdxPDFException and no font file is made.
  explicit TdxFontFile(const TBytes& data = {}, bool isOpenType = false);
  ~TdxFontFile();
  TdxFontFile(const TdxFontFile&) = delete;
  TdxFontFile& operator=(const TdxFontFile&) = delete;

  // The "CFF " table of data that start with "OTTO"; empty otherwise.
  static TBytes GetCFFData(const TBytes& fontFileData);
  // Both exist and were read from data of the same size.
  static bool IsEqual(const TdxFontFile* fontFile1, const TdxFontFile* fontFile2);

  // The keys of the mapping are the glyph indices to keep. Changes this font
  // file: its glyf and loca (or "CFF ") tables hold the subset afterwards.
  TdxFontFileSubset CreateSubset(const TdxPDFIntegerStringDictionary& mapping);
  // The advance width in glyph space (1000 units per em); 0 outside the font.
  float GetCharacterWidth(int glyphIndex);
  // The whole font file written anew.
  TBytes GetData();
  bool IsTrueTypeFont() const { return FindTable(TdxFontFileGlyphTable::Tag()) != nullptr; }

  // Adds the table under its name; a name already present throws.
  void AddTable(std::unique_ptr<TdxFontFileBinaryTable> table);
  void RemoveTable(const std::string& tag) { FTableDictionary.erase(tag); }
  // Adds the table, freeing one already held under its name.
  void ReplaceTable(std::unique_ptr<TdxFontFileBinaryTable> table);
  TdxFontFileBinaryTable* FindTable(const std::string& tag) const;
  const std::map<std::string, std::unique_ptr<TdxFontFileBinaryTable>>& Tables() const {
    return FTableDictionary;
  }

  TdxFontFileCFFTable* CFFTable() const { return TypedTable<TdxFontFileCFFTable>(); }
  TdxFontFileCMapTable* CMapTable() const { return TypedTable<TdxFontFileCMapTable>(); }
  TdxFontFileGlyphTable* GlyphTable() const { return TypedTable<TdxFontFileGlyphTable>(); }
  TdxFontFileHeadTable* HeadTable() const { return TypedTable<TdxFontFileHeadTable>(); }
  TdxFontFileHheaTable* HheaTable() const { return TypedTable<TdxFontFileHheaTable>(); }
  TdxFontFileHmtxTable* HmtxTable() const { return TypedTable<TdxFontFileHmtxTable>(); }
  TdxFontFileKernTable* KernTable() const { return TypedTable<TdxFontFileKernTable>(); }
  TdxFontFileLocaTable* LocaTable() const { return TypedTable<TdxFontFileLocaTable>(); }
  TdxFontFileMaxpTable* MaxpTable() const { return TypedTable<TdxFontFileMaxpTable>(); }
  TdxFontFileNameTable* NameTable() const { return TypedTable<TdxFontFileNameTable>(); }
  TdxFontFileOS2Table* OS2Table() const { return TypedTable<TdxFontFileOS2Table>(); }
  TdxFontFilePostTable* PostTable() const { return TypedTable<TdxFontFilePostTable>(); }

  int64_t InitialFontSize() const { return FInitialFontSize; }
  // 1000 / unitsPerEm after reading; 0 without a usable head table.
  float TTFToFontFileFactor() const { return FTTFToFontFileFactor; }

 private:
  template <class T>
  T* TypedTable() const {
    TdxFontFileBinaryTable* table = FindTable(T::Tag());
    if (!table) return nullptr;
    T* typed = dynamic_cast<T*>(table);
    if (!typed) ThrowInvalidCast();
    return typed;
  }
  [[noreturn]] static void ThrowInvalidCast();
  void ReadTables(const TBytes& data);
  TBytes WriteTables(std::vector<std::string> tags);

  uint8_t FVersion[4];
  std::map<std::string, std::unique_ptr<TdxFontFileBinaryTable>> FTableDictionary;
  int64_t FInitialFontSize = 0;
  float FTTFToFontFileFactor = 0;
  // The advance widths are filled on first use.
  std::mutex FWidthsLock;
};
