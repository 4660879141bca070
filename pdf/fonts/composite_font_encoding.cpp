/*
 * Chooses the encoding object for a composite font's /Encoding value and cuts shown strings into
 * codes, values and offsets. Parse decides by the kind of the object; for an embedded CMap it
 * calls ReadCMap, which comes back to Parse for the CMap named by UseCMap. GetStringData then goes
 * either through the CMap that was read or through TwoByteCodes, which the identity and predefined
 * encodings share with embedded CMaps that could not be read. Write puts an embedded CMap back as
 * dictionary entries plus stream data.
 */
#include "pdf/fonts/composite_font_encoding.h"

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/character_mapping.h"
#include "pdf/document/resources/cmap_stream_parser.h"

namespace {

// Offsets are indexed by byte position in the string, not by code. The list may be shorter than
// the string, and missing entries count as 0.
double OffsetAt(const std::vector<double>& offsets, size_t index) {
  return index < offsets.size() ? offsets[index] : 0.0;
}

// Codes of fixed byte pairs; the adjustment after the last code stays with it.
TdxPDFStringCommandData TwoByteCodes(const TBytes& bytes, const std::vector<double>& glyphOffsets,
                                     bool keepBytes, bool identityValues) {
  // The three lists run in step, with one more offset than codes. Under identity, the bytes 00 41
  // 00 42 give two codes with the values 0x41 and 0x42, and the offsets come from positions 0, 2
  // and 4.
  TdxPDFBytesDynArray codes;
  std::vector<uint16_t> values;
  std::vector<double> offsets;
  codes.reserve(bytes.size() / 2);
  values.reserve(bytes.size() / 2);
  offsets.reserve(bytes.size() / 2 + 1);
  size_t position = 0;
  // An odd last byte forms no code: five bytes give two codes, and the closing offset is read at
  // position 4.
  while (position + 1 < bytes.size()) {
    // Identity values are two bytes wide, so pairs are joined only when the values are not taken
    // from the bytes. D8 3D DE 00 is then one code, while a high surrogate without two more bytes
    // after it stays a two-byte code.
    size_t length = 2;
    // A high surrogate followed by a low one is one code of four bytes.
    if (keepBytes && !identityValues && position + 3 < bytes.size() &&
        (bytes[position] & 0xFC) == 0xD8 && (bytes[position + 2] & 0xFC) == 0xDC)
      length = 4;
    offsets.push_back(OffsetAt(glyphOffsets, position));
    // When the bytes are not wanted an empty code is still added, so that codes, values and
    // offsets keep matching by index.
    if (keepBytes)
      codes.emplace_back(bytes.data() + position, length);
    else
      codes.emplace_back();
    // The high byte comes first: 12 34 becomes 0x1234. Without identity the value is 0, because
    // the CID is not known here.
    values.push_back(
        identityValues ? static_cast<uint16_t>(bytes[position] << 8 | bytes[position + 1]) : 0);
    position += length;
  }
  // Added even for an empty string, which therefore yields no codes and one offset.
  offsets.push_back(OffsetAt(glyphOffsets, position));
  return TdxPDFStringCommandData::Create(std::move(codes), std::move(values), std::move(offsets));
}

}  // namespace

