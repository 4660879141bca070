/*
 * Parses a whole CFF into a font program and answers glyph and matrix questions about it. Parse
 * reads the header and the four leading INDEXes in order, then hands their contents to the Top
 * DICT parser, which returns the program. Simple mappings go from name to SID through the string
 * index and from SID to glyph through the charset. For CID-keyed programs, Validate replaces the
 * Font DICT matrices whose effective matrix is not the default.
 */
#include "fontfile/cff_font_program.h"

#include <cmath>

#include "fontfile/cff_dict_parser.h"
#include "fontfile/cff_stream.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {
// a then b, as transformations of points.
TdxFontProgramMatrix Multiply(const TdxFontProgramMatrix& a, const TdxFontProgramMatrix& b) {
  // Points are row vectors, so a's translation passes through b's linear part before b's own
  // translation is added.
  return {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
          a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
          a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}

bool Invert(const TdxFontProgramMatrix& m, TdxFontProgramMatrix& result) {
  double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2];
  // The default matrix has determinant 1e-6, well above this bound. On failure result is left
  // untouched.
  if (std::fabs(det) < 1e-12) return false;
  double a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
  result = {static_cast<float>(a),
            static_cast<float>(b),
            static_cast<float>(c),
            static_cast<float>(d),
            static_cast<float>(-(m[4] * a + m[5] * c)),
            static_cast<float>(-(m[4] * b + m[5] * d))};
  return true;
}

int16_t FindGlyph(const TdxPDFSmallIntegerDictionary& mapping, int16_t sid) {
  auto it = mapping.find(sid);
  return it == mapping.end() ? 0 : it->second;
}
}  // namespace

bool TdxType1CustomFontProgram::IsSameMatrix(const TdxFontProgramMatrix& a,
                                             const TdxFontProgramMatrix& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    double x = a[i], y = b[i];
    // The relative part only counts when both magnitudes exceed 1. Against 0.001 the margin is
    // 1e-4, so 0.00105 passes as equal and 0.0005 does not.
    if (std::fabs(x - y) > std::max(1e-4, 1e-4 * std::min(std::fabs(x), std::fabs(y))))
      return false;
  }
  return true;
}

TdxType1FontCompactFontProgram::TdxType1FontCompactFontProgram(
    uint8_t majorVersion, uint8_t minorVersion, TdxPDFBytesList globalSubrs,
    std::unique_ptr<TdxCompactFontFormatStringIndex> stringIndex, std::string fontName)
    : FCharset(std::make_unique<TdxType1FontPredefinedCharset>(pcISOAdobe)),
      FEncoding(std::make_unique<TdxType1FontPredefinedEncoding>(peStandardEncoding)),
      FGlobalSubrs(std::move(globalSubrs)),
      FStringIndex(stringIndex ? std::move(stringIndex)
                               : std::make_unique<TdxCompactFontFormatStringIndex>()),
      FMajorVersion(majorVersion),
      FMinorVersion(minorVersion) {
  FFontName = std::move(fontName);
  FFontInfo = std::make_unique<TdxType1FontInfo>();
}

// A null value keeps the current charset, so the one set in the constructor stays there for
// GetSimpleMapping to dereference.
void TdxType1FontCompactFontProgram::SetCharset(std::unique_ptr<TdxType1FontCustomCharset> value) {
  if (value) FCharset = std::move(value);
}

void TdxType1FontCompactFontProgram::SetEncoding(std::unique_ptr<TdxType1FontEncoding> value) {
  if (value) FEncoding = std::move(value);
}

