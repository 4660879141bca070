/*
 * Reads fonts, their descriptors and CIDSystemInfo from PDF dictionaries, answers questions about
 * them and writes them back. A font's DoRead runs a fixed sequence of virtual hooks, in which the
 * base name comes first and the descriptor last, because the descriptor falls back on that name.
 * The descriptor normalises its numbers as it reads, and the font derives metrics, weight and
 * pitch from it. The ToUnicode mapping and the metrics are built on first use under once flags,
 * and a separate lock guards the mapping because SetCMap may replace it while other threads read.
 */
#include "pdf/document/resources/font_base.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/character_mapping.h"
#include "pdf/document/resources/cmap_stream_parser.h"

namespace {

// The order must match TdxPDFFontStretch: DoRead casts an index of this table to the enum, and
// Write uses the enum as an index. "Normal" is at 4, as is fsNormal.
constexpr std::string_view kStretchNames[] = {"UltraCondensed", "ExtraCondensed", "Condensed",
                                              "SemiCondensed",  "Normal",         "SemiExpanded",
                                              "Expanded",       "ExtraExpanded",  "UltraExpanded"};

// A missing entry and one that is not a number both read as 0, so callers cannot tell them from a
// stored 0.
double NumberOf(const TdxPDFDictionary* dictionary, std::string_view key) {
  auto* number = PDFCast<TdxPDFNumericObject>(dictionary->GetObject(key));
  return number ? number->AsDouble() : 0.0;
}

// Converting a double outside the range of the integer is undefined in C++, so the value is
// limited first: 3e9 gives 2147483647. The fraction is cut off, 12.9 giving 12, and NaN or an
// infinity gives 0.
int32_t ClampToInt(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -2147483647.0, 2147483647.0));
}

}  // namespace

// Encoding

RefPtr<TdxPDFBase> TdxPDFCustomEncoding::CreateWriterObject(TdxPDFWriterHelper& helper) {
  if (!CanBeWrittenAsName()) return TdxPDFObject::CreateWriterObject(helper);
  std::string name = GetBaseEncodingName();
  if (name.empty()) return nullptr;
  return MakeRef<TdxPDFName>(std::move(name));
}

// Descriptor

TdxPDFCustomFont* TdxPDFCustomFontDescriptor::Font() const {
  // Null when the parent is not a font; DoRead and Write both allow for that.
  return dynamic_cast<TdxPDFCustomFont*>(Parent());
}

double TdxPDFCustomFontDescriptor::Ascent() const {
  // Descent makes the same test, so the two values come from the same source. With 750 and -250
  // stored, those are returned; with 750 and 0 stored and a box from -210 to 900, the results are
  // 900 and -210.
  if ((FAscent != 0 && FDescent < 0) || FFontBBox.IsNull()) return FAscent;
  return std::max<double>(FFontBBox.FTop, 0);
}

double TdxPDFCustomFontDescriptor::Descent() const {
  if ((FAscent != 0 && FDescent < 0) || FFontBBox.IsNull()) return FDescent;
  return std::min<double>(FFontBBox.FBottom, 0);
}

TdxRectF TdxPDFCustomFontDescriptor::FontBBox() const {
  return FFontBBox.IsNull() ? TdxRectF() : FFontBBox.ToRectF();
}

TdxPDFStream* TdxPDFCustomFontDescriptor::GetFontFileStream(std::string_view key,
                                                            TdxPDFDictionary* dictionary) const {
  if (!dictionary) return nullptr;
  // Besides the font programs, DoRead gets the CIDSet stream this way. A value that is not a
  // stream gives null.
  return PDFCast<TdxPDFStream>(
      TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetObject(key)));
}

