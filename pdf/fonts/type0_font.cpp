/*
 * Reads, measures and writes composite fonts, treating the outer dictionary and its descendant as
 * one object. CreateSubObjects puts defaults in place, DoRead and ReadWidths replace them with
 * what the dictionaries hold, GetCharacterWidth answers from the dense array SetWidths builds, and
 * Write splits the object into two dictionaries again. Subclasses choose the descriptor, the
 * subtype and the glyph map entry. The deferred font has a program and widths that change after
 * creation, so it goes through ReadProgram for the one and FWidthsLock for the other.
 */
#include "pdf/fonts/type0_font.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/reader_dictionary.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/fonts/composite_font_encoding.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_limits.h"

namespace {

TdxPDFNumericObject* NumberOf(TdxPDFBase* object) {
  return PDFCast<TdxPDFNumericObject>(object);
}

}  // namespace

// Raises when /DescendantFonts is absent or empty, but returns null when its first element is
// neither a dictionary nor a reference, so callers check the result. A reference is resolved
// through the repository, which only a reader dictionary supplies.
TdxPDFDictionary* TdxPDFType0Font::GetDictionary(TdxPDFDictionary* dictionary) {
  auto* fonts =
      dictionary ? PDFCast<TdxPDFArray>(dictionary->GetObject("DescendantFonts")) : nullptr;
  if (!fonts || fonts->Count() == 0)
    TdxPDFUtils::RaiseException("A composite font has no descendant font.");
  TdxPDFBase* first = fonts->GetElement(0);
  if (auto* direct = PDFCast<TdxPDFDictionary>(first)) return direct;
  if (!first || first->ObjectType() != otIndirectReference) return nullptr;
  auto* reader = dynamic_cast<TdxPDFReaderDictionary*>(dictionary);
  TdxPDFDocumentRepository* repository = reader ? reader->Repository() : nullptr;
  return TdxPDFRepositoryObjects::ResolveDictionary(repository, first);
}

void TdxPDFType0Font::CreateSubObjects() {
  TdxPDFCustomFont::CreateSubObjects();
  SetEncoding(TdxPDFObject::Create<TdxPDFHorizontalIdentityEncoding>(Parent()).get());
  // DoRead uses FSystemInfo without a null check, so it must exist before reading starts.
  FSystemInfo = TdxPDFObject::Create<TdxPDFCIDSystemInfo>(this);
}

RefPtr<TdxPDFCustomFontDescriptor> TdxPDFType0Font::CreateFontDescriptor() {
  return TdxPDFObject::Create<TdxPDFType0FontDescriptor>(this);
}

RefPtr<TdxPDFCustomFontDescriptor> TdxPDFCIDType0Font::CreateFontDescriptor() {
  return TdxPDFObject::Create<TdxPDFCIDType0FontDescriptor>(this);
}

RefPtr<TdxPDFCustomFontDescriptor> TdxPDFCIDType2Font::CreateFontDescriptor() {
  return TdxPDFObject::Create<TdxPDFCIDType2FontDescriptor>(this);
}

TdxPDFDictionary* TdxPDFType0Font::GetDescendantFontDictionary(TdxPDFDictionary* dictionary) {
  return GetDictionary(dictionary);
}

TdxPDFDictionary* TdxPDFType0Font::GetFontDescriptorDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFDictionary* descendant = GetDictionary(dictionary);
  // The base version is named explicitly: a virtual call would come back here with the descendant,
  // which has no /DescendantFonts, and raise.
  return descendant ? TdxPDFCustomFont::GetFontDescriptorDictionary(descendant) : nullptr;
}

TdxPDFCompositeFontEncoding* TdxPDFType0Font::CompositeEncoding() const {
  return dynamic_cast<TdxPDFCompositeFontEncoding*>(Encoding());
}

std::u16string TdxPDFType0Font::GetEncodingUnicode(const TBytes& code) const {
  TdxPDFCompositeFontEncoding* encoding = CompositeEncoding();
  return encoding ? encoding->GetUnicode(code) : std::u16string();
}

