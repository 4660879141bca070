/*
 * Checks the text that the tool extracts through ToUnicode maps against expected strings and,
 * where they are installed, against pdftotext and mutool. Each row of the case table gives a code
 * length, the shown codes in hex and the map's entries; WriteCMapPage turns them into a one-page
 * PDF and the test runs the programs on that file. The outputs are trimmed before comparison, and
 * the peers must read the same text unless the row states another for them.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/tools/tool_test_support.h"

namespace {

// A page showing one string in a font whose ToUnicode map holds the entries:
// codes of one byte in a simple font, of two in an Identity-H font, of three
// or four through an embedded encoding CMap of that code length.
std::string WriteCMapPage(const std::string& name, int codeLength, const std::string& shown,
                          const std::string& entries) {
  TPdfFileBuilder builder("1.7");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 600 200] >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 "
                    "R >> >> >>");
  builder.AddStream(4, "", "BT /F1 12 Tf 20 100 Td <" + shown + "> Tj ET");
  // Two hex digits per byte: for a code length of 3, low is 000000 and high is FFFFFF, so the code
  // space takes in every code of that length.
  std::string low(2 * static_cast<size_t>(codeLength), '0');
  std::string high(2 * static_cast<size_t>(codeLength), 'F');
  if (codeLength == 1) {
    builder.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>");
  } else {
    // Identity-H reads codes of two bytes, so longer ones need the CMap written as object 8 below.
    std::string encoding = codeLength == 2 ? "/Identity-H" : "8 0 R";
    builder.AddObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding " +
                             encoding + " /DescendantFonts [7 0 R] /ToUnicode 6 0 R >>");
    builder.AddObject(7,
                      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo "
                      "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 "
                      "/CIDToGIDMap /Identity /FontDescriptor 9 0 R >>");
    builder.AddObject(9,
                      "<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [0 0 "
                      "1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV "
                      "80 >>");
    // The CID range covers the last two bytes of the code and starts at CID 1. For three bytes
    // low.substr(4) is 00, which makes the range 000000 to 00FFFF, and code 000041 becomes CID 66.
    // For four bytes it ends at 0000FFFF.
    if (codeLength > 2)
      builder.AddStream(8, "/Type /CMap /CMapName /Test",
                        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                        "/CMapName /Test def 1 begincodespacerange <" +
                            low + "> <" + high + "> endcodespacerange 1 begincidrange <" + low +
                            "> <" + low.substr(4) + "FFFF> 1 endcidrange endcmap end end");
  }
  builder.AddStream(6, "",
                    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /TU "
                    "def 1 begincodespacerange <" +
                        low + "> <" + high + "> endcodespacerange\n" + entries +
                        "\nendcmap CMapName currentdict /CMap defineresource pop end end");
  return WriteFixture(builder, name + ".pdf");
}

// Blanks inside the text stay. The form feed is in the set because pdftotext ends each page with
// one; text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
  const char* blank = " \n\f";
  size_t first = text.find_first_not_of(blank);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// Shown holds the codes in hex, one after another; Entries is placed in the map right after its
// code space.
struct TCMapTextCase {
  const char* Name;
  int CodeLength;
  const char* Shown;
  const char* Entries;
  const char* Text;
  // What pdftotext and mutool read where our rules differ from theirs.
  const char* PeersText = nullptr;
};

// Results count up from the start of a range: with <00FE> mapped to 0041, code 00FF gives 0042
// (B), 0100 gives C and 0101 gives D. Longer destinations count in the last unit, so <D835DC00>
// gives U+1D400, then U+1D401. A mapping to a space gives way to a later one: 0003 is first a
// space, then 0061 + 3, which is d.
const TCMapTextCase kCMapTextCases[] = {
    {"OneByteRange", 1, "414243", "1 beginbfrange <41> <43> <0061> endbfrange", "abc"},
    {"RangeCrossingABranch", 2, "00FF01000101", "1 beginbfrange <00FE> <0102> <0041> endbfrange",
     "BCD"},
    {"ThreeByteRange", 3, "000041000042", "1 beginbfrange <000041> <000043> <0061> endbfrange",
     "ab"},
    {"ArrayRange", 2, "000100020003",
     "1 beginbfrange <0001> <0003> [<0041> <00660069> <0043>] endbfrange", "AfiC"},
    {"LigatureRange", 2, "00010002", "1 beginbfrange <0001> <0002> <00660069> endbfrange", "fifj"},
    {"SurrogateRange", 2, "00100011", "1 beginbfrange <0010> <0011> <D835DC00> endbfrange",
     "\xF0\x9D\x90\x80\xF0\x9D\x90\x81"},
    {"SpaceTakesTheLaterRange", 2, "000300040041",
     "1 beginbfchar <0003> <0020> endbfchar 1 beginbfrange <0000> <00FF> <0061> endbfrange",
     "de\xC2\xA2"},
    {"SpaceInsideARangeTakesTheLaterChar", 2, "00200021",
     "1 beginbfrange <0000> <00FF> <0000> endbfrange 1 beginbfchar <0020> <0058> endbfchar", "X!"},
    {"UsecmapIsPassedOver", 2, "0041", "/Identity-H usecmap 1 beginbfchar <0041> <0058> endbfchar",
     "X"},
    // The first mapping of a code wins here; the peers take the last.
    {"LaterRangeInsideLoses", 2, "0010",
     "2 beginbfrange <0000> <00FF> <0041> <0010> <0010> <0058> endbfrange", "Q", "X"},
    {"LaterCharLoses", 2, "0010", "2 beginbfchar <0010> <0041> <0010> <0042> endbfchar", "A", "B"},
    // A shorter code matches first; the peers cut codes by the code space.
    {"ShorterCodeMatchesFirst", 2, "0105",
     "1 beginbfchar <01> <0020> endbfchar 1 beginbfrange <0100> <01FF> <0041> endbfrange", "A",
     "F"},
};

// Small fixtures of CMap ranges: our text against pdftotext's and mutool's.
TEST(QvpdfTool, TextThroughCMapRangesAgreesWithThePeers) {
  bool pdftotext = TestProcess::Run("command -v pdftotext").Status == 0;
  bool mutool = TestProcess::Run("command -v mutool").Status == 0;
  for (const TCMapTextCase& c : kCMapTextCases) {
    SCOPED_TRACE(c.Name);
    // Already quoted for the shell, so the commands below insert it as it is.
    std::string file = TestProcess::Quote(WriteCMapPage(c.Name, c.CodeLength, c.Shown, c.Entries));
    TestProcess::TResult ours = RunTool("text " + file);
    EXPECT_EQ(ours.Status, 0) << ours.Err;
    EXPECT_EQ(Trimmed(ours.Out), c.Text);
    std::string peers = c.PeersText ? c.PeersText : c.Text;
    if (pdftotext) {
      EXPECT_EQ(Trimmed(TestProcess::Run("pdftotext -q " + file + " -").Out), peers);
    }
    if (mutool) {
      std::string read =
          TestProcess::Run("mutool draw -q -F txt -o - " + file + " 2>/dev/null").Out;
      EXPECT_EQ(Trimmed(read), peers);
    }
  }
}

}  // namespace
