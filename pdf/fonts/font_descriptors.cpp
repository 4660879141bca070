/*
 * Sorts a font descriptor's embedded program into byte members by its key, its /Subtype and its
 * content, and writes it back when the document is saved. A program that arrives as a whole
 * OpenType file is kept whole beside the CFF data taken from it, and the writers prefer the whole
 * file to that extract. The CID and Type 1 kinds share one read path and differ in the overridden
 * program lookup and subtype. For a font the system builds, writing also replaces the subset tag
 * in its name with one computed from the program.
 */
#include "pdf/fonts/font_descriptors.h"

#include "fontfile/cff_font_program.h"
#include "fontfile/cff_writer.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/fonts/composite_font_encoding.h"
#include "pdf/fonts/font_file_helper.h"

namespace {

TBytes DataOf(const TdxPDFStream* stream) {
  return stream ? stream->UncompressedData() : TBytes();
}

// A null stream or one without a dictionary gives an empty subtype, so callers can compare the
// result without checking the stream first.
std::string SubtypeOf(const TdxPDFStream* stream) {
  return stream && stream->Dictionary() ? stream->Dictionary()->GetString("Subtype") : "";
}

// The program as an indirect stream under the key, with more entries.
void WriteProgram(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary,
                  std::string_view key, const TBytes& data,
                  const std::function<void(TdxPDFWriterDictionary&)>& entries) {
  RefPtr<TdxPDFWriterDictionary> stream = helper.CreateDictionary();
  entries(*stream);
  dictionary.AddReference(key, static_cast<TdxPDFObject*>(helper.CreateStream(stream.get(), data)));
}

void WriteSubtyped(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary,
                   std::string_view key, const TBytes& data, const std::string& subtype) {
  WriteProgram(helper, dictionary, key, data,
               [&](TdxPDFWriterDictionary& stream) { stream.AddName("Subtype", subtype); });
}

void WriteWithLength1(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary,
                      std::string_view key, const TBytes& data) {
  WriteProgram(helper, dictionary, key, data, [&](TdxPDFWriterDictionary& stream) {
    stream.Add("Length1", static_cast<int32_t>(data.size()));
  });
}

void WriteType1(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary,
                const TdxPDFType1FontFileData& data) {
  WriteProgram(helper, dictionary, "FontFile", data.Data(), [&](TdxPDFWriterDictionary& stream) {
    // A reader splits the program into clear text, encrypted part and trailing zeros by these
    // three lengths, so they must describe the very bytes passed as the stream's data.
    stream.Add("Length1", data.FPlainTextLength);
    stream.Add("Length2", data.FCipherTextLength);
    stream.Add("Length3", data.FNullSegmentLength);
  });
}

// /FontFile2 with /Length1, else /FontFile3 /OpenType; false when both are empty.
bool WriteSfnt(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary,
               const TBytes& fontFile, const TBytes& openType) {
  if (!fontFile.empty())
    WriteWithLength1(helper, dictionary, "FontFile2", fontFile);
  else if (!openType.empty())
    WriteSubtyped(helper, dictionary, "FontFile3", openType, "OpenType");
  // False tells the caller that nothing was written and that it may fall back to a bare CFF or
  // Type 1 program.
  return !fontFile.empty() || !openType.empty();
}

}  // namespace

// TrueType

void TdxPDFTrueTypeFontDescriptor::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomFontDescriptor::DoRead(dictionary);
  if (TdxPDFStream* fontFile2 = GetFontFileStream("FontFile2", dictionary)) {
    TBytes data = DataOf(fontFile2);
    if (TdxFontFileHelper::IsOpenType(data)) {
      // Taken before the move below empties data. With FFontFileData left empty, saving puts this
      // program under /FontFile3 as OpenType, although it was read from /FontFile2.
      FCompactFontFileData = TdxFontFileHelper::GetCFFData(data);
      FOpenTypeFontFileData = std::move(data);
    } else {
      // PFB bytes are kept twice: as a Type 1 program for drawing and unchanged in FFontFileData,
      // which WriteFontFile puts back under /FontFile2.
      if (TdxPDFType1FontFileData::IsPfbData(data))
        FType1FontFileData =
            TdxPDFType1FontFileData::Create(data, static_cast<int64_t>(data.size()), 0, 0);
      FFontFileData = std::move(data);
    }
    // A /FontFile2 stream settles the matter even when its data is empty; /FontFile3 is then not
    // looked at.
    return;
  }
  TdxPDFStream* fontFile3 = GetFontFileStream("FontFile3", dictionary);
  if (!fontFile3) return;
  std::string subtype = SubtypeOf(fontFile3);
  if (subtype == "OpenType") {
    FOpenTypeFontFileData = DataOf(fontFile3);
    if (!FOpenTypeFontFileData.empty())
      FCompactFontFileData = TdxFontFileHelper::GetCFFData(FOpenTypeFontFileData);
    if (!FOpenTypeFontFileData.empty()) return;
  }
  // Besides unknown subtypes, an OpenType stream without data ends here, since its subtype is not
  // Type1C either.
  if (subtype != "Type1C") TdxPDFUtils::Abort();
  TBytes data = DataOf(fontFile3);
  if (!TdxPDFUtils::RunOptional([&] {
        RefPtr<TdxType1FontCompactFontProgram> program =
            TdxType1FontCompactFontProgram::Parse(data);
        // A repaired program must survive being written; the bytes are not kept.
        if (program && program->Validate())
          TdxPDFCompactFontFormatTopDictIndexWriter::Write(*program);
        // The move comes last, so a failure in the steps above leaves data whole for the Type 1
        // fallback below. A null program that raises no failure still has its bytes kept as CFF.
        FCompactFontFileData = std::move(data);
      })) {
    FType1FontFileData =
        TdxPDFType1FontFileData::Create(data, static_cast<int64_t>(data.size()), 0, 0);
  }
}