void TdxPDFCustomFontDescriptor::DoRead(TdxPDFDictionary* dictionary) {
  FHasData = true;
  std::string stretch = dictionary->GetString("FontStretch");
  // An unknown or missing name matches nothing and leaves the stretch as it was.
  for (size_t i = 0; i < std::size(kStretchNames); ++i)
    if (stretch == kStretchNames[i]) FFontStretch = static_cast<TdxPDFFontStretch>(i);
  // Files differ in the sign they give these values. Here the ascent becomes positive and the
  // descent negative, so 210 and -210 both read as -210, which the test in Ascent and Descent
  // relies on.
  FAscent = std::fabs(NumberOf(dictionary, "Ascent"));
  FDescent = -std::fabs(NumberOf(dictionary, "Descent"));
  FAvgWidth = NumberOf(dictionary, "AvgWidth");
  FCapHeight = ClampToInt(NumberOf(dictionary, "CapHeight"));
  FCharSet = dictionary->GetString("CharSet");
  FFlags = ClampToInt(NumberOf(dictionary, "Flags"));
  // A box with fewer than four numbers is ignored; the box then stays null and the stored ascent
  // and descent are used.
  if (auto* box = PDFCast<TdxPDFArray>(dictionary->GetObject("FontBBox")); box && box->Count() >= 4)
    FFontBBox = TdxPDFRectangle::Create(box);
  FFontFamily = dictionary->GetString("FontFamily");
  FFontName = dictionary->GetString("FontName");
  // Works because the font parses its base name before it reads the descriptor.
  if (FFontName.empty() && Font()) FFontName = Font()->BaseFont();
  FItalicAngle = NumberOf(dictionary, "ItalicAngle");
  FLeading = NumberOf(dictionary, "Leading");
  FMaxWidth = NumberOf(dictionary, "MaxWidth");
  FMissingWidth = NumberOf(dictionary, "MissingWidth");
  FStemH = NumberOf(dictionary, "StemH");
  FStemV = NumberOf(dictionary, "StemV");
  FXHeight = ClampToInt(NumberOf(dictionary, "XHeight"));
  // The weight may be a number or a name. The name branch adds a bit to FFlags, so it has to come
  // after Flags is read, which would overwrite that bit.
  TdxPDFBase* weight = dictionary->GetObject("FontWeight");
  if (auto* number = PDFCast<TdxPDFNumericObject>(weight)) {
    FFontWeight = ClampToInt(number->AsDouble());
  } else if (weight && weight->ObjectType() == otName) {
    std::string name = TdxPDFUtils::ConvertToStr(weight);
    if (name == "Italic") FFlags |= 0x40;
    if (name == "Bold") FFontWeight = 700;
  }
  if (TdxPDFStream* set = GetFontFileStream("CIDSet", dictionary))
    FCIDSetData = set->UncompressedData();
}

void TdxPDFCustomFontDescriptor::Write(TdxPDFWriterHelper& helper,
                                       TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.AddName("FontName", FFontName, false);
  dictionary.Add("CharSet", FCharSet);
  dictionary.Add("AvgWidth", FAvgWidth);
  dictionary.Add("Flags", FFlags);
  dictionary.Add("FontFamily", FFontFamily);
  dictionary.Add("ItalicAngle", FItalicAngle);
  dictionary.Add("Leading", FLeading);
  dictionary.Add("MaxWidth", FMaxWidth);
  dictionary.Add("MissingWidth", FMissingWidth);
  dictionary.Add("StemH", FStemH);
  dictionary.Add("XHeight", FXHeight);
  dictionary.Add("FontWeight", FFontWeight);
  // A null box has no corners to write, so the entry is left out.
  if (!FFontBBox.IsNull())
    dictionary.Add("FontBBox", TdxPDFUtils::RectToArray(FFontBBox.ToRectF(), false));
  if (FFontStretch != fsNormal) dictionary.AddName("FontStretch", kStretchNames[FFontStretch]);
  TdxPDFCustomFont* font = Font();
  // The vertical metrics and StemV are left out for a font that cannot be registered. What is
  // written are the stored values, not the ones Ascent and Descent may take from the box.
  if (!font || font->CanRegister()) {
    dictionary.Add("Ascent", FAscent);
    dictionary.Add("Descent", FDescent);
    dictionary.Add("CapHeight", FCapHeight);
    dictionary.Add("StemV", FStemV);
  }
  if (!FCIDSetData.empty()) dictionary.AddReference("CIDSet", FCIDSetData);
  WriteFontFile(helper, dictionary);
}

