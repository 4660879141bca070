#pragma once

#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/type1_font_file_data.h"

// The descriptor kinds of the font kinds. Each finds the program that belongs
// to its kind of font among /FontFile, /FontFile2 and /FontFile3, keeps it
// decoded, rejects (silent abort) the forms its font cannot use, and writes
// it back on save. The facades decide whether a kept program is usable.
class TdxPDFTrueTypeFontDescriptor : public TdxPDFCustomFontDescriptor {
 public:
  using TdxPDFCustomFontDescriptor::TdxPDFCustomFontDescriptor;

  // A bare CFF program (from /FontFile3 /Type1C, or an OpenType file's "CFF ").
  const TBytes& CompactFontFileData() const { return FCompactFontFileData; }
  // The /FontFile2 data when it is no OpenType file.
  const TBytes& FontFileData() const { return FFontFileData; }
  const TBytes& OpenTypeFontFileData() const { return FOpenTypeFontFileData; }
  // A Type 1 program found where a TrueType one was expected.
  const TdxPDFType1FontFileData& Type1FontFileData() const { return FType1FontFileData; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  void WriteFontFile(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 private:
  TBytes FCompactFontFileData;
  TBytes FFontFileData;
  TBytes FOpenTypeFontFileData;
  TdxPDFType1FontFileData FType1FontFileData;
};

// The descriptor of a composite font itself: the program is its descendant's.
class TdxPDFType0FontDescriptor : public TdxPDFCustomFontDescriptor {
 public:
  using TdxPDFCustomFontDescriptor::TdxPDFCustomFontDescriptor;

  const TBytes& CompactFontFileData() const { return FCompactFontFileData; }
  const TBytes& OpenTypeFontFileData() const { return FOpenTypeFontFileData; }

 protected:
  void WriteFontFile(TdxPDFWriterHelper&, TdxPDFWriterDictionary&) override {}

  TBytes FCompactFontFileData;
  TBytes FOpenTypeFontFileData;
};

class TdxPDFCIDType0FontDescriptor : public TdxPDFType0FontDescriptor {
 public:
  using TdxPDFType0FontDescriptor::TdxPDFType0FontDescriptor;

  // A Type 1 program under /FontFile; null when there is none.
  const TdxPDFType1FontFileData& FontFileData() const { return FFontFileData; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  void WriteFontFile(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;
  // The /Subtype a bare CFF program is written with.
  virtual std::string GetFontFileSubtype() const { return "CIDFontType0C"; }
  virtual void ReadFontFile(TdxPDFDictionary* dictionary);
  // /FontFile3 when its /Subtype is OpenType, decoded; empty otherwise.
  TBytes ReadOpenTypeFontData(TdxPDFDictionary* dictionary) const;
  void WriteType1FontFile(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) const;

  TdxPDFType1FontFileData FFontFileData;
};

class TdxPDFType1FontDescriptor : public TdxPDFCIDType0FontDescriptor {
 public:
  using TdxPDFCIDType0FontDescriptor::TdxPDFCIDType0FontDescriptor;

 protected:
  void WriteFontFile(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;
  std::string GetFontFileSubtype() const override { return "Type1C"; }
  void ReadFontFile(TdxPDFDictionary* dictionary) override;
};

class TdxPDFCIDType2FontDescriptor : public TdxPDFType0FontDescriptor {
 public:
  using TdxPDFType0FontDescriptor::TdxPDFType0FontDescriptor;

  // The /FontFile2 data.
  const TBytes& FontFileData() const { return FFontFileData; }
  // The program of a font the system builds.
  void SetFontFileData(TBytes value) { FFontFileData = std::move(value); }
  void SetCompactFontFileData(TBytes value) { FCompactFontFileData = std::move(value); }
  // An OpenType program with CFF outlines, written under /FontFile3.
  void SetOpenTypeFontFileData(TBytes value) { FOpenTypeFontFileData = std::move(value); }

  // Makes the font its parent and takes its BaseFont as FontName (fonts the system builds).
  void SetFont(TdxPDFCustomFont* font) {
    SetParent(font);
    FBuiltFont = font != nullptr;
    if (font && !font->BaseFont().empty()) SetFontName(font->BaseFont());
  }
  // A built font's name with the subset tag its program gives: one subset
  // of a font has one tag, another subset another (the same one for the
  // same glyphs). A name without a tag stays as it is.
  std::string SubsetFontName(const std::string& name) const;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  void WriteFontFile(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 private:
  bool FBuiltFont = false;
  TBytes FFontFileData;
};
