/*
 * Repairs embedded TrueType files and wraps bare CFF programs so that they can be registered as
 * sfnt files. CreateOpenTypeFile works out one bounding box, scales it to the program's units and
 * derives the ascender and descender that the OS/2 and hhea builders share. GetFontFileInfo
 * instead parses an existing file, mends its tables in place and serialises the result at the end.
 * GetSimpleMapping resolves single-byte codes to glyphs through the cmap and post tables of a file
 * already parsed.
 */
#include "pdf/fonts/font_file_helper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "fontfile/encoding/font_file_encodings.h"
#include "fontfile/encoding/font_file_unicode_converter.h"
#include "fontfile/sfnt/font_file.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/code_point_mapping.h"
#include "pdf/fonts/font_program_facade.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type0_font.h"

namespace {

bool IsZero(double value, double tolerance) {
  return std::fabs(value) <= tolerance;
}

bool IsZeroBox(const TdxPDFRectangle& box, double tolerance) {
  return IsZero(box.FLeft, tolerance) && IsZero(box.FBottom, tolerance) &&
         IsZero(box.FRight, tolerance) && IsZero(box.FTop, tolerance);
}

// Values stored into 16-bit fields keep their low 16 bits.
int16_t Low16(int64_t value) {
  // Wraps rather than saturates: 40000 becomes -25536. Callers that need saturation clamp first,
  // as CreateOpenTypeFile does with its box.
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

// trunc of a finite value into 64 bits; 0 for what is not a number.
int64_t Trunc(double value) {
  if (!std::isfinite(value)) return 0;
  // The bounds lie just inside the 64-bit range (about 9.22e18), since casting a double beyond it
  // is undefined.
  return static_cast<int64_t>(std::clamp(value, -9.0e18, 9.0e18));
}

double SinDegrees(double degrees) {
  return std::sin(degrees * std::numbers::pi / 180);
}

struct TBox {
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
  // Tells a box without points from one holding just the origin; the first point replaces the
  // zeros instead of being merged with them.
  bool Empty = true;
  void Add(double x, double y) {
    if (Empty) {
      Left = Right = x;
      Bottom = Top = y;
      Empty = false;
      return;
    }
    Left = std::min(Left, x);
    Right = std::max(Right, x);
    Bottom = std::min(Bottom, y);
    Top = std::max(Top, y);
  }
  bool IsZero(double tolerance) const {
    return ::IsZero(Left, tolerance) && ::IsZero(Bottom, tolerance) && ::IsZero(Right, tolerance) &&
           ::IsZero(Top, tolerance);
  }
};

// Unites the program's box, unless it is all zero, with the descriptor's box, ascent and descent,
// in PDF units. A result without width or height is replaced, so the caller gets a box with some
// extent.
TBox CalculateBox(const TdxPDFCFFFontProgramFacade& program, const TdxPDFCustomFont& font) {
  TBox box;
  const TdxPDFRectangle& programBox = program.FontBBox();
  if (!IsZeroBox(programBox, 0.0001)) {
    box.Add(programBox.FLeft, programBox.FTop);
    box.Add(programBox.FRight, programBox.FTop);
    box.Add(programBox.FLeft, programBox.FBottom);
    box.Add(programBox.FRight, programBox.FBottom);
  }
  if (const TdxPDFCustomFontDescriptor* descriptor = font.FontDescriptor()) {
    const TdxPDFRectangle& b = descriptor->FontBBoxRectangle();
    box.Add(b.FLeft, b.FTop);
    box.Add(b.FRight, b.FTop);
    box.Add(b.FLeft, b.FBottom);
    box.Add(b.FRight, b.FBottom);
    // The x values are already in the box, so these two points can only stretch it vertically.
    box.Add(b.FLeft, descriptor->Ascent());
    box.Add(b.FRight, descriptor->Descent());
  }
  if (!box.Empty && !box.IsZero(0)) {
    // A box wholly left of the origin is collapsed to zero width first, so that the next line can
    // widen it: -50..-10 with a widest glyph of 600 becomes 0..600.
    if (box.Right <= 0) box.Left = box.Right = 0;
    if (box.Right - box.Left == 0) box.Right = box.Left + font.MaxGlyphWidth();
  }
  // Still degenerate, for example when the widest glyph is 0 too: fall back to the full signed
  // 16-bit range. The trailing false marks the box as filled.
  if (box.Empty || box.IsZero(0.001) || box.Right - box.Left == 0 || box.Top - box.Bottom == 0)
    box = {-32768, -32768, 32767, 32767, false};
  return box;
}

// Most significant byte first, as sfnt tables are stored: 0x00030000 is written as 00 03 00 00.
void WriteInt32(TBytes& data, int32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(value >> shift));
}

void WriteInt16(TBytes& data, int16_t value) {
  data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
  data.push_back(static_cast<uint8_t>(value));
}

std::unique_ptr<TdxFontFileHeadTable> CreateHead(const TBox& box, int unitsPerEm) {
  auto head = std::make_unique<TdxFontFileHeadTable>();
  head->FVersion = 0x00010000;
  head->FFontRevision = 0;
  head->FCheckSumAdjustment = 0;
  head->FMagicNumber = 0x5F0F3CF5;
  head->FFlags = 0;
  head->FUnitsPerEm = static_cast<uint16_t>(unitsPerEm);
  head->FCreated = head->FModified = 19;
  head->FXMin = Low16(Trunc(box.Left));
  head->FYMin = Low16(Trunc(box.Bottom));
  head->FXMax = Low16(Trunc(box.Right));
  head->FYMax = Low16(Trunc(box.Top));
  head->FLowestRecPPEM = 6;
  head->SetNeedWrite(true);
  return head;
}

std::unique_ptr<TdxFontFileHheaTable> CreateHhea(const TdxPDFCustomFont& font, int16_t ascender,
                                                 int16_t descender, int glyphCount,
                                                 double unitScale) {
  auto hhea = std::make_unique<TdxFontFileHheaTable>();
  const TdxPDFCustomFontDescriptor* descriptor = font.FontDescriptor();
  int16_t h = Low16(static_cast<int64_t>(ascender) - descender);
  double a = descriptor ? std::fabs(descriptor->ItalicAngle()) : 0;
  double maxWidth = 0, minWidth = 2147483647;
  // Zero widths are passed over, since one of them would pull the minimum down to 0. The rest are
  // scaled from thousandths of an em to the program's units.
  for (double width : font.Widths())
    if (width != 0) {
      maxWidth = std::max(maxWidth, width * unitScale);
      minWidth = std::min(minWidth, width * unitScale);
    }
  hhea->FVersion = 0x00010000;
  hhea->FAscender = ascender;
  hhea->FDescender = descender;
  hhea->FLineGap = Low16(Trunc(1.2 * h));
  hhea->FAdvanceWidthMax = Low16(Trunc(maxWidth));
  hhea->FMinLeftSideBearing = hhea->FMinRightSideBearing = 0;
  hhea->FXMaxExtent = Low16(Trunc(minWidth));
  // The caret leans by run over rise, which is the tangent of the angle, as sin(90 - a) equals
  // cos(a). With h = 1100 and an angle of -12 the rise is 1075 and the run 228; an upright font
  // gets 1 and 0.
  hhea->FCaretSlopeRise = a == 0 ? 1 : Low16(Trunc(SinDegrees(90 - a) * h));
  hhea->FCaretSlopeRun = Low16(Trunc(SinDegrees(a) * h));
  hhea->FMetricDataFormat = 0;
  // Must equal the count the hmtx table is made for, because readers size hmtx by this field.
  hhea->FNumberOfHMetrics = glyphCount;
  hhea->SetNeedWrite(true);
  return hhea;
}

std::unique_ptr<TdxFontFileOS2Table> CreateOS2(const TdxPDFCFFFontProgramFacade& program,
                                               const TdxPDFCustomFont& font, int16_t ascender,
                                               int16_t descender) {
  auto os2 = std::make_unique<TdxFontFileOS2Table>();
  const TdxPDFCustomFontDescriptor* descriptor = font.FontDescriptor();
  // Without a descriptor both are 0, whatever the box gave, and the sizes and offsets derived from
  // them below become 0 as well.
  double asc = descriptor ? ascender : 0, desc = descriptor ? descender : 0;
  double a = descriptor ? std::fabs(descriptor->ItalicAngle()) : 0;
  int32_t flags = descriptor ? descriptor->Flags() : 0;
  bool forceBold = (flags & 0x40000) != 0;
  bool bold = descriptor && (forceBold || descriptor->FontWeight() == 700);
  double d = asc - desc;
  os2->FVersion = 4;
  os2->FAvgCharWidth = Low16(font.AvgGlyphWidth());
  // The force-bold flag outranks the stated weight, so a descriptor saying 400 with that flag
  // still gives 700. Without a descriptor the weight is the regular 400.
  os2->FWeightClass = static_cast<uint16_t>(forceBold    ? 700
                                            : descriptor ? Low16(descriptor->FontWeight())
                                                         : 400);
  // OS/2 width classes start at 1, with 5 as the normal width, which is also the default here.
  os2->FWidthClass = descriptor ? static_cast<uint8_t>(descriptor->FontStretch() + 1) : 5;
  os2->FEmbeddingType = 4;
  // Sub- and superscript metrics are fractions of the ascender-to-descender height. For 900 and
  // -200, d is 1100: the size is 220, the superscript offset 720, the strikeout 110 thick at 450.
  os2->FSubscriptXSize = os2->FSubscriptYSize = Low16(Trunc(d / 5));
  os2->FSubscriptXOffset = Low16(Trunc(SinDegrees(a) * d));
  os2->FSubscriptYOffset = 0;
  os2->FSuperscriptXSize = os2->FSubscriptXSize;
  os2->FSuperscriptYSize = os2->FSubscriptYSize;
  os2->FSuperscriptXOffset = os2->FSubscriptXOffset;
  os2->FSuperscriptYOffset = Low16(Trunc(asc * 4 / 5));
  os2->FStrikeoutSize = Low16(Trunc(d / 10));
  os2->FStrikeoutPosition = Low16(Trunc(asc / 2));
  os2->FFamilyClass = 0;
  os2->FVendor = "DX  ";
  // Bit 0 of the selection is italic and bit 5 bold, so a bold italic font gets 0x21. The italic
  // bit comes from the descriptor's flags, not from its angle.
  os2->FSelection = static_cast<uint16_t>(((flags & 0x40) != 0 ? 1 : 0) | (bold ? 0x20 : 0));
  const TdxPDFSmallIntegerDictionary& charset = program.Charset();
  if (charset.empty()) {
    // An empty charset leaves first above last, the same extremes the loop below starts from.
    os2->FFirstCharIndex = 0x7FFFFFFF;
    os2->FLastCharIndex = static_cast<int32_t>(0x80000000u);
  } else {
    int32_t first = std::numeric_limits<int32_t>::max(), last = std::numeric_limits<int32_t>::min();
    for (const auto& [key, value] : charset) {
      first = std::min<int32_t>(first, key);
      last = std::max<int32_t>(last, key);
    }
    os2->FFirstCharIndex = first;
    os2->FLastCharIndex = last;
  }
  os2->FTypoAscender = Low16(Trunc(asc));
  os2->FTypoDescender = Low16(Trunc(desc));
  os2->FTypoLineGap = Low16(Trunc(1.2 * d));
  os2->FWinAscent = os2->FTypoAscender;
  // The Windows descent is a distance below the baseline and therefore positive: a descender of
  // -200 is stored as 200.
  os2->FWinDescent = Low16(Trunc(std::fabs(desc)));
  os2->FCodePageRange1 = 1;
  os2->FCodePageRange2 = 0;
  os2->FXHeight = static_cast<uint16_t>(descriptor ? descriptor->XHeight() : 0);
  os2->FCapHeight = static_cast<uint16_t>(descriptor ? descriptor->CapHeight() : 0);
  os2->SetNeedWrite(true);
  return os2;
}

std::unique_ptr<TdxFontFilePostTable> CreatePost(const TdxPDFCustomFont& font) {
  const TdxPDFCustomFontDescriptor* descriptor = font.FontDescriptor();
  double italicAngle = descriptor ? descriptor->ItalicAngle() : 0;
  int16_t underlinePosition = 0;
  if (descriptor && !IsZeroBox(descriptor->FontBBoxRectangle(), 0.0001))
    underlinePosition = Low16(Trunc(descriptor->FontBBoxRectangle().FTop / 2));
  bool fixedPitch = descriptor && (descriptor->Flags() & 1) != 0;
  TBytes data;
  // Version 3 of the table carries no glyph names, so the 32 bytes written here are the whole of
  // it.
  WriteInt32(data, 0x00030000);
  // The angle is a 16.16 fixed-point number: -12 degrees is written as -786432.
  WriteInt32(data, static_cast<int32_t>(Trunc(italicAngle * 65536)));
  WriteInt16(data, underlinePosition);
  WriteInt16(data, static_cast<int16_t>(underlinePosition / 5));
  WriteInt32(data, fixedPitch ? 1 : 0);
  // The four memory-usage fields, where 0 stands for unknown.
  for (int i = 0; i < 4; ++i) WriteInt32(data, 0);
  return std::make_unique<TdxFontFilePostTable>(data);
}

}  // namespace