// The descent arrives as a positive distance and is stored negative: 211.6 becomes -212. Setting
// FHasData makes the font write the descriptor and use it for its metrics. Call this before the
// font's Metrics is first asked for, as that result is kept.
void TdxPDFCustomFontDescriptor::Assign(const TdxPDFFontDescriptorData& data) {
  FHasData = true;
  FAscent = std::round(data.FAscent);
  FDescent = -std::round(data.FDescent);
  FCapHeight = 500;
  FFlags = data.FFontFlags;
  FFontStretch = fsNormal;
  FFontWeight = data.FBold ? 700 : 400;
  FItalicAngle = data.FItalicAngle;
  FFontBBox =
      TdxPDFRectangle::Create(static_cast<float>(data.FBBox[0]), static_cast<float>(data.FBBox[1]),
                              static_cast<float>(data.FBBox[2]), static_cast<float>(data.FBBox[3]));
}

// The base knows no font program and adds nothing; Write calls this hook last.
void TdxPDFCustomFontDescriptor::WriteFontFile(TdxPDFWriterHelper&, TdxPDFWriterDictionary&) {}

// CIDSystemInfo

void TdxPDFCIDSystemInfo::DoRead(TdxPDFDictionary* dictionary) {
  // Entries that are absent keep the defaults Adobe, Identity and 0.
  if (dictionary->Contains("Registry")) FRegistry = dictionary->GetString("Registry");
  if (dictionary->Contains("Ordering")) FOrdering = dictionary->GetString("Ordering");
  if (auto* number = PDFCast<TdxPDFNumericObject>(dictionary->GetObject("Supplement")))
    FSupplement = ClampToInt(number->AsDouble());
}

void TdxPDFCIDSystemInfo::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.Add("Registry", MakeRef<TdxPDFString>(FRegistry));
  dictionary.Add("Ordering", MakeRef<TdxPDFString>(FOrdering));
  dictionary.Add("Supplement", FSupplement);
}

// Font

TdxPDFCustomFont::TdxPDFCustomFont(TdxPDFObject* parent) : TdxPDFObject(parent) {}

TdxPDFCustomFont::~TdxPDFCustomFont() = default;

void TdxPDFCustomFont::Initialize() {
  FUniqueName = TdxPDFUtils::GenerateGUID();
}

void TdxPDFCustomFont::CreateSubObjects() {
  // CreateFontDescriptor is virtual, and a call from the constructor would not reach the override
  // of a font kind.
  FFontDescriptor = CreateFontDescriptor();
}

RefPtr<TdxPDFCustomFontDescriptor> TdxPDFCustomFont::CreateFontDescriptor() {
  // The font is passed as the parent, which is how the descriptor's Font finds it.
  return TdxPDFObject::Create<TdxPDFCustomFontDescriptor>(this);
}

// "ABCDEF+Text" gives the tag ABCDEF and the name Text; "Abcdef+Text" stays whole, with an empty
// tag. Characters without case, such as digits, pass the test too. SetBaseFont does not call this,
// so after it the name and tag stay as they were until this is called.
void TdxPDFCustomFont::ParseBaseFontName() {
  FSubsetName.clear();
  FName = FBaseFont;
  if (FBaseFont.size() < 7 || FBaseFont[6] != '+') return;
  for (int i = 0; i < 6; ++i)
    if (std::toupper(static_cast<unsigned char>(FBaseFont[i])) !=
        static_cast<unsigned char>(FBaseFont[i]))
      return;
  FSubsetName = FBaseFont.substr(0, 6);
  FName = FBaseFont.substr(7);
}

void TdxPDFCustomFont::DoRead(TdxPDFDictionary* dictionary) {
  if (dictionary->Contains("BaseFont")) FBaseFont = dictionary->GetString("BaseFont");
  ParseBaseFontName();
  ReadEncoding(dictionary->GetObject("Encoding"));
  // Widths come from the descendant's dictionary, which a font kind can redirect; ToUnicode is
  // read from the font's own.
  ReadWidths(GetDescendantFontDictionary(dictionary));
  double sum = 0;
  int count = 0;
  // Zero widths mark codes without a glyph width and would pull the average down: 0, 500, 0 and
  // 601 give 1101 / 2 = 550.5, rounded up to 551. With nothing to count the average is 0.
  for (double width : FWidths)
    if (width != 0 && std::isfinite(width)) {
      sum += width;
      ++count;
    }
  FAvgGlyphWidth = count ? ClampToInt(std::ceil(sum / count)) : 0;
  ReadToUnicode(dictionary);
  ReadFontDescriptor(GetFontDescriptorDictionary(dictionary));
}

