/*
 * Maps single-byte character codes to glyph names and glyph names to 16-bit Unicode values, and
 * reads and writes the encoding dictionary. Each encoding class supplies one shared base table,
 * and the Differences read from the dictionary lie over it. A name lookup asks the Differences
 * first and the table second; the converter functions start from the name it returns. Lookup and
 * writing both depend on the map that reading fills, so reading has to come first.
 */
#include "pdf/fonts/simple_font_encoding.h"

#include <cctype>

#include "fontfile/encoding/font_file_encodings.h"
#include "fontfile/encoding/font_file_unicode_converter.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"

namespace {

// Built on first use and kept until the program ends, so the references handed out stay valid.
const TdxFontFileCustomEncoding& EmptyEncoding() {
  static const TdxFontFileCustomEncoding encoding;
  return encoding;
}

// Each digit shifts the value by 16: "20AC" runs through 2, 32 and 522 to 8364. On a bad digit the
// value keeps what was read so far, so callers have to reset it. Four digits are the limit, as a
// fifth would overflow 16 bits.
bool ReadHex(std::string_view digits, uint16_t& value) {
  value = 0;
  for (char c : digits) {
    // The cast matters where char is signed: a negative value passed to isxdigit is undefined
    // behaviour.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    value =
        static_cast<uint16_t>(value * 16 + TdxPDFUtils::ByteToHexDigit(static_cast<uint8_t>(c)));
  }
  return true;
}

}  // namespace

const TdxFontFileCustomEncoding& TdxPDFSimpleFontEncoding::GetFontFileEncoding() const {
  return EmptyEncoding();
}

const TdxFontFileCustomEncoding& TdxPDFStandardEncoding::GetFontFileEncoding() const {
  return TdxFontFileStandardEncoding::Instance();
}

const TdxFontFileCustomEncoding& TdxPDFMacRomanEncoding::GetFontFileEncoding() const {
  return TdxFontFileMacRomanEncoding::Instance();
}

const TdxFontFileCustomEncoding& TdxPDFWinAnsiEncoding::GetFontFileEncoding() const {
  return TdxFontFileWinAnsiEncoding::Instance();
}

const TdxFontFileCustomEncoding& TdxPDFSymbolEncoding::GetFontFileEncoding() const {
  return TdxFontFileSymbolEncoding::Instance();
}

const TdxFontFileCustomEncoding& TdxPDFZapfDingbatsEncoding::GetFontFileEncoding() const {
  return TdxFontFileZapfDingbatsEncoding::Instance();
}

// The table decides the name, so a class that overrides GetFontFileEncoding needs no override
// here.
std::string TdxPDFSimpleFontEncoding::GetBaseEncodingName() const {
  std::string name = GetFontFileEncoding().GetName();
  return name == "MacRomanEncoding" || name == "WinAnsiEncoding" ? name : std::string();
}

// Code 321 is looked up as 65, and -1 as 255.
std::string TdxPDFSimpleFontEncoding::GetGlyphName(int32_t code) const {
  uint8_t byte = static_cast<uint8_t>(code & 0xFF);
  auto it = FDifferences.find(byte);
  if (it != FDifferences.end()) return it->second;
  if (const std::string* name = GetFontFileEncoding().FindName(byte)) return *name;
  return ".notdef";
}

// One code and one value result for each byte; the value is the byte itself, not a Unicode value.
TdxPDFStringCommandData TdxPDFSimpleFontEncoding::GetStringData(
    const TBytes& bytes, const std::vector<double>& glyphOffsets) const {
  TdxPDFBytesDynArray codes;
  codes.reserve(bytes.size());
  std::vector<uint16_t> values(bytes.begin(), bytes.end());
  for (uint8_t b : bytes) codes.push_back({b});
  std::vector<double> offsets;
  offsets.reserve(bytes.size() + 1);
  offsets.assign(glyphOffsets.begin(), glyphOffsets.end());
  // There is one offset more than there are bytes. Three bytes with two offsets given yield four
  // entries, the last two 0; surplus offsets are cut off.
  offsets.resize(bytes.size() + 1, 0.0);
  return TdxPDFStringCommandData::Create(std::move(codes), std::move(values), std::move(offsets));
}