void TdxPDFTrueTypeFontDescriptor::WriteFontFile(TdxPDFWriterHelper& helper,
                                                 TdxPDFWriterDictionary& dictionary) {
  // Must be tried first: FCompactFontFileData may be just the extract of the OpenType file, and
  // the whole file is what has to be saved.
  if (WriteSfnt(helper, dictionary, FFontFileData, FOpenTypeFontFileData)) return;
  // A program read from /FontFile3 goes back there as it was read, so that
  // the saved font is drawn with it and not with a substitute.
  if (!FCompactFontFileData.empty())
    WriteSubtyped(helper, dictionary, "FontFile3", FCompactFontFileData, "Type1C");
  else if (!FType1FontFileData.IsNull())
    WriteSubtyped(helper, dictionary, "FontFile3", FType1FontFileData.Data(), "Type1C");
}

// CID Type 0

TBytes TdxPDFCIDType0FontDescriptor::ReadOpenTypeFontData(TdxPDFDictionary* dictionary) const {
  TdxPDFStream* stream = GetFontFileStream("FontFile3", dictionary);
  return SubtypeOf(stream) == "OpenType" ? DataOf(stream) : TBytes();
}

void TdxPDFCIDType0FontDescriptor::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFType0FontDescriptor::DoRead(dictionary);
  // A virtual call: the Type 1 descriptor shares this read but brings its own order of looking for
  // the program.
  ReadFontFile(dictionary);
}

void TdxPDFCIDType0FontDescriptor::ReadFontFile(TdxPDFDictionary* dictionary) {
  if (TdxPDFStream* fontFile3 = GetFontFileStream("FontFile3", dictionary)) {
    FOpenTypeFontFileData = ReadOpenTypeFontData(dictionary);
    if (!FOpenTypeFontFileData.empty()) {
      FCompactFontFileData = TdxFontFileHelper::GetCFFData(FOpenTypeFontFileData);
      return;
    }
    // An OpenType stream with no data is rejected here too, as are streams without a subtype.
    if (SubtypeOf(fontFile3) != "CIDFontType0C") TdxPDFUtils::Abort();
    FCompactFontFileData = TdxFontFileHelper::GetValidCFFData(DataOf(fontFile3));
    return;
  }
  // Reached only without a /FontFile3 stream; the Type 1 descriptor looks in the opposite order.
  FFontFileData = TdxPDFType1FontFileData::Parse(dictionary);
  if (!FFontFileData.IsNull()) return;
  // Without a program the CIDs are drawn by a substitute: only a predefined
  // or an Identity encoding says what they are.
  TdxPDFCustomFont* font = Font();
  // A null encoding fails both casts below, so a descriptor without a font or an encoding aborts
  // as well.
  TdxPDFCustomEncoding* encoding = font ? font->Encoding() : nullptr;
  if (!dynamic_cast<TdxPDFPredefinedCompositeFontEncoding*>(encoding) &&
      !dynamic_cast<TdxPDFCustomIdentityEncoding*>(encoding))
    TdxPDFUtils::Abort();
}

void TdxPDFCIDType0FontDescriptor::WriteType1FontFile(TdxPDFWriterHelper& helper,
                                                      TdxPDFWriterDictionary& dictionary) const {
  WriteType1(helper, dictionary, FFontFileData);
}

void TdxPDFCIDType0FontDescriptor::WriteFontFile(TdxPDFWriterHelper& helper,
                                                 TdxPDFWriterDictionary& dictionary) {
  if (!FOpenTypeFontFileData.empty())
    WriteSubtyped(helper, dictionary, "FontFile3", FOpenTypeFontFileData, "OpenType");
  else if (!FFontFileData.IsNull())
    WriteType1FontFile(helper, dictionary);
  else if (!FCompactFontFileData.empty())
    WriteSubtyped(helper, dictionary, "FontFile3", FCompactFontFileData, GetFontFileSubtype());
}

// Type 1

