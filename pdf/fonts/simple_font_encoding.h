#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/base/containers/collections.h"
#include "pdf/document/resources/font_base.h"

class TdxFontFileCustomEncoding;

// The encoding of a simple font: a base encoding of 256 codes with
// /Differences over single codes. Codes are the low byte of what is asked.
class TdxPDFSimpleFontEncoding : public TdxPDFCustomEncoding {
 public:
  using TdxPDFCustomEncoding::TdxPDFCustomEncoding;

  virtual const TdxFontFileCustomEncoding& GetFontFileEncoding() const;
  // "MacRomanEncoding" and "WinAnsiEncoding" are written; the others not.
  std::string GetBaseEncodingName() const override;
  // Nothing but the base encoding: the program's own encoding may stand.
  virtual bool IsEmpty() const { return false; }

  // The Differences name, else the base encoding's, else ".notdef".
  std::string GetGlyphName(int32_t code) const;
  const TdxPDFSortedIntegerStringDictionary& Differences() const { return FDifferences; }
  TdxPDFStringCommandData GetStringData(const TBytes& bytes,
                                        const std::vector<double>& glyphOffsets) const override;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  TdxPDFSortedIntegerStringDictionary FDifferences;
};

class TdxPDFStandardEncoding : public TdxPDFSimpleFontEncoding {
 public:
  static constexpr std::string_view ClassTypeName = "StandardEncoding";
  using TdxPDFSimpleFontEncoding::TdxPDFSimpleFontEncoding;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const TdxFontFileCustomEncoding& GetFontFileEncoding() const override;
  bool CanBeWrittenAsName() const override { return Differences().empty(); }
  bool ShouldUseEmbeddedFontEncoding() const override { return true; }
  bool IsEmpty() const override { return Differences().empty(); }
};

// Read like StandardEncoding, registered under its own name.
class TdxPDFDocEncoding : public TdxPDFStandardEncoding {
 public:
  static constexpr std::string_view ClassTypeName = "PDFDocEncoding";
  using TdxPDFStandardEncoding::TdxPDFStandardEncoding;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

class TdxPDFMacRomanEncoding : public TdxPDFSimpleFontEncoding {
 public:
  static constexpr std::string_view ClassTypeName = "MacRomanEncoding";
  using TdxPDFSimpleFontEncoding::TdxPDFSimpleFontEncoding;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const TdxFontFileCustomEncoding& GetFontFileEncoding() const override;
  bool ShouldUseEmbeddedFontEncoding() const override { return false; }
};

class TdxPDFWinAnsiEncoding : public TdxPDFSimpleFontEncoding {
 public:
  static constexpr std::string_view ClassTypeName = "WinAnsiEncoding";
  using TdxPDFSimpleFontEncoding::TdxPDFSimpleFontEncoding;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const TdxFontFileCustomEncoding& GetFontFileEncoding() const override;
  bool CanBeWrittenAsName() const override { return Differences().empty(); }
  bool ShouldUseEmbeddedFontEncoding() const override { return false; }
};

class TdxPDFSymbolEncoding : public TdxPDFSimpleFontEncoding {
 public:
  static constexpr std::string_view ClassTypeName = "Symbol";
  using TdxPDFSimpleFontEncoding::TdxPDFSimpleFontEncoding;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const TdxFontFileCustomEncoding& GetFontFileEncoding() const override;
  bool CanBeWrittenAsName() const override { return Differences().empty(); }
  bool ShouldUseEmbeddedFontEncoding() const override { return false; }
};

class TdxPDFZapfDingbatsEncoding : public TdxPDFSimpleFontEncoding {
 public:
  static constexpr std::string_view ClassTypeName = "ZapfDingbats";
  using TdxPDFSimpleFontEncoding::TdxPDFSimpleFontEncoding;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const TdxFontFileCustomEncoding& GetFontFileEncoding() const override;
  bool CanBeWrittenAsName() const override { return Differences().empty(); }
  bool ShouldUseEmbeddedFontEncoding() const override { return false; }
};

// Unicode values of codes and glyph names.
class TdxPDFUnicodeConverter {
 public:
  // The value of the code's glyph name: the glyph list, then "uniXXXX" and
  // "uXXXX" names, else the code itself.
  static uint16_t GetGlyphCode(const TdxPDFSimpleFontEncoding& encoding, int32_t code);
  static uint16_t GetGlyphCode(const TdxPDFSimpleFontEncoding& encoding,
                               const TdxPDFWordDictionary& glyphCodes, int32_t code);
  // False (and 0) for a name without a value; never an error.
  static bool TryGetGlyphCode(std::string_view glyphName, uint16_t& glyphCode);
};
