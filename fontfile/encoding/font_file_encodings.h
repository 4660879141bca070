/*
 * Wraps a code-to-name map that derived constructors fill and callers then read through const
 * methods. The derived classes differ in the table they load and the name they report. Shared
 * objects come from Instance, though the public constructors also allow separate ones. The
 * reversed class keeps a second map for the opposite direction.
 */
#pragma once
// The base encodings of font programs: one-byte code to PostScript glyph name.
#include <string>

#include "pdf/base/containers/collections.h"

class TdxFontFileCustomEncoding {
 public:
  TdxFontFileCustomEncoding() = default;
  virtual ~TdxFontFileCustomEncoding() = default;
  // Copying is disabled, so encodings are passed by reference or pointer.
  TdxFontFileCustomEncoding(const TdxFontFileCustomEncoding&) = delete;
  TdxFontFileCustomEncoding& operator=(const TdxFontFileCustomEncoding&) = delete;

  // A code without entry has no glyph in this encoding.
  const TdxPDFByteStringDictionary& Dictionary() const { return FDictionary; }
  // The glyph name of a code, nullptr without entry.
  const std::string* FindName(uint8_t code) const;
  // Empty unless a derived class names itself.
  virtual std::string GetName() const { return {}; }

 protected:
  // The array reference makes the compiler accept only tables of exactly 256 entries, one for each
  // byte value.
  void FillFromTable(const char* const (&names)[256]);

  TdxPDFByteStringDictionary FDictionary;
};

class TdxFontFileStandardEncoding : public TdxFontFileCustomEncoding {
 public:
  TdxFontFileStandardEncoding();
  static const TdxFontFileStandardEncoding& Instance();
  std::string GetName() const override { return "StandardEncoding"; }
};

class TdxFontFileMacRomanEncoding : public TdxFontFileCustomEncoding {
 public:
  TdxFontFileMacRomanEncoding();
  static const TdxFontFileMacRomanEncoding& Instance();
  std::string GetName() const override { return "MacRomanEncoding"; }
};

class TdxFontFileWinAnsiEncoding : public TdxFontFileCustomEncoding {
 public:
  TdxFontFileWinAnsiEncoding();
  static const TdxFontFileWinAnsiEncoding& Instance();
  std::string GetName() const override { return "WinAnsiEncoding"; }
};

class TdxFontFileSymbolEncoding : public TdxFontFileCustomEncoding {
 public:
  TdxFontFileSymbolEncoding();
  static const TdxFontFileSymbolEncoding& Instance();
  std::string GetName() const override { return "Symbol"; }
};

class TdxFontFileZapfDingbatsEncoding : public TdxFontFileCustomEncoding {
 public:
  TdxFontFileZapfDingbatsEncoding();
  static const TdxFontFileZapfDingbatsEncoding& Instance();
  std::string GetName() const override { return "ZapfDingbats"; }
};

// Glyph name to MacRoman code; its code-to-name Dictionary stays empty.
class TdxFontFileMacRomanReversedEncoding : public TdxFontFileCustomEncoding {
 public:
  // Leaves the inherited map unfilled, so FindName returns nullptr for every code, and GetName
  // stays empty.
  TdxFontFileMacRomanReversedEncoding();
  static const TdxFontFileMacRomanReversedEncoding& Instance();
  const TdxPDFWordDictionary& ReversedDictionary() const { return FReversedDictionary; }

 private:
  // Keyed by glyph name; the values fit a byte although stored as words.
  TdxPDFWordDictionary FReversedDictionary;
};
