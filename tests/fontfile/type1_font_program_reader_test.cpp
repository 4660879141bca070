// Type 1 programs read through the PostScript interpreter: the installed URW
// fonts, rewritten clear text drawn by FreeType, and hostile programs.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fontfile/type1_eexec_cipher.h"
#include "fontfile/type1_font_program.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/fontfile/cff_test_support.h"
#include "tests/support/multiple_master_program.h"

namespace {
struct TSplit {
  int64_t Plain = 0;
  int64_t Cipher = 0;
};

// Clear text up to the line after "eexec"; the encrypted part up to the zeros before cleartomark.
TSplit Split(const TBytes& data) {
  std::string text = BytesToString(data);
  TSplit result;
  size_t eexec = text.find("eexec");
  if (eexec == std::string::npos) return result;
  size_t plain = eexec + 5;
  while (plain < text.size() && (text[plain] == '\r' || text[plain] == '\n')) ++plain;
  size_t end = text.rfind("cleartomark");
  if (end == std::string::npos || end < plain) end = text.size();
  while (end > plain && (text[end - 1] == '0' || text[end - 1] == '\r' || text[end - 1] == '\n'))
    --end;
  result.Plain = static_cast<int64_t>(plain);
  result.Cipher = static_cast<int64_t>(end - plain);
  return result;
}

std::string PostScriptName(const TBytes& font) {
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  std::string result;
  if (FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face) == 0) {
    const char* name = FT_Get_Postscript_Name(face);
    result = name ? name : "";
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return result;
}

TBytes Program(const std::string& clearText, const std::string& privatePart) {
  TBytes encrypted = TdxPDFType1FontEexecBinaryCipher(ToBytes(privatePart)).Encrypt();
  TBytes result = ToBytes(clearText);
  result.insert(result.end(), encrypted.begin(), encrypted.end());
  return result;
}
}  // namespace

TEST(Type1FontProgramReader, ReadsAndRewritesTheInstalledType1Fonts) {
  auto files = TestFontFiles::InstalledType1Fonts();
  if (files.empty()) GTEST_SKIP() << "no Type 1 fonts installed";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TBytes data = TestFontFiles::ReadBinaryFile(file);
    TSplit split = Split(data);
    RefPtr<TdxPDFType1FontClassicFontProgram> program;
    ASSERT_NO_THROW(program = TdxPDFType1FontClassicFontProgram::Parse("Other", data, split.Plain,
                                                                       split.Cipher));
    ASSERT_TRUE(program);
    EXPECT_EQ(program->FFontName, PostScriptName(data));
    EXPECT_EQ(program->FontType(), 1);
    EXPECT_GT(program->FCharStringNames.size(), 100u);
    ASSERT_NE(program->FontInfo(), nullptr);
    program->Validate(TdxRectF(), "QVTEST+Font");
    std::string clearText = program->ToPostScript();
    TBytes rewritten = ToBytes(clearText);
    rewritten.insert(rewritten.end(), data.begin() + split.Plain, data.end());
    auto original = TestFontFiles::GlyphOutlines(data);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(TestFontFiles::GlyphOutlines(rewritten), original);
    EXPECT_EQ(PostScriptName(rewritten), "QVTEST+Font");
  }
}

// A program without /FontMatrix is drawn in thousandths of an em, as other
// readers draw it: the rewritten clear text says so (not the identity, which
// made every glyph a thousand times too large), and draws as the program
// with its matrix.
TEST(Type1FontProgramReader, AProgramWithoutFontMatrixKeepsThousandthsOfAnEm) {
  auto files = TestFontFiles::InstalledType1Fonts();
  if (files.empty()) GTEST_SKIP() << "no Type 1 fonts installed";
  const TBytes whole = TestFontFiles::ReadBinaryFile(files.front());
  std::string text = BytesToString(whole);
  const size_t start = text.find("/FontMatrix");
  ASSERT_NE(start, std::string::npos);
  text.erase(start, text.find('\n', start) + 1 - start);
  TBytes data = ToBytes(text);
  TSplit split = Split(data);
  auto program = TdxPDFType1FontClassicFontProgram::Parse("Other", data, split.Plain, split.Cipher);
  ASSERT_TRUE(program);
  EXPECT_EQ(program->FFontMatrix, (TdxFontProgramMatrix{0.001f, 0, 0, 0.001f, 0, 0}));
  program->Validate(TdxRectF(), "QVTEST+Font");
  TBytes rewritten = ToBytes(program->ToPostScript());
  rewritten.insert(rewritten.end(), data.begin() + split.Plain, data.end());
  auto original = TestFontFiles::GlyphOutlines(whole);
  ASSERT_FALSE(original.empty());
  EXPECT_EQ(TestFontFiles::GlyphOutlines(rewritten), original);
}