TdxPDFDictionary* TdxPDFCustomFont::GetFontDescriptorDictionary(TdxPDFDictionary* dictionary) {
  return dictionary ? PDFCast<TdxPDFDictionary>(dictionary->GetObject("FontDescriptor")) : nullptr;
}

TdxPDFDictionary* TdxPDFCustomFont::GetDescendantFontDictionary(TdxPDFDictionary* dictionary) {
  return dictionary;
}

void TdxPDFCustomFont::ReadFontDescriptor(TdxPDFDictionary* dictionary) {
  // Without a dictionary the descriptor object remains but has no data, so Write leaves it out.
  if (dictionary && FFontDescriptor) FFontDescriptor->Read(dictionary);
}

void TdxPDFCustomFont::ReadToUnicode(TdxPDFDictionary* dictionary) {
  TdxPDFBase* value =
      TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetObject("ToUnicode"));
  // The bytes are just kept here; CMap parses them when it is first asked.
  if (auto* stream = PDFCast<TdxPDFStream>(value)) FToUnicode = stream->UncompressedData();
}

TBytes TdxPDFCustomFont::ToUnicodeData() const {
  std::shared_ptr<const TdxPDFCharacterMapping> mapping;
  {
    std::lock_guard lock(FCMapLock);
    // Once SetCMap has run, the read bytes no longer count, even when the mapping it gave is null;
    // the result is then empty.
    if (!FCMapSet) return FToUnicode;
    mapping = FCMap;
  }
  // The copy of the bytes is made after the lock is released; the shared pointer keeps the mapping
  // alive if SetCMap replaces it meanwhile.
  return mapping ? mapping->Data : TBytes();
}

std::shared_ptr<const TdxPDFCharacterMapping> TdxPDFCustomFont::CMap() const {
  // Threads that ask during the parse wait for it here. FCMapLock is taken after the parse, just
  // to store the pointer, so ToUnicodeData is not held up by a long CMap.
  std::call_once(FCMapOnce, [this] {
    if (FToUnicode.empty()) return;
    std::shared_ptr<const TdxPDFCharacterMapping> mapping =
        TdxPDFCMapStreamParser::TryRead(GetRepository(), FToUnicode);
    std::lock_guard lock(FCMapLock);
    FCMap = std::move(mapping);
  });
  // The once flag does not cover later replacements by SetCMap, so the pointer is copied under the
  // lock.
  std::lock_guard lock(FCMapLock);
  return FCMap;
}

void TdxPDFCustomFont::SetCMap(std::unique_ptr<TdxPDFCharacterMapping> mapping) {
  // The read data is not parsed after this.
  std::call_once(FCMapOnce, [] {});
  // Declared before the lock so that it is destroyed after it: an old mapping that nobody else
  // holds is freed with the lock released.
  std::shared_ptr<const TdxPDFCharacterMapping> replaced;
  std::lock_guard lock(FCMapLock);
  replaced = std::exchange(FCMap, std::move(mapping));
  FCMapSet = true;
}

TdxPDFFontMetricsMetadata TdxPDFCustomFont::Metrics() const {
  std::call_once(FMetricsOnce, [this] { FMetrics = UpdateMetrics(); });
  return FMetrics;
}

// A span above 2048 is scaled to 1000 units: 1900 and -500 span 2400 and become about 927.7 and
// -244.1. A span of exactly 2048 is left alone. Without descriptor data both values are 0.
TdxPDFFontMetricsMetadata TdxPDFCustomFont::UpdateMetrics() const {
  double ascent = 0;
  double descent = 0;
  if (FFontDescriptor && FFontDescriptor->HasData()) {
    ascent = FFontDescriptor->Ascent();
    descent = FFontDescriptor->Descent();
    // Descriptors written in the program's own 2048 units.
    if (ascent - descent > 2048) {
      ascent *= 1000.0 / 2048;
      descent *= 1000.0 / 2048;
    }
  }
  return TdxPDFFontMetricsMetadata::Create(ascent, descent, 1000, GetVerticalOffset());
}