bool TdxFontFileHelper::IsOpenType(const TBytes& data) {
  return data.size() >= 4 && std::memcmp(data.data(), "OTTO", 4) == 0;
}

bool TdxFontFileHelper::IsTrueType(const TBytes& data) {
  return data.size() >= 4 && data[0] == 0 && data[1] == 1 && data[2] == 0 && data[3] == 0;
}

TBytes TdxFontFileHelper::GetCFFData(const TBytes& data) {
  if (!IsOpenType(data)) return {};
  TBytes result;
  TdxPDFUtils::RunOptional([&] { result = TdxFontFile::GetCFFData(data); });
  return result;
}

TBytes TdxFontFileHelper::GetValidCFFData(const TBytes& data) {
  // The first byte decides: a bare CFF program starts with its major version, while an OpenType
  // wrapper starts with the letter O (0x4F).
  if (data.empty() || data[0] == 1) return data;
  TBytes result = GetCFFData(data);
  return result.empty() ? data : result;
}

void TdxFontFileHelper::ValidateOS2Table(TdxFontFile& file,
                                         const TdxPDFCustomFontDescriptor* descriptor) {
  TdxFontFileOS2Table* os2 = file.OS2Table();
  if (!os2) return;
  if (TdxFontFileHheaTable* hhea = file.HheaTable()) {
    if (hhea->FAscender > os2->WinAscent()) os2->SetWinAscent(hhea->FAscender);
    // hhea counts the descent as negative and OS/2 as positive, so -250 is compared as 250. The
    // OS/2 values are only ever raised in this method, never lowered.
    int16_t descent = Low16(-static_cast<int32_t>(hhea->FDescender));
    if (descent > os2->WinDescent()) os2->SetWinDescent(descent);
  }
  TdxFontFileHeadTable* head = file.HeadTable();
  if (!head || !descriptor) return;
  const TdxPDFRectangle& box = descriptor->FontBBoxRectangle();
  // A box of no height says nothing of the ascent and descent.
  if (IsZeroBox(box, 0.0001) || box.FTop - box.FBottom == 0) return;
  // Fits the box height to one em. With 2048 units and a box from -200 to 800 the scale is 2.048,
  // giving an ascent of 1638 and a descent of 409.
  double scale = head->FUnitsPerEm / (static_cast<double>(box.FTop) - box.FBottom);
  int64_t a = Trunc(scale * box.FTop);
  if (a > os2->WinAscent()) os2->SetWinAscent(Low16(a));
  int64_t b = Trunc(-scale * box.FBottom);
  if (b > os2->WinDescent()) os2->SetWinDescent(Low16(b));
}