void TdxPDFType0Font::ReadEncoding(TdxPDFBase* value) {
  // The font keeps its Identity-H when the entry makes no encoding.
  if (RefPtr<TdxPDFCompositeFontEncoding> encoding =
          TdxPDFCompositeFontEncoding::Parse(GetRepository(), value))
    SetEncoding(encoding.get());
}

void TdxPDFType0Font::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomFont::DoRead(dictionary);
  TdxPDFDictionary* descendant = GetDictionary(dictionary);
  if (!descendant) return;
  FCIDBaseFont = descendant->GetString("BaseFont");
  if (auto* info = PDFCast<TdxPDFDictionary>(descendant->GetObject("CIDSystemInfo")))
    FSystemInfo->Read(info);
  TdxPDFBase* map =
      TdxPDFRepositoryObjects::Resolve(GetRepository(), descendant->GetObject("CIDToGIDMap"));
  if (auto* stream = PDFCast<TdxPDFStream>(map)) {
    TBytes data = stream->UncompressedData();
    // Two bytes a CID, high byte first: 00 05 01 2C maps CID 0 to glyph 5 and CID 1 to glyph 300.
    // A stream of odd length is ignored and the map stays as it was.
    if (data.size() % 2 == 0) {
      FCIDToGIDMap.resize(data.size() / 2);
      for (size_t i = 0; i < FCIDToGIDMap.size(); ++i)
        FCIDToGIDMap[i] = static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
    }
  } else if (map && map->ObjectType() == otName) {
    // Any name, not just /Identity, gives the identity map.
    FCIDToGIDMap.clear();
  }
}

// Walks /W as a small state machine: a first CID, then either a list of widths or a last CID
// followed by one width. [10 [500 600] 20 22 700] gives CID 10 the width 500, CID 11 600 and CIDs
// 20 to 22 700. With no entries it returns early and leaves the dense array alone.
void TdxPDFType0Font::ReadWidths(TdxPDFDictionary* dictionary) {
  if (!dictionary) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  FVerticalMetrics.Read(repository, dictionary);
  auto* dw = NumberOf(dictionary->GetObject("DW"));
  // Set before SetWidths, which fills gaps with it. The clamp keeps the cast in range, and a
  // missing or non-finite value gives 1000.
  FDefaultWidth =
      dw && std::isfinite(dw->AsDouble())
          ? static_cast<int32_t>(std::clamp(dw->AsDouble(), -2147483647.0, 2147483647.0))
          : 1000;
  auto* w = PDFCast<TdxPDFArray>(dictionary->GetObject("W"));
  if (!w) w = PDFCast<TdxPDFArray>(dictionary->GetObject("Widths"));
  if (!w || w->Count() == 0) return;
  std::unordered_map<int32_t, double> widths;
  // CIDs are 16-bit: entries beyond stand for nothing and would make the dense array unbounded.
  auto set = [&](int64_t cid, double width) {
    // emplace does nothing for a CID already present, so the first width in /W wins.
    if (cid >= 0 && cid <= TdxPDFFontLimits::MaxCID)
      widths.emplace(static_cast<int32_t>(cid), width);
  };
  bool hasFirst = false;
  bool hasLast = false;
  int64_t first = 0;
  int64_t last = 0;
  for (int i = 0; i < w->Count(); ++i) {
    TdxPDFBase* raw = w->GetElement(i);
    TdxPDFBase* element = TdxPDFRepositoryObjects::Resolve(repository, raw);
    if (!hasFirst) {
      auto* cid = PDFCast<TdxPDFInteger>(element);
      if (!cid) TdxPDFUtils::RaiseException("A /W entry does not start with a CID.");
      first = cid->Value();
      hasFirst = true;
    } else if (!hasLast) {
      if (auto* list = PDFCast<TdxPDFArray>(element)) {
        for (int k = 0; k < list->Count(); ++k) {
          auto* width = NumberOf(TdxPDFRepositoryObjects::Resolve(repository, list->GetElement(k)));
          // An item that is no number is skipped but keeps its place: with first 10, the third
          // item is still CID 12.
          if (width && std::isfinite(width->AsDouble())) set(first + k, width->AsDouble());
        }
        hasFirst = false;
      } else if (auto* cid = PDFCast<TdxPDFInteger>(element)) {
        last = cid->Value();
        hasLast = true;
      } else if (raw && raw->ObjectType() == otIndirectReference) {
        TdxPDFUtils::RaiseException("A /W entry refers to neither a CID nor widths.");
      }
    } else {
      auto* width = NumberOf(element);
      if (width && std::isfinite(width->AsDouble()) && last >= first) {
        // The bounds are cut before the loop, so a last CID in the billions costs no more rounds
        // than there are valid CIDs.
        int64_t from = std::max<int64_t>(first, 0);
        int64_t to = std::min<int64_t>(last, TdxPDFFontLimits::MaxCID);
        for (int64_t cid = from; cid <= to; ++cid) set(cid, width->AsDouble());
      }
      hasFirst = false;
      hasLast = false;
    }
  }
  SetWidths(widths);
}