RefPtr<TdxType1FontCompactFontProgram> TdxType1FontCompactFontProgram::Parse(const TBytes& data) {
  TdxCompactFontFormatStream stream(data);
  int major = stream.ReadByte();
  int minor = stream.ReadByte();
  int headerSize = stream.ReadByte();
  if (headerSize < 0) TdxPDFUtils::RaiseException();
  // Goes to the header's stated size, not just past the three bytes read, so a longer header is
  // skipped. Each INDEX below starts where the one before ended, which fixes the order of these
  // declarations.
  stream.SetPosition(headerSize);
  TdxCompactFontFormatNameIndex names(stream);
  if (names.ObjectCount() != 1) TdxPDFUtils::RaiseException();
  TdxCompactFontFormatTopDictIndex topDict(stream);
  auto strings = std::make_unique<TdxCompactFontFormatStringIndex>(stream);
  TdxCompactFontFormatBinaryIndex globalSubrs(stream);
  return TdxCompactFontFormatTopDictIndexParser::Parse(
      static_cast<uint8_t>(major), static_cast<uint8_t>(minor), topDict.ObjectData(), stream,
      globalSubrs.Data(), std::move(strings), names.Strings()[0]);
}

TdxFontProgramGlyphMapping TdxType1FontCompactFontProgram::GetSimpleMapping(
    const IdxFontProgramEncoding& encoding) const {
  TdxFontProgramGlyphMapping result{};
  const TdxPDFSmallIntegerDictionary& charsetMapping = FCharset->SIDToGIDMapping();
  auto lookup = [&](const std::string& name) -> int16_t {
    int16_t sid = FStringIndex->TryGetSID(name);
    // SID 0 is also what TryGetSID returns for an unknown name, so it gives no glyph without
    // asking the charset.
    return sid == 0 ? 0 : FindGlyph(charsetMapping, sid);
  };
  if (encoding.ShouldUseEmbeddedFontEncoding()) {
    TdxType1FontCodeToGIDMapping own = FEncoding->GetCodeToGIDMapping(*FCharset);
    for (size_t code = 0; code < 256; ++code)
      result[code] = static_cast<uint16_t>(std::max<int16_t>(own[code], 0));
    for (const auto& [code, name] : encoding.GetDifferences()) {
      if (code < 0 || code > 255) continue;
      int16_t gid = lookup(name);
      // A Differences name that leads to no glyph leaves the code with the glyph of the program's
      // own encoding.
      if (gid > 0) result[static_cast<size_t>(code)] = static_cast<uint16_t>(gid);
    }
  } else {
    for (int code = 0; code < 256; ++code) {
      std::string name = encoding.GetGlyphName(static_cast<uint8_t>(code));
      if (name == ".notdef") continue;
      int16_t gid = lookup(name);
      if (gid > 0) result[static_cast<size_t>(code)] = static_cast<uint16_t>(gid);
    }
  }
  return result;
}

std::optional<TdxPDFSmallIntegerDictionary> TdxType1FontCompactCIDFontProgram::GetCompositeMapping()
    const {
  if (!FCharset) return std::nullopt;
  TdxPDFSmallIntegerDictionary copy;
  copy.Assign(FCharset->SIDToGIDMapping());
  return copy;
}

TdxFontProgramMatrix TdxType1FontCompactCIDFontProgram::GetEffectiveMatrix(
    const TdxType1FontCIDGlyphGroupData& data) const {
  if (!data.HasFontMatrix) return FFontMatrix;
  return FHasFontMatrix ? Multiply(data.FontMatrix, FFontMatrix) : data.FontMatrix;
}

bool TdxType1FontCompactCIDFontProgram::Validate() {
  bool changed = false;
  const TdxFontProgramMatrix standard = DefaultFontMatrix();
  for (auto& data : FGlyphGroupData) {
    if (IsSameMatrix(GetEffectiveMatrix(*data), standard)) continue;
    // The Font DICT's own matrix becomes the one that, after the Top DICT's, is the default.
    TdxFontProgramMatrix inverse;
    // With a Top DICT scale of 0.001 and a Font DICT scale of 0.5, the effective 0.0005 is not the
    // default, and the new own scale is 0.001 x 1000 = 1. Without a Top DICT matrix, or with one
    // that has no inverse, the default itself is stored.
    data->FontMatrix =
        FHasFontMatrix && Invert(FFontMatrix, inverse) ? Multiply(standard, inverse) : standard;
    // Needed when the Font DICT stated no matrix: GetEffectiveMatrix would otherwise ignore the
    // new one and return the Top DICT's.
    data->HasFontMatrix = true;
    changed = true;
  }
  return changed;
}
