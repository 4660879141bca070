#pragma once
// The model of Type 1 and CFF font programs: the values the font layer asks
// of them; charstrings are carried as opaque bytes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fontfile/cff_charset.h"
#include "fontfile/cff_encoding.h"
#include "fontfile/cff_fd_select.h"
#include "fontfile/cff_index.h"
#include "fontfile/type1_font_info.h"
#include "fontfile/type1_font_private_data.h"
#include "pdf/base/containers/collections.h"
#include "pdf/base/objects/pdf_base.h"
#include "platform/geometry.h"

enum TdxType1FontWMode { wmHorizontal, wmVertical };

// The PDF side of a simple font's encoding as a font program needs it: the
// seam through which the font layer's encodings reach this layer.
class IdxFontProgramEncoding {
 public:
  virtual ~IdxFontProgramEncoding() = default;
  // The program's own encoding is the base, the Differences override it.
  virtual bool ShouldUseEmbeddedFontEncoding() const = 0;
  virtual std::vector<std::pair<int, std::string>> GetDifferences() const = 0;
  virtual std::string GetGlyphName(uint8_t code) const = 0;
};

// The glyph of each single-byte code, 0 for none.
using TdxFontProgramGlyphMapping = std::array<uint16_t, 256>;

class TdxType1CustomFontProgram : public TdxPDFBase {
 public:
  static TdxRectF DefaultFontBBox() { return {}; }
  static TdxFontProgramMatrix DefaultFontMatrix() { return {0.001f, 0, 0, 0.001f, 0, 0}; }
  static constexpr uint8_t DefaultFontType() { return 2; }
  // Equal within the larger of 1e-4 and 1e-4 x the smaller magnitude, value by value.
  static bool IsSameMatrix(const TdxFontProgramMatrix& a, const TdxFontProgramMatrix& b);

  virtual uint8_t FontType() const = 0;
  virtual TdxFontProgramGlyphMapping GetSimpleMapping(
      const IdxFontProgramEncoding& encoding) const = 0;
  // The CID-to-glyph map a composite mapping is built over (a copy of the
  // charset's map of a CID-keyed program); none for a name-keyed program.
  virtual std::optional<TdxPDFSmallIntegerDictionary> GetCompositeMapping() const {
    return std::nullopt;
  }

  TdxType1FontInfo* FontInfo() const { return FFontInfo.get(); }
  void SetFontInfo(std::unique_ptr<TdxType1FontInfo> value) { FFontInfo = std::move(value); }
  TdxType1FontPrivateData* PrivateData() const { return FPrivateData.get(); }
  void SetPrivateData(std::unique_ptr<TdxType1FontPrivateData> value) {
    FPrivateData = std::move(value);
  }

  // Left, Bottom, Right, Top as the program states them.
  TdxRectF FFontBBox;
  TdxFontProgramMatrix FFontMatrix = DefaultFontMatrix();
  // The program states its FontMatrix (a CID-keyed program's Font DICTs then concatenate it).
  bool FHasFontMatrix = false;
  std::string FFontName;
  uint8_t FPaintType = 0;
  double FStrokeWidth = 0;
  int32_t FUniqueID = 0;
  TdxType1FontWMode FWMode = wmHorizontal;

 protected:
  std::unique_ptr<TdxType1FontInfo> FFontInfo;
  std::unique_ptr<TdxType1FontPrivateData> FPrivateData;
};

class TdxType1FontCompactFontProgram : public TdxType1CustomFontProgram {
 public:
  TdxType1FontCompactFontProgram(uint8_t majorVersion, uint8_t minorVersion,
                                 TdxPDFBytesList globalSubrs,
                                 std::unique_ptr<TdxCompactFontFormatStringIndex> stringIndex,
                                 std::string fontName);

  // The program of a whole CFF; raises on malformed data (the invalid-format
  // error or the silent abort).
  static RefPtr<TdxType1FontCompactFontProgram> Parse(const TBytes& data);

  uint8_t FontType() const override { return FFontType; }
  void SetFontType(uint8_t value) { FFontType = value; }
  TdxFontProgramGlyphMapping GetSimpleMapping(
      const IdxFontProgramEncoding& encoding) const override;
  // True when it changed the program, which is then written anew.
  virtual bool Validate() { return false; }

