#pragma once
// The "name" table: the naming records; a font can be given fresh names.
#include <string>
#include <vector>

#include "fontfile/sfnt/font_file_binary_table.h"

class TdxFontFileCMapTable;

enum class TdxFontFilePlatformID : uint8_t {
  AppleUnicode = 0,
  Macintosh = 1,
  ISO = 2,
  Microsoft = 3
};

struct TdxFontFileNameRecord {
  uint8_t FEncodingID = 0;
  uint16_t FLanguageID = 0;
  std::string FName;  // decoded, UTF-8
  TBytes FNameBytes;  // as stored
  uint8_t FNameID = 0;
  uint8_t FPlatformID = 0;
};

class TdxFontFileNameTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "name"; }
  explicit TdxFontFileNameTable(const TBytes& data = {});
  // An empty table given the names of AddName.
  TdxFontFileNameTable(const TdxFontFileCMapTable& cmap, const std::string& fontName);

  const std::vector<TdxFontFileNameRecord>& NamingTable() const { return FNamingTable; }
  std::string FindName(int platform, int encoding, int language, int nameID) const;
  std::string FamilyName();
  std::string MacFamilyName();
  std::string PostScriptName();
  // Replaces every record by six per cmap subtable made from the font name.
  void AddName(const TdxFontFileCMapTable& cmap, const std::string& fontName);

 protected:
  void DoApplyChanges() override;

 private:
  static std::string DecodeName(int platform, const TBytes& bytes);

  std::string FFamilyName, FMacFamilyName, FPostScriptName;
  std::vector<TdxFontFileNameRecord> FNamingTable;
};
