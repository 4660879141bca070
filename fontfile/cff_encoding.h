#pragma once
// Encodings of name-keyed CFF programs: code to glyph, as an array of codes,
// as ranges of codes with supplements, or predefined.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/base/writer/custom_stream.h"

class TdxCompactFontFormatStream;
class TdxCompactFontFormatStringIndex;
class TdxType1FontCustomCharset;

enum TdxType1FontPredefinedEncodingID { peStandardEncoding = 0, peExpertEncoding = 1 };

// The glyph of each code, 0 for none.
using TdxType1FontCodeToGIDMapping = std::array<int16_t, 256>;

class TdxType1FontEncoding {
 public:
  virtual ~TdxType1FontEncoding() = default;
  virtual TdxType1FontCodeToGIDMapping GetCodeToGIDMapping(
      const TdxType1FontCustomCharset& charset) const = 0;
  virtual int64_t GetDataLength() const = 0;
  // The Top DICT operand of a predefined encoding; 0 for a custom one.
  virtual int GetOffset() const { return 0; }
  virtual bool IsDefault() const { return false; }
  virtual void Write(TdxPDFCustomStream&) const {}
};

class TdxType1FontPredefinedEncoding : public TdxType1FontEncoding {
 public:
  explicit TdxType1FontPredefinedEncoding(TdxType1FontPredefinedEncodingID id) : FID(id) {}
  TdxType1FontCodeToGIDMapping GetCodeToGIDMapping(
      const TdxType1FontCustomCharset& charset) const override;
  int64_t GetDataLength() const override { return 0; }
  int GetOffset() const override { return FID == peExpertEncoding ? 1 : 0; }
  bool IsDefault() const override { return FID == peStandardEncoding; }
  TdxType1FontPredefinedEncodingID ID() const { return FID; }
  // SID by code of the encoding, 0 for an unused code.
  std::array<uint16_t, 256> CodeSIDs() const;

 private:
  TdxType1FontPredefinedEncodingID FID;
};

struct TdxType1SupplementDataEntry {
  uint8_t Code = 0;
  // The glyph's SID as stored in the supplement.
  uint16_t GID = 0;
};
using TdxType1FontEncodingEntries = std::vector<TdxType1SupplementDataEntry>;

// A code listed for two glyphs gives the later glyph, as every other reader
// draws it; supplements only fill codes without a glyph.
class TdxType1FontCustomEncoding : public TdxType1FontEncoding {
 public:
  TdxType1FontCodeToGIDMapping GetCodeToGIDMapping(
      const TdxType1FontCustomCharset& charset) const override;
  int64_t GetDataLength() const override;
  void Write(TdxPDFCustomStream& stream) const override;
  const TdxType1FontEncodingEntries& SupplementData() const { return FSupplementData; }
  virtual int GetFormat() const = 0;

  // The encoding of the format byte at the stream's position; null for an unknown format.
  static std::unique_ptr<TdxType1FontCustomEncoding> Parse(TdxCompactFontFormatStream& stream);

 protected:
  virtual void FillCodeToGIDMapping(TdxType1FontCodeToGIDMapping& mapping) const = 0;
  virtual int64_t GetFormatDataLength() const = 0;
  virtual void WriteFormatData(TdxPDFCustomStream& stream) const = 0;
  void ReadSupplements(TdxCompactFontFormatStream& stream);
  TdxType1FontEncodingEntries FSupplementData;
};

class TdxType1FontArrayEncoding : public TdxType1FontCustomEncoding {
 public:
  explicit TdxType1FontArrayEncoding(TdxCompactFontFormatStream& stream);
  int GetFormat() const override { return 0; }
  const std::vector<uint8_t>& Codes() const { return FArray; }

 protected:
  void FillCodeToGIDMapping(TdxType1FontCodeToGIDMapping& mapping) const override;
  int64_t GetFormatDataLength() const override { return 1 + static_cast<int64_t>(FArray.size()); }
  void WriteFormatData(TdxPDFCustomStream& stream) const override;

 private:
  std::vector<uint8_t> FArray;
};

class TdxType1FontRangeEncoding : public TdxType1FontCustomEncoding {
 public:
  struct TRange {
    uint8_t Start = 0;
    uint8_t Remain = 0;
  };
  explicit TdxType1FontRangeEncoding(TdxCompactFontFormatStream& stream);
  int GetFormat() const override { return 1; }
  const std::vector<TRange>& Ranges() const { return FRanges; }

 protected:
  void FillCodeToGIDMapping(TdxType1FontCodeToGIDMapping& mapping) const override;
  int64_t GetFormatDataLength() const override {
    return 1 + 2 * static_cast<int64_t>(FRanges.size());
  }
  void WriteFormatData(TdxPDFCustomStream& stream) const override;

 private:
  std::vector<TRange> FRanges;
};