  TdxType1FontCustomCharset* Charset() const { return FCharset.get(); }
  void SetCharset(std::unique_ptr<TdxType1FontCustomCharset> value);
  TdxType1FontEncoding* Encoding() const { return FEncoding.get(); }
  void SetEncoding(std::unique_ptr<TdxType1FontEncoding> value);
  const TdxPDFBytesList& CharStrings() const { return FCharStrings; }
  TdxPDFBytesList& CharStrings() { return FCharStrings; }
  void SetCharStrings(const TdxPDFBytesList& value) { FCharStrings = value; }
  const TdxPDFBytesList& GlobalSubrs() const { return FGlobalSubrs; }
  TdxCompactFontFormatStringIndex* StringIndex() const { return FStringIndex.get(); }
  uint8_t MajorVersion() const { return FMajorVersion; }
  uint8_t MinorVersion() const { return FMinorVersion; }
  int GlyphCount() const { return static_cast<int>(FCharStrings.size()); }

  std::vector<double> FBaseFontBlend;
  std::string FCIDFontName;
  std::string FPostScript;
  std::vector<int32_t> FXUID;

 protected:
  std::unique_ptr<TdxType1FontCustomCharset> FCharset;
  std::unique_ptr<TdxType1FontEncoding> FEncoding;
  TdxPDFBytesList FCharStrings;
  TdxPDFBytesList FGlobalSubrs;
  std::unique_ptr<TdxCompactFontFormatStringIndex> FStringIndex;
  uint8_t FFontType = DefaultFontType();
  uint8_t FMajorVersion;
  uint8_t FMinorVersion;
};

// One Font DICT of a CID-keyed program.
class TdxType1FontCIDGlyphGroupData {
 public:
  int32_t CIDCount = 8720;
  std::string CIDFontName;
  TdxRectF FontBBox;
  TdxFontProgramMatrix FontMatrix = TdxType1CustomFontProgram::DefaultFontMatrix();
  // The Font DICT states its FontMatrix (else it takes the Top DICT's).
  bool HasFontMatrix = false;
  uint8_t FontType = TdxType1CustomFontProgram::DefaultFontType();
  std::unique_ptr<TdxType1FontPrivateData> PrivateData;
  double UnderlinePosition = TdxType1FontInfo::DefaultUnderlinePosition();
  double UnderlineThickness = TdxType1FontInfo::DefaultUnderlineThickness();
  int32_t UniqueID = 0;
};
using TdxType1FontCIDGlyphGroupDataList =
    std::vector<std::unique_ptr<TdxType1FontCIDGlyphGroupData>>;

class TdxType1FontCompactCIDFontProgram : public TdxType1FontCompactFontProgram {
 public:
  using TdxType1FontCompactFontProgram::TdxType1FontCompactFontProgram;

  std::optional<TdxPDFSmallIntegerDictionary> GetCompositeMapping() const override;
  // Makes the matrix each Font DICT draws with (its own after the Top
  // DICT's) the default where it is not; true when a Font DICT changed.
  bool Validate() override;
  // The matrix a Font DICT draws with: its own concatenated with the Top
  // DICT's, or the Top DICT's alone when it states none.
  TdxFontProgramMatrix GetEffectiveMatrix(const TdxType1FontCIDGlyphGroupData& data) const;

  TdxType1FontCIDGlyphGroupSelector* GlyphGroupSelector() const {
    return FGlyphGroupSelector.get();
  }
  void SetGlyphGroupSelector(std::unique_ptr<TdxType1FontCIDGlyphGroupSelector> value) {
    FGlyphGroupSelector = std::move(value);
  }
  TdxType1FontCIDGlyphGroupDataList& GlyphGroupData() { return FGlyphGroupData; }
  const TdxType1FontCIDGlyphGroupDataList& GlyphGroupData() const { return FGlyphGroupData; }

  int32_t FCIDCount = 8720;
  double FCIDFontVersion = 0;
  std::string FOrdering;
  std::string FRegistry;
  double FSupplement = 0;
  int32_t FUIDBase = dxPDFUndefinedNumber;

 private:
  TdxType1FontCIDGlyphGroupDataList FGlyphGroupData;
  std::unique_ptr<TdxType1FontCIDGlyphGroupSelector> FGlyphGroupSelector;
};