std::unique_ptr<TdxFontFile> TdxFontFileHelper::CreateOpenTypeFile(
    const TdxPDFCFFFontProgramFacade& program, const TdxPDFCustomFont& font) {
  TBox box = CalculateBox(program, font);
  // The tables speak the program's units, which its matrix may make other
  // than the PDF's 1000.
  const double unitScale = program.UnitsPerEm() / 1000.0;
  // The clamp keeps the edges within 16 bits, so the narrowing in CreateHead cannot wrap them
  // round. At 2048 units per em a top of 900 becomes 1843.2.
  auto toUnits = [unitScale](double v) { return std::clamp(v * unitScale, -32768.0, 32767.0); };
  box.Left = toUnits(box.Left);
  box.Bottom = toUnits(box.Bottom);
  box.Right = toUnits(box.Right);
  box.Top = toUnits(box.Top);
  // Floor moves a negative edge outwards: -200.5 gives a descender of -201, whereas the head table
  // truncates it to -200.
  int16_t descender = static_cast<int16_t>(std::max(-32768.0, std::floor(box.Bottom)));
  int16_t ascender = static_cast<int16_t>(std::min(32767.0, std::floor(box.Top)));
  const int glyphCount = program.GlyphCount();
  auto file = std::make_unique<TdxFontFile>(TBytes(), true);
  // The name table is built from the cmap, so it has to be made before the cmap is moved into the
  // file; after the move this pointer is null.
  std::unique_ptr<TdxFontFileCMapTable> cmap =
      TdxFontFileCMapTable::CreateFromCharset(program.Charset());
  auto name = std::make_unique<TdxFontFileNameTable>(*cmap, font.UniqueName());
  file->AddTable(std::make_unique<TdxFontFileCFFTable>(program.FontFileData()));
  file->AddTable(CreateOS2(program, font, ascender, descender));
  file->AddTable(std::move(cmap));
  file->AddTable(CreateHead(box, program.UnitsPerEm()));
  file->AddTable(CreateHhea(font, ascender, descender, glyphCount, unitScale));
  // hhea, hmtx and maxp must agree on the number of glyphs, hence the single glyphCount taken from
  // the program.
  file->AddTable(TdxFontFileHmtxTable::CreateForGlyphCount(glyphCount));
  file->AddTable(TdxFontFileMaxpTable::CreateForGlyphCount(glyphCount));
  file->AddTable(std::move(name));
  file->AddTable(CreatePost(font));
  return file;
}

