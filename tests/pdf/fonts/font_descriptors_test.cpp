// The descriptors find, check and write back the program of their font kind;
// a program survives a save and a reopen.
#include <gtest/gtest.h>

#include "fontfile/sfnt/font_file.h"
#include "pdf/document/document.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_file_helper.h"
#include "platform/stream.h"
#include "tests/pdf/fonts/font_test_support.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// The programs come from installed system fonts. The tests check for empty data first, so that a
// missing package is reported as such.
const std::string kFonts = "/usr/share/fonts/";
TBytes OpenTypeProgram() {
  return ReadFileBytes(kFonts + "opentype/urw-base35/StandardSymbolsPS.otf");
}
// The CFF program taken out of the OpenType file, without the sfnt wrapping around it.
TBytes BareCFFProgram() {
  return TdxFontFileHelper::GetCFFData(OpenTypeProgram());
}
TBytes PfbProgram() {
  return ReadFileBytes(kFonts + "X11/Type1/StandardSymbolsPS.pfb");
}

// Built from the iterator range, so zero bytes inside a binary program do not cut it short.
std::string Text(const TBytes& data) {
  return std::string(data.begin(), data.end());
}

// Length is taken from the data itself, and the caller's entries stand before it in the
// dictionary. The line feeds around the data are not counted.
std::string StreamObject(const std::string& entries, const TBytes& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         Text(data) + "\nendstream";
}

// The table names its programs by these values, so that the font files are read when a case runs
// and not while the static table is built.
enum TProgram { pNone, pBareCFF, pOpenType, pPfb, pJunk };

// pNone falls to the default and gives empty bytes, the same result as a missing font file; the
// test tells the two apart by the enum value.
TBytes ProgramOf(TProgram program) {
  switch (program) {
    case pBareCFF:
      return BareCFFProgram();
    case pOpenType:
      return OpenTypeProgram();
    case pPfb:
      return PfbProgram();
    case pJunk:
      return ToBytes("not a font program at all");
    default:
      return {};
  }
}

// One case runs from the program's key and stream entries to the key and subtype it is written
// back under. When Created is false no font may be made at all, and the two written fields are not
// looked at.
struct TDescriptorCase {
  const char* Label;
  const char* Font;           // the font dictionary, descriptor at 10 0 R
  const char* FileKey;        // where the program stands
  const char* StreamEntries;  // more entries of the program stream
  TProgram Program;
  bool Created;
  const char* WrittenKey;      // the key the program is written back under; "" for none
  const char* WrittenSubtype;  // its /Subtype; "" for none
};

// The key written can differ from the key read: an OpenType file found under FontFile2 goes back
// under FontFile3 with subtype OpenType. An unreadable Type1C program is still kept, while a
// FontFile3 subtype that does not suit the font kind refuses the whole font, as CIDFontType0C does
// for TrueType and Type1C for CIDFontType0.
const TDescriptorCase kCases[] = {
    {"Type1 with bare FontFile3 and no Subtype", "/Subtype /Type1 /BaseFont /S", "FontFile3", "",
     pBareCFF, true, "FontFile3", "Type1C"},
    // The zeros' length is searched: the program is read and kept (it was
    // dropped with its font, which the peers draw).
    {"Type1 with FontFile lacking Length3", "/Subtype /Type1 /BaseFont /S", "FontFile",
     "/Length1 10 /Length2 10", pPfb, true, "FontFile", ""},
    {"TrueType with a PFB image in FontFile2", "/Subtype /TrueType /BaseFont /S", "FontFile2", "",
     pPfb, true, "FontFile2", ""},
    {"TrueType with an OpenType file in FontFile2", "/Subtype /TrueType /BaseFont /S", "FontFile2",
     "", pOpenType, true, "FontFile3", "OpenType"},
    {"TrueType with a CFF program in FontFile3", "/Subtype /TrueType /BaseFont /S", "FontFile3",
     "/Subtype /Type1C", pBareCFF, true, "FontFile3", "Type1C"},
    {"TrueType with an unreadable Type1C program", "/Subtype /TrueType /BaseFont /S", "FontFile3",
     "/Subtype /Type1C", pJunk, true, "FontFile3", "Type1C"},
    {"TrueType with FontFile3 of another subtype", "/Subtype /TrueType /BaseFont /S", "FontFile3",
     "/Subtype /CIDFontType0C", pBareCFF, false, "", ""},
    {"CIDFontType0 with FontFile3 Type1C",
     "/Subtype /Type0 /BaseFont /S /Encoding /Identity-H "
     "/DescendantFonts [<< /Subtype /CIDFontType0 /BaseFont /S /FontDescriptor 10 0 R >>]",
     "FontFile3", "/Subtype /Type1C", pBareCFF, false, "", ""},
    {"CIDFontType0 with FontFile3 CIDFontType0C",
     "/Subtype /Type0 /BaseFont /S /Encoding "
     "/Identity-H /DescendantFonts [<< /Subtype /CIDFontType0 /BaseFont /S /FontDescriptor 10 0 R "
     ">>]",
     "FontFile3", "/Subtype /CIDFontType0C", pBareCFF, true, "FontFile3", "CIDFontType0C"},
    {"CIDFontType0 without a program",
     "/Subtype /Type0 /BaseFont /S /Encoding /Identity-H "
     "/DescendantFonts [<< /Subtype /CIDFontType0 /BaseFont /S /FontDescriptor 10 0 R >>]",
     "FontFileNone", "", pNone, true, "", ""},
    {"CIDFontType2 with FontFile2 Type1C",
     "/Subtype /Type0 /BaseFont /S /Encoding /Identity-H "
     "/DescendantFonts [<< /Subtype /CIDFontType2 /BaseFont /S /FontDescriptor 10 0 R >>]",
     "FontFile2", "/Subtype /Type1C", pBareCFF, true, "FontFile2", "Type1C"},
};

