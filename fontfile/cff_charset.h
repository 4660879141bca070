#pragma once
// Charsets of CFF programs: the SID (a CID in a CID-keyed program) of each
// glyph from glyph 1 on, as an array, as byte or word ranges, or predefined.
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/base/containers/collections.h"
#include "pdf/base/writer/custom_stream.h"

class TdxCompactFontFormatStream;

enum TdxType1FontPredefinedCharsetID { pcISOAdobe = 0, pcExpert = 1, pcExpertSubset = 2 };

class TdxType1FontCustomCharset {
 public:
  virtual ~TdxType1FontCustomCharset() = default;
  // Bytes that Write emits.
  virtual int64_t DataLength() const = 0;
  // The Top DICT operand of a predefined charset; 0 for a custom one.
  virtual int Offset() const { return 0; }
  // SID (or CID) to glyph; of two equal SIDs the later glyph wins.
  const TdxPDFSmallIntegerDictionary& SIDToGIDMapping() const { return FMapping; }
  void SetSIDToGIDMapping(TdxPDFSmallIntegerDictionary value) { FMapping = std::move(value); }
  virtual bool IsDefault() const { return false; }
  virtual void Write(TdxPDFCustomStream& stream) const = 0;
  virtual int GetID() const { return -1; }
  // The SIDs of glyphs 1, 2, ... as the charset lists them.
  virtual std::vector<uint16_t> GlyphSIDs() const = 0;

  // The charset of the format byte at the stream's position for size glyphs
  // after .notdef; null for an unknown format.
  static std::unique_ptr<TdxType1FontCustomCharset> Parse(TdxCompactFontFormatStream& stream,
                                                          int size);

 protected:
  // Fills the map from GlyphSIDs; the map is complete before the charset is shared.
  void BuildMapping();
  TdxPDFSmallIntegerDictionary FMapping;
};

class TdxType1FontArrayCharset : public TdxType1FontCustomCharset {
 public:
  explicit TdxType1FontArrayCharset(std::vector<uint16_t> charset);
  TdxType1FontArrayCharset(TdxCompactFontFormatStream& stream, int size);
  int64_t DataLength() const override { return 2 * static_cast<int64_t>(FCharset.size()) + 1; }
  void Write(TdxPDFCustomStream& stream) const override;
  int GetID() const override { return 0; }
  std::vector<uint16_t> GlyphSIDs() const override { return FCharset; }

 private:
  std::vector<uint16_t> FCharset;
};

struct TdxType1FontCustomRange {
  uint16_t SID = 0;
  // Glyphs after the first.
  uint16_t Remain = 0;
};

class TdxType1FontCustomRangeCharset : public TdxType1FontCustomCharset {
 public:
  int64_t DataLength() const override {
    return static_cast<int64_t>(GetRangeSize()) * static_cast<int64_t>(FRanges.size()) + 1;
  }
  void Write(TdxPDFCustomStream& stream) const override;
  std::vector<uint16_t> GlyphSIDs() const override;
  const std::vector<TdxType1FontCustomRange>& Ranges() const { return FRanges; }

 protected:
  virtual int GetRangeSize() const = 0;
  // Reads ranges until size glyphs are covered; the last one is cut to fit.
  void ReadRanges(TdxCompactFontFormatStream& stream, int size);
  virtual int ReadRemain(TdxCompactFontFormatStream& stream) = 0;
  virtual void WriteRemain(TdxPDFCustomStream& stream,
                           const TdxType1FontCustomRange& range) const = 0;
  std::vector<TdxType1FontCustomRange> FRanges;
};

class TdxType1FontByteRangeCharset : public TdxType1FontCustomRangeCharset {
 public:
  TdxType1FontByteRangeCharset(TdxCompactFontFormatStream& stream, int size);
  int GetID() const override { return 1; }

 protected:
  int GetRangeSize() const override { return 3; }
  int ReadRemain(TdxCompactFontFormatStream& stream) override;
  void WriteRemain(TdxPDFCustomStream& stream,
                   const TdxType1FontCustomRange& range) const override {
    stream.WriteByte(range.Remain);
  }
};

class TdxType1FontWordRangeCharset : public TdxType1FontCustomRangeCharset {
 public:
  TdxType1FontWordRangeCharset(TdxCompactFontFormatStream& stream, int size);
  int GetID() const override { return 2; }

 protected:
  int GetRangeSize() const override { return 4; }
  int ReadRemain(TdxCompactFontFormatStream& stream) override;
  void WriteRemain(TdxPDFCustomStream& stream,
                   const TdxType1FontCustomRange& range) const override {
    stream.WriteShort(range.Remain);
  }
};

class TdxType1FontPredefinedCharset : public TdxType1FontCustomCharset {
 public:
  explicit TdxType1FontPredefinedCharset(TdxType1FontPredefinedCharsetID id);
  int64_t DataLength() const override { return 0; }
  int Offset() const override { return FID; }
  bool IsDefault() const override { return FID == pcISOAdobe; }
  void Write(TdxPDFCustomStream&) const override {}
  std::vector<uint16_t> GlyphSIDs() const override;
  TdxType1FontPredefinedCharsetID ID() const { return FID; }

 private:
  TdxType1FontPredefinedCharsetID FID;
};