double TdxPDFCustomFont::MaxGlyphWidth() const {
  // Starting from 0 means that a font without widths gives 0 and negative widths are passed over.
  double result = 0;
  for (double width : FWidths) result = std::max(result, width);
  return result;
}

TdxRectF TdxPDFCustomFont::FontBBox() const {
  return FFontDescriptor ? FFontDescriptor->FontBBox() : TdxRectF();
}

bool TdxPDFCustomFont::Italic() const {
  return FFontDescriptor && FFontDescriptor->ItalicAngle() != 0;
}

bool TdxPDFCustomFont::Symbolic() const {
  return FFontDescriptor && (FFontDescriptor->Flags() & 4) != 0;
}

int32_t TdxPDFCustomFont::Weight() const {
  if (!FFontDescriptor) return 400;
  // The force-bold flag overrides the stored weight, giving 700 even where FontWeight says 400.
  return (FFontDescriptor->Flags() & 0x40000) != 0 ? 700 : FFontDescriptor->FontWeight();
}

// Translates descriptor flags to the Windows pitch and family values: fixed pitch is 1 and
// variable 2, serif adds 0x10 and script 0x40. Flags of 34 hold the serif bit but not the fixed
// one, giving 0x12.
int32_t TdxPDFCustomFont::PitchAndFamily() const {
  if (!FFontDescriptor) return 2;
  int32_t flags = FFontDescriptor->Flags();
  int32_t result = (flags & 1) != 0 ? 1 : 2;
  if ((flags & 2) != 0) result += 0x10;
  if ((flags & 8) != 0) result += 0x40;
  return result;
}

bool TdxPDFCustomFont::IsVertical() const {
  return FEncoding && FEncoding->IsVertical();
}

bool TdxPDFCustomFont::ShouldUseEmbeddedFontEncoding() const {
  return FEncoding && FEncoding->ShouldUseEmbeddedFontEncoding();
}

bool TdxPDFCustomFont::HasFontDescriptorData() const {
  return FFontDescriptor && FFontDescriptor->HasData();
}

TdxPDFStringCommandData TdxPDFCustomFont::GetStringData(const TBytes& bytes,
                                                        const std::vector<double>& offsets) const {
  if (FEncoding) return FEncoding->GetStringData(bytes, offsets);
  TdxPDFBytesDynArray codes;
  codes.reserve(bytes.size());
  // Without an encoding a byte is its own code and its own value.
  std::vector<uint16_t> values(bytes.begin(), bytes.end());
  for (uint8_t b : bytes) codes.push_back({b});
  std::vector<double> result;
  result.reserve(bytes.size() + 1);
  result.assign(offsets.begin(), offsets.end());
  // There must be one offset per byte and one after the last. Two bytes with the offsets {5} give
  // {5, 0, 0}; a longer list is cut to three.
  result.resize(bytes.size() + 1, 0.0);
  return TdxPDFStringCommandData::Create(std::move(codes), std::move(values), std::move(result));
}

void TdxPDFCustomFont::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  std::string subtype = GetSubTypeName();
  if (!subtype.empty()) dictionary.AddName("Subtype", subtype);
  // The full name goes out, subset tag included, rather than the part kept in FName.
  dictionary.AddName("BaseFont", FBaseFont, false);
  if (FEncoding) dictionary.AddNameOrReference("Encoding", FEncoding.get());
  if (HasFontDescriptorData()) dictionary.AddReference("FontDescriptor", FFontDescriptor.get());
  // Asking ToUnicodeData rather than the field makes a mapping given by SetCMap replace the bytes
  // read from the file.
  if (TBytes toUnicode = ToUnicodeData(); !toUnicode.empty())
    dictionary.AddReference("ToUnicode", toUnicode);
}