RefPtr<TdxPDFCompositeFontEncoding> TdxPDFCompositeFontEncoding::Parse(
    TdxPDFDocumentRepository* repository, TdxPDFBase* sourceObject) {
  TdxPDFObject* parent = repository ? repository->Parent() : nullptr;
  if (!sourceObject) return TdxPDFObject::Create<TdxPDFHorizontalIdentityEncoding>(parent);
  TdxPDFBaseType kind = sourceObject->ObjectType();
  if (kind == otName || kind == otString) {
    std::string name = TdxPDFUtils::ConvertToStr(sourceObject);
    if (name == TdxPDFVerticalIdentityEncoding::ClassTypeName)
      return TdxPDFObject::Create<TdxPDFVerticalIdentityEncoding>(parent);
    if (name == TdxPDFHorizontalIdentityEncoding::ClassTypeName)
      return TdxPDFObject::Create<TdxPDFHorizontalIdentityEncoding>(parent);
    // Any other name is kept as it stands; it is not checked against the two name lists here.
    return TdxPDFObject::Create<TdxPDFPredefinedCompositeFontEncoding>(parent, name);
  }
  // A stream and a dictionary lead to the same reading. The dictionary supplies the entries and
  // the stream, if there is one, the CMap body.
  TdxPDFDictionary* dictionary = nullptr;
  TdxPDFStream* stream = nullptr;
  if (kind == otStream) {
    stream = static_cast<TdxPDFStream*>(sourceObject);
    dictionary = stream->Dictionary();
  } else if (kind == otDictionary) {
    dictionary = static_cast<TdxPDFDictionary*>(sourceObject);
    stream = dictionary->StreamRef();
  }
  // Kinds such as numbers and arrays end here, since neither branch above set a dictionary.
  if (!dictionary) return nullptr;
  auto encoding = TdxPDFObject::Create<TdxPDFCustomCompositeFontEncoding>(parent);
  // A dictionary without a stream is read with empty data, so entries such as WMode still take
  // effect.
  encoding->ReadCMap(dictionary, stream ? stream->UncompressedData() : TBytes());
  return encoding;
}

TdxPDFStringCommandData TdxPDFCustomIdentityEncoding::GetStringData(
    const TBytes& bytes, const std::vector<double>& glyphOffsets) const {
  return TwoByteCodes(bytes, glyphOffsets, true, true);
}

const std::vector<std::string_view>& TdxPDFPredefinedCompositeFontEncoding::HorizontalNames() {
  static const std::vector<std::string_view> names = {"GB-EUC-H",       "GBpc-EUC-H",
                                                      "GBK-EUC-H",      "GBKp-EUC-H",
                                                      "GBK2K-H",        "UniGB-UCS2-H",
                                                      "UniGB-UTF16-H",  "B5pc-H",
                                                      "HKscs-B5-H",     "ETen-B5-H",
                                                      "ETenms-B5-H",    "CNS-EUC-H",
                                                      "UniCNS-UCS2-H",  "UniCNS-UTF16-H",
                                                      "83pv-RKSJ-H",    "90ms-RKSJ-H",
                                                      "90msp-RKSJ-H",   "90pv-RKSJ-H",
                                                      "Add-RKSJ-H",     "EUC-H",
                                                      "Ext-RKSJ-H",     "H",
                                                      "UniJIS-UCS2-H",  "UniJIS-UCS2-HW-H",
                                                      "UniJIS-UTF16-H", "KSC-EUC-H",
                                                      "KSCms-UHC-H",    "KSCms-UHC-HW-H",
                                                      "KSCpc-EUC-H",    "UniKS-UCS2-H",
                                                      "UniKS-UTF16-H"};
  return names;
}

const std::vector<std::string_view>& TdxPDFPredefinedCompositeFontEncoding::VerticalNames() {
  // This list does not pair with the horizontal one by index: 83pv-RKSJ, 90pv-RKSJ and KSCpc-EUC
  // appear only there.
  static const std::vector<std::string_view> names = {
      "GB-EUC-V",       "GBpc-EUC-V",       "GBK-EUC-V",      "GBKp-EUC-V",     "GBK2K-V",
      "UniGB-UCS2-V",   "UniGB-UTF16-V",    "B5pc-V",         "HKscs-B5-V",     "ETen-B5-V",
      "ETenms-B5-V",    "CNS-EUC-V",        "UniCNS-UCS2-V",  "UniCNS-UTF16-V", "90ms-RKSJ-V",
      "90msp-RKSJ-V",   "Add-RKSJ-V",       "EUC-V",          "Ext-RKSJ-V",     "V",
      "UniJIS-UCS2-V",  "UniJIS-UCS2-HW-V", "UniJIS-UTF16-V", "KSC-EUC-V",      "KSCms-UHC-V",
      "KSCms-UHC-HW-V", "UniKS-UCS2-V",     "UniKS-UTF16-V"};
  return names;
}

bool TdxPDFPredefinedCompositeFontEncoding::IsVertical() const {
  // The last letter gives the direction, so both "90ms-RKSJ-V" and the bare "V" are vertical. The
  // test for an empty name must come first, because back() needs at least one character.
  return !FName.empty() && FName.back() == 'V';
}