std::unique_ptr<TdxPDFSimpleFontCodePointMapping> TdxFontFileHelper::GetSimpleMapping(
    TdxFontFile& file, const TdxPDFSimpleFontEncoding* encoding, bool isSymbolic) {
  using TRecord = TdxFontFileCMapCustomFormatRecord;
  // Where several subtables share a platform and encoding the last one wins; first is simply the
  // earliest record, a last resort for files with neither of the usual ones.
  const TRecord *first = nullptr, *msSymbol = nullptr, *msUnicode = nullptr, *macRoman = nullptr;
  if (TdxFontFileCMapTable* cmap = file.CMapTable())
    for (const auto& record : cmap->CMapTables()) {
      if (!first) first = record.get();
      if (record->PlatformId() == TdxFontFilePlatformID::Microsoft && record->EncodingId() == 0)
        msSymbol = record.get();
      if (record->PlatformId() == TdxFontFilePlatformID::Microsoft && record->EncodingId() == 1)
        msUnicode = record.get();
      if (record->PlatformId() == TdxFontFilePlatformID::Macintosh && record->EncodingId() == 0)
        macRoman = record.get();
    }
  static const std::vector<std::string> noNames;
  const std::vector<std::string>& glyphNames =
      file.PostTable() ? file.PostTable()->GlyphNames() : noNames;
  const TdxFontFileUnicodeConverter& converter = TdxFontFileUnicodeConverter::Instance();
  const TdxPDFWordDictionary& macRomanCodes =
      TdxFontFileMacRomanReversedEncoding::Instance().ReversedDictionary();
  std::vector<int16_t> glyphs(256), unicode(256);
  // Set once the cmap lacks the subtables asked for, the same for every code.
  bool notFound = false;
  for (int code = 0; code < 256; ++code) {
    uint32_t glyph = 0;
    // With no encoding given, each code is named .notdef, which for a non-symbolic font also rules
    // out the lookup in the post names below.
    std::string name = encoding ? encoding->GetGlyphName(code) : ".notdef";
    if (isSymbolic) {
      // Symbolic fonts look up the raw code, trying the subtables in this order until one gives a
      // glyph other than 0.
      for (const TRecord* record : {msSymbol, macRoman, first})
        if (record && !glyph) glyph = record->MapCode(static_cast<uint32_t>(code));
      if (!msSymbol && !macRoman && !first) notFound = true;
      unicode[code] = static_cast<int16_t>(code);
    } else {
      uint16_t u = 0;
      bool found = converter.FindCode(name, u);
      // A name without a Unicode value can still be matched against the post names below. If there
      // are none, the code itself serves as its Unicode value: 65 stays 65.
      if (!found && glyphNames.empty()) {
        u = static_cast<uint16_t>(code);
        found = true;
      }
      if (found) {
        unicode[code] = static_cast<int16_t>(u);
        // Each kind of subtable is asked with its own key: the Unicode value, the Mac Roman code,
        // or the raw code for an unrecognised one.
        if (msUnicode) {
          glyph = msUnicode->MapCode(u);
        } else if (macRoman) {
          // Mac Roman codes differ from Unicode above ASCII: Adieresis is 0x80 there but U+00C4 in
          // Unicode. A name outside Mac Roman falls back to its Unicode value.
          auto it = macRomanCodes.find(name);
          glyph = macRoman->MapCode(it != macRomanCodes.end() ? it->second : u);
        } else if (first) {
          glyph = first->MapCode(static_cast<uint32_t>(code));
        } else {
          notFound = true;
        }
      }
    }
    // The position of a name in the post table is its glyph index, so a name such as g12, unknown
    // as a character, can still be found. Only when the cmap offered no usable subtable is the
    // code itself taken as the glyph.
    if (glyph == 0 && (isSymbolic || name != ".notdef")) {
      auto it = std::find(glyphNames.begin(), glyphNames.end(), name);
      if (it != glyphNames.end())
        glyph = static_cast<uint32_t>(it - glyphNames.begin());
      else if (notFound)
        glyph = static_cast<uint32_t>(code);
    }
    // The mapping holds signed 16-bit values; the bits are kept, so glyph 40000 is stored as
    // -25536 and has to be read back as unsigned.
    glyphs[code] = static_cast<int16_t>(static_cast<uint16_t>(glyph));
  }
  return std::make_unique<TdxPDFSimpleFontCodePointMapping>(std::move(glyphs), std::move(unicode));
}