TEST(Type1FontProgramReader, FindsTheProgramByNameOrTheLastOne) {
  std::string clear =
      "10 dict begin /FontName /Inner def /FontType 1 def /FontMatrix [0.001 0 0 0.001 0 0] "
      "readonly def\n"
      "/Encoding StandardEncoding def currentdict end currentfile eexec\n";
  std::string body =
      "dup /CharStrings 2 dict dup begin /.notdef (x) def /A (y) def end put\n"
      "dup /FontName get exch definefont pop mark currentfile closefile\n";
  TBytes data = Program(clear, body);
  int64_t plain = static_cast<int64_t>(clear.size());
  int64_t cipher = static_cast<int64_t>(data.size()) - plain;
  for (const char* name : {"Inner", "Different"}) {
    auto program = TdxPDFType1FontClassicFontProgram::Parse(name, data, plain, cipher);
    ASSERT_TRUE(program) << name;
    EXPECT_EQ(program->FFontName, "Inner");
    EXPECT_EQ(program->FCharStringNames, (std::vector<std::string>{".notdef", "A"}));
  }
  // Fewer than four encrypted bytes, or a clear text that leaves no dictionary: no program.
  EXPECT_FALSE(TdxPDFType1FontClassicFontProgram::Parse("Inner", data, plain, 3));
  TBytes noDictionary = Program("1 2 add\n", body);
  EXPECT_FALSE(TdxPDFType1FontClassicFontProgram::Parse(
      "Inner", noDictionary, 8, static_cast<int64_t>(noDictionary.size()) - 8));
}

TEST(Type1FontProgramReader, EndsHostileProgramsWithinTheBudget) {
  struct TCase {
    std::string Clear;
    std::string Private;
  } cases[] = {
      {"0 1 100000000 { pop } for\n", ""},
      {"10 dict begin currentdict end currentfile eexec\n", "0 1 100000000 { pop } for"},

  };
  for (const auto& c : cases) {
    TBytes data = Program(c.Clear, c.Private + "\n");
    int64_t plain = static_cast<int64_t>(c.Clear.size());
    EXPECT_THROW(TdxPDFType1FontClassicFontProgram::Parse(
                     "F", data, plain, static_cast<int64_t>(data.size()) - plain),
                 EdxPDFAbortException)
        << c.Clear << c.Private;
  }
}

// A multiple master program's outlines blend its masters through othersubrs;
// FreeType draws them only while the clear text still names the masters and
// the weight vector, so the rewritten program must keep them.
TEST(Type1FontProgramReader, RewritingKeepsTheMastersOfAMultipleMasterProgram) {
  TMultipleMasterProgram made = MakeMultipleMasterProgram("MinionMM");
  TBytes data = ToBytes(made.Whole());
  auto plain = static_cast<int64_t>(made.ClearText.size());
  auto program = TdxPDFType1FontClassicFontProgram::Parse(
      "MinionMM", data, plain, static_cast<int64_t>(made.CipherText.size()));
  ASSERT_TRUE(program);
  program->Validate(TdxRectF(), "QVTEST+MM");
  TBytes rewritten = ToBytes(program->ToPostScript());
  rewritten.insert(rewritten.end(), data.begin() + plain, data.end());
  auto original = TestFontFiles::GlyphOutlines(data);
  ASSERT_EQ(original.size(), 7u);
  // The box of H, 400 units wide at the halfway weight.
  EXPECT_NE(original[2].find(" 450,0:"), std::string::npos) << original[2];
  EXPECT_EQ(TestFontFiles::GlyphOutlines(rewritten), original);
  EXPECT_EQ(PostScriptName(rewritten), "QVTEST+MM");
}
