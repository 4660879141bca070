/*
 * Converts the OS/2 table between its bytes and plain fields. The constructor reads the fields in
 * file order, with the version deciding how many groups follow, and DoApplyChanges writes them
 * back in that same order. The two setters change a vertical metric and mark the table for
 * writing. Reader and writer have no shared field list, so a change to the layout must be made in
 * both.
 */
#include "fontfile/sfnt/font_file_os2_table.h"

namespace {

// The bytes of versions 2 to 4, after which version 5 adds its fields.
constexpr int64_t OS2Version4Size = 96;

}  // namespace

TdxFontFilePanose TdxFontFilePanose::Read(TdxPDFCustomStream& stream) {
  TdxFontFilePanose p;
  for (uint8_t* field : {&p.FamilyKind, &p.SerifStyle, &p.Weight, &p.Proportion, &p.Contrast,
                         &p.StrokeVariation, &p.ArmStyle, &p.LetterForm, &p.Midline, &p.XHeight}) {
    // A negative result means no byte was left; the value then becomes 0.
    int b = stream.ReadByte();
    *field = b < 0 ? 0 : static_cast<uint8_t>(b);
  }
  return p;
}

void TdxFontFilePanose::Write(TdxPDFCustomStream& stream) const {
  for (uint8_t field : {FamilyKind, SerifStyle, Weight, Proportion, Contrast, StrokeVariation,
                        ArmStyle, LetterForm, Midline, XHeight})
    stream.WriteByte(field);
}

// OR-ing the values gives 0 only when all ten are 0.
bool TdxFontFilePanose::IsDefault() const {
  return (FamilyKind | SerifStyle | Weight | Proportion | Contrast | StrokeVariation | ArmStyle |
          LetterForm | Midline | XHeight) == 0;
}

TdxFontFileOS2Table::TdxFontFileOS2Table(const TBytes& data) : TdxFontFileBinaryTable(data, Tag()) {
  // Without data the fields keep their initial values, which gives a version 0 table.
  if (data.empty()) return;
  auto& s = DataStream();
  FVersion = s.ReadUShort();
  FAvgCharWidth = s.ReadShort();
  FWeightClass = s.ReadUShort();
  FWidthClass = static_cast<uint8_t>(s.ReadUShort());
  FEmbeddingType = s.ReadUShort();
  for (int16_t* field : {&FSubscriptXSize, &FSubscriptYSize, &FSubscriptXOffset, &FSubscriptYOffset,
                         &FSuperscriptXSize, &FSuperscriptYSize, &FSuperscriptXOffset,
                         &FSuperscriptYOffset, &FStrikeoutSize, &FStrikeoutPosition})
    *field = s.ReadShort();
  FFamilyClass = s.ReadUShort();
  FPanose = TdxFontFilePanose::Read(s);
  for (uint32_t* field : {&FUnicodeRange1, &FUnicodeRange2, &FUnicodeRange3, &FUnicodeRange4})
    *field = static_cast<uint32_t>(s.ReadInt());
  // FVendor gets exactly four characters here, with a zero character for each missing byte.
  for (int i = 0; i < 4; ++i) {
    int b = s.ReadByte();
    FVendor += static_cast<char>(b < 0 ? 0 : b);
  }
  FSelection = s.ReadUShort();
  FFirstCharIndex = s.ReadUShort();
  FLastCharIndex = s.ReadUShort();
  FTypoAscender = s.ReadShort();
  FTypoDescender = s.ReadShort();
  FTypoLineGap = s.ReadShort();
  FWinAscent = s.ReadShort();
  FWinDescent = s.ReadShort();
  // Version 0 ends after the Windows metrics, at byte 78. Version 1 adds 8 bytes of code page
  // ranges, and version 2 adds five 2-byte fields, which reaches 96.
  if (FVersion != 0) {
    FCodePageRange1 = static_cast<uint32_t>(s.ReadInt());
    FCodePageRange2 = static_cast<uint32_t>(s.ReadInt());
  }
  if (FVersion >= 2) {
    for (uint16_t* field : {&FXHeight, &FCapHeight, &FDefaultChar, &FBreakChar, &FMaxContext})
      *field = s.ReadUShort();
  }
  // The bytes past 96 are kept without being interpreted: a 100-byte version 5 table gives a
  // 4-byte tail.
  if (FVersion >= 5 && DataSize() > OS2Version4Size) {
    s.SetPosition(OS2Version4Size);
    FTail = s.ReadArray(static_cast<int>(DataSize() - OS2Version4Size));
  }
}

void TdxFontFileOS2Table::SetWinAscent(int16_t value) {
  FWinAscent = value;
  SetNeedWrite(true);
}

void TdxFontFileOS2Table::SetWinDescent(int16_t value) {
  FWinDescent = value;
  SetNeedWrite(true);
}

void TdxFontFileOS2Table::DoApplyChanges() {
  auto& s = DataStream();
  s.WriteShort(FVersion);
  s.WriteShort(FAvgCharWidth);
  s.WriteShort(FWeightClass);
  s.WriteShort(FWidthClass);
  s.WriteShort(FEmbeddingType);
  for (int16_t field : {FSubscriptXSize, FSubscriptYSize, FSubscriptXOffset, FSubscriptYOffset,
                        FSuperscriptXSize, FSuperscriptYSize, FSuperscriptXOffset,
                        FSuperscriptYOffset, FStrikeoutSize, FStrikeoutPosition})
    s.WriteShort(field);
  s.WriteShort(FFamilyClass);
  FPanose.Write(s);
  for (uint32_t field : {FUnicodeRange1, FUnicodeRange2, FUnicodeRange3, FUnicodeRange4})
    s.WriteInt(static_cast<int32_t>(field));
  // The vendor field is always four bytes: a shorter string is padded with zeros, so "AB" is
  // written as A, B, 0, 0, and characters past the fourth are dropped.
  for (int i = 0; i < 4; ++i) s.WriteByte(i < static_cast<int>(FVendor.size()) ? FVendor[i] : 0);
  s.WriteShort(FSelection);
  s.WriteShort(FFirstCharIndex);
  s.WriteShort(FLastCharIndex);
  for (int16_t field : {FTypoAscender, FTypoDescender, FTypoLineGap, FWinAscent, FWinDescent})
    s.WriteShort(field);
  // These version tests must match the constructor's, or the written length would disagree with
  // the version number.
  if (FVersion >= 1) {
    s.WriteInt(static_cast<int32_t>(FCodePageRange1));
    s.WriteInt(static_cast<int32_t>(FCodePageRange2));
  }
  if (FVersion >= 2)
    for (uint16_t field : {FXHeight, FCapHeight, FDefaultChar, FBreakChar, FMaxContext})
      s.WriteShort(field);
  // Empty unless the constructor found bytes after the version 4 fields, so older tables gain
  // nothing here.
  s.WriteArray(FTail);
}