TdxFontFileInfo TdxFontFileHelper::GetFontFileInfo(const TdxPDFCustomFont& font,
                                                   const TBytes& fontData) {
  TdxFontFileInfo info;
  TdxFontFile file(fontData, false);
  bool symbolic = font.Symbolic();
  TdxFontFileCMapTable* cmap = file.CMapTable();
  TdxFontFileCMapSegmentMappingRecord* subtable = nullptr;
  // Noted before a default cmap may be added below, because the glyph mapping at the end is made
  // only for a file that came with its own.
  bool rewritten = cmap != nullptr;
  if (cmap) {
    auto* simple = dynamic_cast<const TdxPDFTrueTypeFont*>(&font);
    auto* encoding =
        simple ? dynamic_cast<const TdxPDFStandardEncoding*>(simple->SimpleEncoding()) : nullptr;
    // Taken before Validate gets to work on the table, and only for a TrueType font with the plain
    // standard encoding: any Differences would make the cmap's own codes misleading.
    if (encoding && encoding->Differences().empty()) cmap->PopulateEncoding(info.Encoding);
    subtable = cmap->Validate(dynamic_cast<const TdxPDFCIDType2Font*>(&font) != nullptr, symbolic);
  } else {
    auto record = TdxFontFileCMapSegmentMappingRecord::CreateDefault(symbolic ? 0 : 1);
    // The raw pointer is taken before ownership passes to the file, which keeps the record alive
    // for the reads further down.
    subtable = record.get();
    file.AddTable(std::make_unique<TdxFontFileCMapTable>(std::move(record)));
    // Fetched again, since cmap was null on this path and the name table below dereferences it.
    cmap = file.CMapTable();
  }
  if (TdxFontFileNameTable* name = file.NameTable())
    name->AddName(*cmap, font.UniqueName());
  else
    file.AddTable(std::make_unique<TdxFontFileNameTable>(*cmap, font.UniqueName()));
  if (TdxFontFileHheaTable* hhea = file.HheaTable()) hhea->Validate();
  // The head table is required as well, because the descriptor's box is scaled by its units per
  // em.
  if (font.FontDescriptor() && file.OS2Table() && file.HeadTable())
    ValidateOS2Table(file, font.FontDescriptor());
  // The head table is checked against the glyph outlines, so files without a glyph table skip this
  // step.
  if (file.HeadTable() && file.GlyphTable())
    file.HeadTable()->Validate(file.GlyphTable()->Glyphs());
  // With no subtable to work from, the ranges and the name mapping stay empty, but the file data
  // is still produced.
  if (subtable) {
    info.GlyphRanges = subtable->GlyphRanges();
    // This step needs glyph names, so it is skipped without a post table, and it may itself yield
    // no mapping.
    if (rewritten && file.PostTable())
      if (auto mapping = subtable->CreateGlyphMapping(file.PostTable()->GlyphNames()))
        info.GlyphMapping = std::move(*mapping);
  }
  // Serialised last, so that the bytes include the changes made to the tables above.
  info.Data = file.GetData();
  return info;
}