bool TdxPDFPredefinedCompositeFontEncoding::IsUnicodeCMap() const {
  // Both parts are required. "UniJIS-UCS2-HW-H" matches although more text follows "-UCS2-", while
  // "GBK2K-H" fails on the prefix.
  return TdxPDFUtils::StartsWith(FName, "Uni") &&
         (FName.find("-UCS2-") != std::string::npos || FName.find("-UTF16-") != std::string::npos);
}

TdxPDFStringCommandData TdxPDFPredefinedCompositeFontEncoding::GetStringData(
    const TBytes& bytes, const std::vector<double>& glyphOffsets) const {
  // Without code tables the CIDs are unknown; a Unicode CMap's codes still carry their text.
  return TwoByteCodes(bytes, glyphOffsets, IsUnicodeCMap(), false);
}

std::u16string TdxPDFPredefinedCompositeFontEncoding::GetUnicode(const TBytes& code) const {
  std::u16string text;
  if (!IsUnicodeCMap()) return text;
  // Bytes are read in pairs, high byte first, so a four-byte code from TwoByteCodes becomes two
  // UTF-16 units, a surrogate pair. A single left-over byte is ignored.
  for (size_t i = 0; i + 1 < code.size(); i += 2)
    text.push_back(static_cast<char16_t>(code[i] << 8 | code[i + 1]));
  return text;
}

TdxPDFCustomCompositeFontEncoding::TdxPDFCustomCompositeFontEncoding(TdxPDFObject* parent)
    : TdxPDFCompositeFontEncoding(parent) {}

TdxPDFCustomCompositeFontEncoding::~TdxPDFCustomCompositeFontEncoding() = default;

void TdxPDFCustomCompositeFontEncoding::CreateSubObjects() {
  // ReadCMap fills this object without testing it for null, so it has to exist before a CMap is
  // read.
  FCIDSystemInfo = TdxPDFObject::Create<TdxPDFCIDSystemInfo>(this);
}

void TdxPDFCustomCompositeFontEncoding::ReadCMap(TdxPDFDictionary* dictionary, const TBytes& data) {
  if (!dictionary) return;
  Read(dictionary);
  // The bytes are kept apart from the parsed mapping, so that Write has stream data even when
  // TryRead returns nothing.
  FData = data;
  FName = dictionary->GetString("CMapName");
  if (TdxPDFBase* base = dictionary->GetValue("UseCMap"))
    FBaseEncoding = Parse(GetRepository(), base);
  FCharacterMapping = TdxPDFCMapStreamParser::TryRead(GetRepository(), data);
  // Vertical writing can be asked for by the dictionary or by the CMap body, and one of them is
  // enough: a body with WMode 0 does not undo a 1 in the dictionary. Dictionary values other than
  // 1 count as horizontal.
  FWMode = dictionary->GetInteger("WMode", 0) == 1 ? 1 : 0;
  if (FCharacterMapping && FCharacterMapping->WMode == 1) FWMode = 1;
  if (auto* info = PDFCast<TdxPDFDictionary>(dictionary->GetObject("CIDSystemInfo")))
    FCIDSystemInfo->Read(info);
}

TdxPDFStringCommandData TdxPDFCustomCompositeFontEncoding::GetStringData(
    const TBytes& bytes, const std::vector<double>& glyphOffsets) const {
  if (FCharacterMapping) return FCharacterMapping->GetStringData(bytes, glyphOffsets);
  return TwoByteCodes(bytes, glyphOffsets, true, true);
}

void TdxPDFCustomCompositeFontEncoding::Write(TdxPDFWriterHelper&,
                                              TdxPDFWriterDictionary& dictionary) {
  dictionary.AddName("Type", "CMap");
  dictionary.AddName("CMapName", FName);
  dictionary.AddReference("CIDSystemInfo", FCIDSystemInfo.get());
  if (FBaseEncoding) dictionary.AddNameOrReference("UseCMap", FBaseEncoding.get());
  // Left out for horizontal writing, because ReadCMap takes a missing entry as 0.
  if (FWMode == 1) dictionary.Add("WMode", 1);
  dictionary.SetStreamData(FCharacterMapping ? FCharacterMapping->Data : FData);
}