void TdxPDFType1FontDescriptor::ReadFontFile(TdxPDFDictionary* dictionary) {
  FFontFileData = TdxPDFType1FontFileData::Parse(dictionary);
  if (!FFontFileData.IsNull()) return;
  TdxPDFStream* fontFile3 = GetFontFileStream("FontFile3", dictionary);
  // No program at all is accepted here, whatever the encoding, unlike in the base class.
  if (!fontFile3) return;
  FOpenTypeFontFileData = ReadOpenTypeFontData(dictionary);
  // The subtype is not checked beyond OpenType: a stream with another one, or none, is taken as
  // bare CFF.
  FCompactFontFileData = !FOpenTypeFontFileData.empty()
                             ? TdxFontFileHelper::GetCFFData(FOpenTypeFontFileData)
                             : TdxFontFileHelper::GetValidCFFData(DataOf(fontFile3));
}

void TdxPDFType1FontDescriptor::WriteFontFile(TdxPDFWriterHelper& helper,
                                              TdxPDFWriterDictionary& dictionary) {
  if (!FFontFileData.IsNull())
    WriteType1FontFile(helper, dictionary);
  else
    TdxPDFCIDType0FontDescriptor::WriteFontFile(helper, dictionary);
}

// CID TrueType

void TdxPDFCIDType2FontDescriptor::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFType0FontDescriptor::DoRead(dictionary);
  if (TdxPDFStream* fontFile2 = GetFontFileStream("FontFile2", dictionary)) {
    // WriteFontFile saves a bare CFF program under this key and subtype, so this branch is what
    // reads such a font back.
    if (SubtypeOf(fontFile2) == "Type1C") {
      FCompactFontFileData = DataOf(fontFile2);
    } else {
      // Unlike the TrueType descriptor, this one leaves an OpenType file in FFontFileData, so it
      // returns to /FontFile2 on save.
      FFontFileData = DataOf(fontFile2);
      if (!FFontFileData.empty())
        FCompactFontFileData = TdxFontFileHelper::GetCFFData(FFontFileData);
    }
    return;
  }
  TdxPDFStream* fontFile3 = GetFontFileStream("FontFile3", dictionary);
  // A missing /FontFile3 gives an empty subtype and leaves here as well; other subtypes are
  // ignored without an abort.
  if (SubtypeOf(fontFile3) != "OpenType") return;
  FOpenTypeFontFileData = DataOf(fontFile3);
  if (!FOpenTypeFontFileData.empty())
    FCompactFontFileData = TdxFontFileHelper::GetCFFData(FOpenTypeFontFileData);
}

void TdxPDFCIDType2FontDescriptor::WriteFontFile(TdxPDFWriterHelper& helper,
                                                 TdxPDFWriterDictionary& dictionary) {
  if (WriteSfnt(helper, dictionary, FFontFileData, FOpenTypeFontFileData)) return;
  if (!FCompactFontFileData.empty())
    WriteSubtyped(helper, dictionary, "FontFile2", FCompactFontFileData, "Type1C");
}

std::string TdxPDFCIDType2FontDescriptor::SubsetFontName(const std::string& name) const {
  constexpr size_t kTagLength = 6;
  // A tag is six capitals and a plus sign, as in "ABCDEF+Arial", so a name of six characters or
  // fewer cannot hold one.
  if (name.size() <= kTagLength || name[kTagLength] != '+') return name;
  for (size_t i = 0; i < kTagLength; ++i)
    if (name[i] < 'A' || name[i] > 'Z') return name;
  // The same preference as in WriteSfnt, so the hash covers the program that is saved.
  const TBytes& program = FFontFileData.empty() ? FOpenTypeFontFileData : FFontFileData;
  // FNV-1a over the program: its glyphs make the subset.
  uint64_t hash = 14695981039346656037ull;
  // The product wraps modulo 2^64, as FNV-1a expects of unsigned arithmetic.
  for (uint8_t byte : program) hash = (hash ^ byte) * 1099511628211ull;
  std::string tag(kTagLength, 'A');
  // Base 26 digits, lowest first: a hash of 27 would give 'B' (27 % 26 = 1), 'B' (27 / 26 = 1),
  // then four times 'A', so "BBAAAA".
  for (size_t i = 0; i < kTagLength; ++i, hash /= 26) tag[i] = static_cast<char>('A' + hash % 26);
  // The rest starts at the plus sign, which is therefore kept: "ABCDEF+Arial" becomes the new tag
  // followed by "+Arial".
  return tag + name.substr(kTagLength);
}

void TdxPDFCIDType2FontDescriptor::Write(TdxPDFWriterHelper& helper,
                                         TdxPDFWriterDictionary& dictionary) {
  // FBuiltFont is set by SetFont alone, so a descriptor read from a document takes the plain path
  // and keeps its name.
  TdxPDFCustomFont* font = FBuiltFont ? Font() : nullptr;
  if (!font) return TdxPDFType0FontDescriptor::Write(helper, dictionary);
  // A built font's program grows with its subset on the thread that builds
  // appearances.
  font->ReadProgram([&] {
    TdxPDFType0FontDescriptor::Write(helper, dictionary);
    // Stays inside the callback because SubsetFontName hashes the same growing program, and
    // follows the base write so that the tagged name is the last one given.
    dictionary.AddName("FontName", SubsetFontName(FontName()), false);
  });
}