// TFontTest supplies the helpers for adding objects and making fonts, and the second base hands
// each case in through GetParam.
class DescriptorTest : public TFontTest, public testing::WithParamInterface<TDescriptorCase> {};

TEST_P(DescriptorTest, ReadsChecksAndWritesBack) {
  const TDescriptorCase& c = GetParam();
  TBytes program = ProgramOf(c.Program);
  // Empty data is right for the case without a program; for the others it means that the font
  // package is not installed.
  if (c.Program != pNone) {
    ASSERT_FALSE(program.empty()) << "fonts-urw-base35 is missing";
  }
  // Without a program the descriptor gets no file key at all, rather than a reference to an absent
  // object 11.
  std::string fileKey = c.Program == pNone ? "" : std::string("/") + c.FileKey + " 11 0 R";
  Add(10, "<< /Type /FontDescriptor /FontName /S /Flags 4 /FontBBox [0 -200 1000 900] " + fileKey +
              " >>");
  if (c.Program != pNone) Add(11, StreamObject(c.StreamEntries, program));
  // A simple font names its descriptor itself. A Type0 font has it in the descendant, where the
  // case's text already puts it, so only the closing brackets are added.
  RefPtr<TdxPDFCustomFont> font =
      Font(std::string("<< /Type /Font ") + c.Font +
           (std::string(c.Font).find("Type0") == std::string::npos ? " /FontDescriptor 10 0 R >>"
                                                                   : " >>"));
  // Created is compared in both directions: a font made where none is expected fails just like a
  // missing one. The early return below then ends the refused cases.
  ASSERT_EQ(font != nullptr, c.Created);
  if (!font) return;
  RefPtr<TdxPDFWriterDictionary> descriptor = Write(font->FontDescriptor());
  ASSERT_NE(descriptor, nullptr);
  // All three keys are checked, so the program must stand under the expected one and under no
  // other. An empty WrittenKey equals none of them and so demands that no program is written.
  for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
    TdxPDFWriterDictionary* stream = ReferencedDictionary(descriptor.get(), key);
    EXPECT_EQ(stream != nullptr, std::string(key) == c.WrittenKey) << key;
    if (!stream) continue;
    EXPECT_EQ(stream->GetString("Subtype"), c.WrittenSubtype);
    // Length1 must equal the length of the stream's data for a plain FontFile2. The case written
    // as FontFile2 with subtype Type1C is left out of this check.
    if (std::string(key) == "FontFile2" && std::string(c.WrittenSubtype).empty()) {
      EXPECT_EQ(stream->GetInteger("Length1"), static_cast<int64_t>(StreamText(stream).size()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, DescriptorTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TDescriptorCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so everything else is dropped: "TrueType with a PFB image in
                           // FontFile2" becomes TrueTypewithaPFBimageinFontFile2. Labels must
                           // still differ after that, as names have to be unique.
                           std::string name;
                           for (const char* p = info.param.Label; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The same key, FontFile2, is given two kinds of program, and the descriptor must sort each by its
// content and not by the key.
TEST_F(TFontTest, DescriptorFieldsByKind) {
  TBytes cff = BareCFFProgram();
  ASSERT_FALSE(cff.empty());
  Add(10, "<< /Type /FontDescriptor /FontName /S /FontFile2 11 0 R >>");
  Add(11, StreamObject("", OpenTypeProgram()));
  RefPtr<TdxPDFCustomFont> font =
      Font("<< /Type /Font /Subtype /TrueType /BaseFont /S /FontDescriptor 10 0 R >>");
  ASSERT_NE(font, nullptr);
  auto* descriptor = dynamic_cast<TdxPDFTrueTypeFontDescriptor*>(font->FontDescriptor());
  ASSERT_NE(descriptor, nullptr);
  // The OpenType file is kept whole and its CFF part is offered separately, while the plain
  // TrueType field stays empty.
  EXPECT_TRUE(descriptor->FontFileData().empty());
  EXPECT_EQ(descriptor->OpenTypeFontFileData(), OpenTypeProgram());
  EXPECT_EQ(descriptor->CompactFontFileData(), cff);

  // Fresh object numbers keep this second descriptor and program apart from objects 10 and 11 of
  // the first font.
  Add(20, "<< /Type /FontDescriptor /FontName /S /FontFile2 21 0 R >>");
  Add(21, StreamObject("", PfbProgram()));
  font = Font("<< /Type /Font /Subtype /TrueType /BaseFont /S /FontDescriptor 20 0 R >>");
  ASSERT_NE(font, nullptr);
  descriptor = dynamic_cast<TdxPDFTrueTypeFontDescriptor*>(font->FontDescriptor());
  // A PFB image stays unchanged in the plain field and is also parsed as a Type 1 program; a
  // cipher text length above zero shows that its encrypted part was found.
  EXPECT_EQ(descriptor->FontFileData(), PfbProgram());
  EXPECT_FALSE(descriptor->Type1FontFileData().IsNull());
  EXPECT_GT(descriptor->Type1FontFileData().FCipherTextLength, 0);
}

// The page's font, found among the document's objects.
RefPtr<TdxPDFCustomFont> FindFont(TdxPDFDocument& document) {
  // The first dictionary with /Type /Font wins, and null comes back when there is none. That is
  // enough here, as the built document holds a single font.
  TdxPDFDocumentRepository* repository = document.Repository();
  for (int32_t number : repository->ObjectNumbers()) {
    TdxPDFReaderDictionary* dictionary = nullptr;
    if (!repository->TryGetDictionary(number, dictionary) || !dictionary) continue;
    if (dictionary->GetString("Type") != "Font") continue;
    return TdxPDFRepositoryObjects::CreateFont(repository, dictionary);
  }
  return nullptr;
}

// A TrueType font whose program is a CFF program under /FontFile3 keeps it
// through a save: reopened, it is still embedded and not drawn with a substitute.
TEST(DescriptorSaveTest, TrueTypeProgramFromFontFile3SurvivesSaveAndReopen) {
  TBytes cff = BareCFFProgram();
  // compactOf gives empty bytes when it finds no font or no TrueType descriptor. If cff were empty
  // too, the comparisons below would pass without proving anything.
  ASSERT_FALSE(cff.empty());
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                    "/Resources << /Font << /F1 5 0 R >> >> >>");
  builder.AddStream(4, "", "BT /F1 24 Tf 20 100 Td (abc) Tj ET");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /TrueType /BaseFont /StandardSymbolsPS "
                    "/FirstChar 97 /LastChar 99 /Widths [600 600 600] /FontDescriptor 6 0 R >>");
  builder.AddObject(6,
                    "<< /Type /FontDescriptor /FontName /StandardSymbolsPS /Flags 4 "
                    "/FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                    "/CapHeight 700 /StemV 80 /FontFile3 7 0 R >>");
  // The stream holds the bare CFF program, and its Type1C subtype is what the TrueType descriptor
  // has to accept under FontFile3.
  builder.AddStream(7, "/Subtype /Type1C", Text(cff));
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});

  // Each call finds the font again from the document's own objects, so the same steps serve the
  // original and the reopened document.
  auto compactOf = [](TdxPDFDocument& document) {
    RefPtr<TdxPDFCustomFont> font = FindFont(document);
    auto* descriptor =
        font ? dynamic_cast<TdxPDFTrueTypeFontDescriptor*>(font->FontDescriptor()) : nullptr;
    return descriptor ? descriptor->CompactFontFileData() : TBytes();
  };
  TdxPDFDocument original;
  TMemoryStream input(builder.Bytes());
  original.LoadFromStream(input);
  // Asserted before the save: if the program were lost on the first load, the check after
  // reopening would blame the save.
  ASSERT_EQ(compactOf(original), cff);
  TMemoryStream saved;
  original.SaveToStream(saved);
  TdxPDFDocument reopened;
  // The same stream was just written to, so it is set back to its first byte before the second
  // document reads it.
  saved.SetPosition(0);
  reopened.LoadFromStream(saved);
  EXPECT_EQ(compactOf(reopened), cff);
}

}  // namespace