void TdxPDFType0Font::SetWidths(const std::unordered_map<int32_t, double>& widths) {
  // The array ends at the highest valid CID: a width of 500 for CID 3 alone, with a default of
  // 1000, gives 1000, 1000, 1000, 500. An empty map gives an empty array.
  int32_t count = 0;
  for (const auto& [cid, width] : widths)
    if (cid >= 0 && cid <= TdxPDFFontLimits::MaxCID) count = std::max(count, cid + 1);
  FWidths.assign(static_cast<size_t>(count), static_cast<double>(FDefaultWidth));
  for (const auto& [cid, width] : widths)
    if (cid >= 0 && cid < count) FWidths[static_cast<size_t>(cid)] = width;
}

// AvgWidth is reached only for CIDs past the end of the array; a gap inside it already holds the
// default.
double TdxPDFType0Font::GetCharacterWidth(int32_t cid) const {
  if (cid >= 0 && cid < static_cast<int64_t>(FWidths.size()))
    return FWidths[static_cast<size_t>(cid)];
  TdxPDFCustomFontDescriptor* descriptor = FontDescriptor();
  if (FDefaultWidth != 0 || !descriptor || !descriptor->HasData()) return FDefaultWidth;
  return descriptor->AvgWidth();
}

void TdxPDFType0Font::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomFont::Write(helper, dictionary);
  // Asked for once, so that both dictionaries carry the same name.
  const std::string baseFont = WrittenBaseFont();
  dictionary.AddName("BaseFont", baseFont, false);
  dictionary.AddName("Subtype", "Type0");
  RefPtr<TdxPDFWriterDictionary> descendant = helper.CreateDictionary();
  descendant->AddName("Type", "Font");
  descendant->AddName("Subtype", GetSubTypeName());
  descendant->AddName("BaseFont", baseFont, false);
  descendant->AddReference("FontDescriptor", FontDescriptor());
  descendant->AddReference("CIDSystemInfo", FSystemInfo.get());
  descendant->Add("DW", FDefaultWidth);
  auto w = MakeRef<TdxPDFArray>();
  const double defaultWidth = FDefaultWidth;
  // One copy serves the whole loop, as another thread may meanwhile replace the deferred font's
  // widths with an array of another size.
  const std::vector<double> widths = CopyWidths();
  for (size_t cid = 0; cid < widths.size();) {
    // Widths equal to the default are left to /DW and end a run: default 1000 and widths 1000,
    // 500, 600, 1000, 700 give [1 [500 600] 4 [700]].
    if (widths[cid] == defaultWidth) {
      ++cid;
      continue;
    }
    auto run = MakeRef<TdxPDFArray>();
    w->Add(MakeRef<TdxPDFInteger>(static_cast<int64_t>(cid)));
    for (; cid < widths.size() && widths[cid] != defaultWidth; ++cid)
      run->Add(MakeRef<TdxPDFNumericObject>(widths[cid]));
    w->Add(run);
  }
  descendant->Add("W", w);
  FVerticalMetrics.Write(*descendant);
  WriteCIDToGIDMap(helper, *descendant);
  auto fonts = helper.CreateArray();
  fonts->AddReference(helper.CreateIndirectObject(descendant));
  dictionary.Add("DescendantFonts", fonts);
}

