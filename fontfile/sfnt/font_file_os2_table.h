/*
 * Holds the OS/2 metrics as public fields that the constructor fills and DoApplyChanges writes
 * out. SetWinAscent and SetWinDescent also mark the table for writing, which a direct assignment
 * to a field does not do. The PANOSE values form a small struct of their own that reads and writes
 * its ten bytes in sequence.
 */
#pragma once
// The "OS/2" table: Windows metrics, PANOSE and character ranges.
#include <string>

#include "fontfile/sfnt/font_file_binary_table.h"

// The ten PANOSE values (PANOSE 1.0 numbering); out-of-range bytes are held as read.
struct TdxFontFilePanose {
  uint8_t FamilyKind = 0, SerifStyle = 0, Weight = 0, Proportion = 0, Contrast = 0,
          StrokeVariation = 0, ArmStyle = 0, LetterForm = 0, Midline = 0, XHeight = 0;

  // Consumes ten byte positions of the stream in field order; bytes missing at the end become 0.
  static TdxFontFilePanose Read(TdxPDFCustomStream& stream);
  void Write(TdxPDFCustomStream& stream) const;
  bool IsDefault() const;
};

class TdxFontFileOS2Table : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "OS/2"; }
  explicit TdxFontFileOS2Table(const TBytes& data = {});

  int16_t WinAscent() const { return FWinAscent; }
  void SetWinAscent(int16_t value);
  int16_t WinDescent() const { return FWinDescent; }
  void SetWinDescent(int16_t value);
  // fsSelection bit 7.
  bool UseTypoMetrics() const { return (FSelection & 0x80) != 0; }
  // Bit 31 of ulCodePageRange1: the symbol character set.
  bool IsSymbolic() const { return (FCodePageRange1 & 0x80000000u) != 0; }
  const TdxFontFilePanose& Panose() const { return FPanose; }
  int16_t TypoAscender() const { return FTypoAscender; }
  int16_t TypoDescender() const { return FTypoDescender; }
  int16_t TypoLineGap() const { return FTypoLineGap; }

  // Selects which groups are written. Raising it from 1 to 2, for example, makes DoApplyChanges
  // add the five fields from FXHeight to FMaxContext, with zeros unless they were set.
  uint16_t FVersion = 0;
  int16_t FAvgCharWidth = 0;
  uint16_t FWeightClass = 0;
  uint8_t FWidthClass = 0;
  uint16_t FEmbeddingType = 0;
  int16_t FSubscriptXSize = 0, FSubscriptYSize = 0, FSubscriptXOffset = 0, FSubscriptYOffset = 0;
  int16_t FSuperscriptXSize = 0, FSuperscriptYSize = 0, FSuperscriptXOffset = 0,
          FSuperscriptYOffset = 0;
  int16_t FStrikeoutSize = 0, FStrikeoutPosition = 0;
  uint16_t FFamilyClass = 0;
  TdxFontFilePanose FPanose;
  uint32_t FUnicodeRange1 = 0, FUnicodeRange2 = 0, FUnicodeRange3 = 0, FUnicodeRange4 = 0;
  // Four characters after parsing, but empty in a table created without data.
  std::string FVendor;
  uint16_t FSelection = 0;
  int32_t FFirstCharIndex = 0, FLastCharIndex = 0;
  int16_t FTypoAscender = 0, FTypoDescender = 0, FTypoLineGap = 0;
  int16_t FWinAscent = 0, FWinDescent = 0;
  // Stays 0 for version 0 tables, so IsSymbolic is false for them.
  uint32_t FCodePageRange1 = 0, FCodePageRange2 = 0;
  uint16_t FXHeight = 0, FCapHeight = 0, FDefaultChar = 0, FBreakChar = 0, FMaxContext = 0;

 protected:
  void DoApplyChanges() override;

 private:
  // Version 5 and later: the fields after usMaxContext, written back as read.
  TBytes FTail;
};