// A number sets the running code and each name takes the next one: [65 /A /B 97 /a] gives 65 A, 66
// B, 97 a. A repeated code keeps its last name. Clearing first keeps a second read from mixing
// with the first.
void TdxPDFSimpleFontEncoding::DoRead(TdxPDFDictionary* dictionary) {
  FDifferences.clear();
  TdxPDFArray* differences = dictionary->GetArray("Differences");
  if (!differences) return;
  int64_t code = 0;
  for (int i = 0; i < differences->Count(); ++i) {
    TdxPDFBase* element = differences->GetElement(i);
    if (!element) continue;
    TdxPDFBaseType kind = element->ObjectType();
    if (kind == otName || kind == otString) {
      // Codes outside a byte are kept and never match.
      if (code >= INT32_MIN && code <= INT32_MAX)
        FDifferences[static_cast<int32_t>(code)] = TdxPDFUtils::ConvertToStr(element);
      // Advances even when the name was dropped as out of range, so the names after it keep their
      // places.
      ++code;
    } else if (auto* number = PDFCast<TdxPDFNumericObject>(element)) {
      code = TdxPDFUtils::ConvertToInt(number->AsDouble());
    }
  }
}

void TdxPDFSimpleFontEncoding::Write(TdxPDFWriterHelper&, TdxPDFWriterDictionary& dictionary) {
  dictionary.AddName("Type", "Encoding");
  dictionary.AddName("BaseEncoding", GetBaseEncodingName());
  if (FDifferences.empty()) return;
  auto array = MakeRef<TdxPDFArray>();
  // Held in 64 bits so that adding 1 to the largest 32-bit code does not overflow.
  int64_t previous = 0;
  bool first = true;
  for (const auto& [code, name] : FDifferences) {
    // A number is written only where a run starts, the inverse of DoRead: codes 65, 66, 97 become
    // 65 /A /B 97 /a. This relies on the map's ascending order.
    if (first || code != previous + 1) array->Add(MakeRef<TdxPDFInteger>(code));
    array->Add(MakeRef<TdxPDFName>(name));
    previous = code;
    first = false;
  }
  dictionary.Add("Differences", array);
}

// The fallback returns the code cut to 16 bits, whereas the name lookup uses just its low byte.
uint16_t TdxPDFUnicodeConverter::GetGlyphCode(const TdxPDFSimpleFontEncoding& encoding,
                                              int32_t code) {
  uint16_t value = 0;
  if (TdxFontFileUnicodeConverter::Instance().FindCode(encoding.GetGlyphName(code), value))
    return value;
  return static_cast<uint16_t>(code);
}

// The caller's own glyph codes take precedence over the shared converter.
uint16_t TdxPDFUnicodeConverter::GetGlyphCode(const TdxPDFSimpleFontEncoding& encoding,
                                              const TdxPDFWordDictionary& glyphCodes,
                                              int32_t code) {
  std::string name = encoding.GetGlyphName(code);
  auto it = glyphCodes.find(name);
  if (it != glyphCodes.end()) return it->second;
  uint16_t value = 0;
  if (TdxFontFileUnicodeConverter::Instance().FindCode(name, value)) return value;
  return static_cast<uint16_t>(code);
}

// Unlike GetGlyphCode there is no fallback to a code, so the caller can tell that a name has no
// value.
bool TdxPDFUnicodeConverter::TryGetGlyphCode(std::string_view glyphName, uint16_t& glyphCode) {
  glyphCode = 0;
  // No name (a font without a program of its own names none): nothing to search.
  if (glyphName.empty()) return false;
  // Listed names come first, so one that starts with "u" is not mistaken for hex digits.
  if (TdxFontFileUnicodeConverter::FindListedCode(glyphName, glyphCode)) return true;
  // Takes exactly four digits: "u20AC" gives 8364. A failed read such as "u20xy" leaves 32 behind,
  // which the comma expression resets to 0 before yielding false.
  if (glyphName.size() == 5 && (glyphName[0] == 'u' || glyphName[0] == 'U'))
    return ReadHex(glyphName.substr(1), glyphCode) || (glyphCode = 0, false);
  // The same for "uni20AC", with the prefix in either case. Names of other lengths, such as
  // "uni20AC0308", are not split and end in false.
  if (glyphName.size() == 7 && std::tolower(static_cast<unsigned char>(glyphName[0])) == 'u' &&
      std::tolower(static_cast<unsigned char>(glyphName[1])) == 'n' &&
      std::tolower(static_cast<unsigned char>(glyphName[2])) == 'i')
    return ReadHex(glyphName.substr(3), glyphCode) || (glyphCode = 0, false);
  return false;
}