void TdxPDFType0Font::WriteCIDToGIDMap(TdxPDFWriterHelper&, TdxPDFWriterDictionary& dictionary) {
  if (FCIDToGIDMap.empty()) return;
  TBytes data;
  data.reserve(FCIDToGIDMap.size() * 2);
  // High byte first, as DoRead expects: glyph 300 becomes 01 2C.
  for (uint16_t gid : FCIDToGIDMap) {
    data.push_back(static_cast<uint8_t>(gid >> 8));
    data.push_back(static_cast<uint8_t>(gid));
  }
  dictionary.AddReference("CIDToGIDMap", data);
}

void TdxPDFCIDType2Font::WriteCIDToGIDMap(TdxPDFWriterHelper& helper,
                                          TdxPDFWriterDictionary& dictionary) {
  if (CIDToGIDMap().empty())
    dictionary.AddName("CIDToGIDMap", "Identity");
  else
    TdxPDFType0Font::WriteCIDToGIDMap(helper, dictionary);
}

RefPtr<TdxPDFDeferredCIDType2Font> TdxPDFDeferredCIDType2Font::Create(
    const std::string& baseFont, TdxPDFCIDType2FontDescriptor* descriptor) {
  auto font = TdxPDFObject::Create<TdxPDFDeferredCIDType2Font>(nullptr);
  font->SetBaseFont(baseFont);
  font->SetCIDBaseFont(baseFont);
  font->ParseBaseFontName();
  // The link goes both ways: the font gets its descriptor and the descriptor its font.
  if (descriptor) {
    font->SetFontDescriptor(descriptor);
    descriptor->SetFont(font.get());
  }
  return font;
}

std::string TdxPDFDeferredCIDType2Font::WrittenBaseFont() const {
  auto* descriptor = dynamic_cast<TdxPDFCIDType2FontDescriptor*>(FontDescriptor());
  if (!descriptor) return CIDBaseFont();
  std::string name;
  ReadProgram([&] { name = descriptor->SubsetFontName(CIDBaseFont()); });
  return name;
}

// True only when OpenType data is the sole program: with both kinds or neither, the subtype stays
// CIDFontType2. Both are tested in one ReadProgram call.
bool TdxPDFDeferredCIDType2Font::HasCompactOutlines() const {
  auto* descriptor = dynamic_cast<TdxPDFCIDType2FontDescriptor*>(FontDescriptor());
  if (!descriptor) return false;
  bool compact = false;
  ReadProgram([&] {
    compact = descriptor->FontFileData().empty() && !descriptor->OpenTypeFontFileData().empty();
  });
  return compact;
}

std::string TdxPDFDeferredCIDType2Font::GetSubTypeName() const {
  return HasCompactOutlines() ? "CIDFontType0" : TdxPDFCIDType2Font::GetSubTypeName();
}

void TdxPDFDeferredCIDType2Font::WriteCIDToGIDMap(TdxPDFWriterHelper& helper,
                                                  TdxPDFWriterDictionary& dictionary) {
  if (!HasCompactOutlines()) TdxPDFCIDType2Font::WriteCIDToGIDMap(helper, dictionary);
}

double TdxPDFDeferredCIDType2Font::GetCharacterWidth(int32_t cid) const {
  // The mutex is not recursive: code holding it may call the unlocked base versions and SetWidths,
  // but not CopyWidths or ReplaceWidths, which would lock again.
  std::lock_guard lock(FWidthsLock);
  return TdxPDFCIDType2Font::GetCharacterWidth(cid);
}

void TdxPDFDeferredCIDType2Font::ReplaceWidths(const std::unordered_map<int32_t, double>& widths) {
  std::lock_guard lock(FWidthsLock);
  SetWidths(widths);
}

std::vector<double> TdxPDFDeferredCIDType2Font::CopyWidths() const {
  std::lock_guard lock(FWidthsLock);
  // The returned vector is copied before the lock is released, as the guard outlives the return
  // expression.
  return Widths();
}
