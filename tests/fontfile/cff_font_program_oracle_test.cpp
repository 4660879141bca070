// The CFF reader and writers against fontTools' reading and FreeType's
// drawing, over the installed OpenType fonts and the corpus's programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fontfile/cff_writer.h"
#include "fontfile/sfnt/font_file.h"
#include "tests/fontfile/cff_test_support.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;

namespace {
// Label goes only to the test trace, so a failure names its font or corpus program, while Data is
// a bare CFF program without the OpenType wrapper.
struct TProgramCase {
  std::string Label;
  TBytes Data;
};

// The stream is a temporary that dies at the end of its statement, so the file is flushed and
// closed before the path is returned and another process opens it. The index keeps names apart
// within one folder.
std::string WriteTemporary(const fs::path& folder, size_t index, const TBytes& data) {
  fs::path path = folder / ("program" + std::to_string(index) + ".cff");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<long>(data.size()));
  return path.string();
}

// Reals are written with 7 significant digits.
bool IsSameNumber(const std::string& a, const std::string& b) {
  char* endA = nullptr;
  char* endB = nullptr;
  double x = std::strtod(a.c_str(), &endA), y = std::strtod(b.c_str(), &endB);
  // Both texts must be numbers to their last character. The emptiness tests are needed because
  // strtod on an empty text also stops at the terminator, which would make it pass as 0.
  if (*endA || *endB || a.empty() || b.empty()) return false;
  // The tolerance is relative to the larger value: 1000 and 1000.005 match, 1000 and 1000.02 do
  // not. Two zeros match because the comparison includes equality, but zero never matches another
  // number.
  return std::fabs(x - y) <= 1e-5 * std::max(std::fabs(x), std::fabs(y));
}

// Compares two models line by line. Where fontTools reads differently by
// design (code 0 of a custom encoding, which it never maps; glyphs before the
// first FDSelect range, which it leaves without Font DICT) its token is skipped.
void ExpectSameModel(const std::vector<std::string>& actual,
                     const std::vector<std::string>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    std::istringstream a(actual[i]), e(expected[i]);
    std::string ta, te;
    bool same = true;
    for (int token = 0; same; ++token) {
      bool more = static_cast<bool>(a >> ta);
      // Both streams are read on each pass, so a line with more tokens than the other fails even
      // when the shared tokens agree.
      if (more != static_cast<bool>(e >> te)) same = false;
      if (!more) break;
      // Token 0 is the line's key, so token 1 of an encoding line is the entry for code 0. Later
      // codes get no such exception.
      bool skip = te == "None" || (token == 1 && actual[i].rfind("encoding:", 0) == 0 && te == "-");
      if (ta != te && !skip && !IsSameNumber(ta, te)) same = false;
    }
    EXPECT_TRUE(same) << "ours:     " << actual[i] << "\nfontTools: " << expected[i];
  }
}

// Glyphs 0, 1, then every step-th glyph up to 50 in all.
TdxPDFIntegerStringDictionary SubsetMapping(int glyphCount) {
  TdxPDFIntegerStringDictionary mapping;
  // With 1000 glyphs the step is 1000 / 48 = 20, which selects 0, 1, 2, 22, 42 and so on to 942,
  // 50 in all. Below 96 glyphs the step is 1, and a program of up to 50 glyphs is kept whole.
  int step = std::max(glyphCount / 48, 1);
  for (int glyph = 0; glyph < glyphCount && mapping.size() < 50; glyph += (glyph < 2 ? 1 : step))
    mapping[glyph] = "";
  return mapping;
}

void CheckPrograms(const std::vector<TProgramCase>& cases) {
  // The process id keeps shards that run side by side from overwriting each other's numbered
  // files.
  fs::path folder = fs::temp_directory_path() / ("qv_cff_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (size_t i = 0; i < cases.size(); ++i)
    files.push_back(WriteTemporary(folder, i, cases[i].Data));
  auto expected = TestFontFiles::DumpModelsWithFontTools(files);
  // Results are matched to cases by position, so a missing block would pair a program with the
  // wrong reading. A script run that breaks off stops here.
  ASSERT_EQ(expected.size(), cases.size());
  int compared = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Label);
    // A program that fontTools cannot read gives no reference, so it is left out of the count as
    // well as of the comparison.
    if (!expected[i].empty() && expected[i][0].rfind("error:", 0) == 0) continue;
    RefPtr<TdxType1FontCompactFontProgram> program;
    ASSERT_NO_THROW(program = TdxType1FontCompactFontProgram::Parse(cases[i].Data));
    auto model = TestFontFiles::DumpModel(*program);
    ExpectSameModel(model, expected[i]);
    ++compared;

    auto outlines = TestFontFiles::GlyphOutlines(cases[i].Data);
    for (auto write : {&TdxCompactFontFormatTopDictIndexWriter::Write,
                       &TdxPDFCompactFontFormatTopDictIndexWriter::Write}) {
      TBytes written = write(*program);
      auto reread = TdxType1FontCompactFontProgram::Parse(written);
      // The reread model is held against our own first reading, not against fontTools, so a
      // difference here points to the writer rather than the reader.
      ExpectSameModel(TestFontFiles::DumpModel(*reread), model);
      if (!outlines.empty()) {
        EXPECT_EQ(TestFontFiles::GlyphOutlines(written), outlines);
      }
    }

    auto mapping = SubsetMapping(program->GlyphCount());
    // The subset is made from the original bytes, not from the parsed program, so it does not
    // depend on the writers tested above.
    TBytes subset = TdxCompactFontFormatSubset::Create(cases[i].Data, mapping);
    auto subsetProgram = TdxType1FontCompactFontProgram::Parse(subset);
    // Glyphs outside the mapping keep their indexes, so the count must not shrink and content that
    // refers to glyphs by number stays valid.
    EXPECT_EQ(subsetProgram->GlyphCount(), program->GlyphCount());
    auto subsetOutlines = TestFontFiles::GlyphOutlines(subset);
    if (outlines.empty()) continue;
    ASSERT_EQ(subsetOutlines.size(), outlines.size());
    // FreeType indexes the glyphs of a CID-keyed program by CID.
    bool isCID = dynamic_cast<TdxType1FontCompactCIDFontProgram*>(program.get()) != nullptr;
    const auto& cids = program->Charset()->SIDToGIDMapping();
    for (size_t index = 0; index < outlines.size(); ++index) {
      int glyph = static_cast<int>(index);
      // Index 0 is .notdef in both numberings and has no entry in the charset, so it needs no
      // lookup.
      if (isCID && index > 0) {
        // The map is keyed by int16_t, so a CID above 32767 is looked up as a negative number:
        // 40000 becomes -25536. A CID with no glyph is passed over.
        auto it = cids.find(static_cast<int16_t>(index));
        if (it == cids.end()) continue;
        glyph = it->second;
      }
      if (mapping.count(glyph)) {
        EXPECT_EQ(subsetOutlines[index], outlines[index]) << "glyph " << glyph;
      } else {
        // Only the outline is checked for a dropped glyph: its text must hold no comma, while its
        // advance may differ.
        EXPECT_EQ(subsetOutlines[index].find(','), std::string::npos) << "glyph " << glyph;
      }
    }
  }
  // Without this the test would pass when fontTools rejected every program.
  EXPECT_GT(compared, 0);
  fs::remove_all(folder);
}
}  // namespace

TEST(CFFOracle, InstalledOpenTypeFontsReadWriteAndSubset) {
  std::vector<TProgramCase> cases;
  for (const std::string& file : TestFontFiles::InstalledCFFFonts()) {
    TBytes data = TdxFontFile::GetCFFData(TestFontFiles::ReadBinaryFile(file));
    if (!data.empty()) cases.push_back({file, std::move(data)});
  }
  if (cases.empty()) GTEST_SKIP() << "no OpenType fonts with CFF outlines installed";
  CheckPrograms(cases);
}

// The corpus in shards, so that they run side by side.
class CFFCorpus : public testing::TestWithParam<int> {};

TEST_P(CFFCorpus, ProgramsReadWriteAndSubset) {
  QV_REQUIRE_CORPUS();
  std::vector<TProgramCase> cases;
  // The shard count 4 must agree with the range the suite is instantiated with, or some corpus
  // files would be read twice or not at all.
  for (TBytes& data : TestFontFiles::CorpusCFFPrograms(GetParam(), 4))
    cases.push_back({"corpus program " + std::to_string(cases.size()), std::move(data)});
  if (cases.empty()) GTEST_SKIP() << "no CFF programs in this shard";
  CheckPrograms(cases);
}

// The range excludes its end, so the shards are 0, 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Shards, CFFCorpus, testing::Range(0, 4));

TEST(CFFOracle, OpenTypeSubsetsKeepTheirGlyphs) {
  auto files = TestFontFiles::InstalledCFFFonts();
  if (files.empty()) GTEST_SKIP() << "no OpenType fonts with CFF outlines installed";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TBytes data = TestFontFiles::ReadBinaryFile(file);
    auto outlines = TestFontFiles::GlyphOutlines(data);
    // Unlike in CheckPrograms, a font that FreeType refuses fails the test instead of skipping the
    // outline checks.
    ASSERT_FALSE(outlines.empty());
    TdxFontFile font(data, true);
    auto mapping = SubsetMapping(static_cast<int>(outlines.size()));
    TdxFontFileSubset subset = font.CreateSubset(mapping);
    EXPECT_EQ(subset.DataType, TdxFontFileSubsetType::stCFF);
    auto subsetOutlines = TestFontFiles::GlyphOutlines(subset.Data);
    ASSERT_EQ(subsetOutlines.size(), outlines.size());
    for (size_t glyph = 0; glyph < outlines.size(); ++glyph) {
      // The outline's index serves directly as the glyph index here, without the charset lookup
      // that CheckPrograms makes for CID-keyed programs.
      if (mapping.count(static_cast<int32_t>(glyph))) {
        EXPECT_EQ(subsetOutlines[glyph], outlines[glyph]) << "glyph " << glyph;
      } else {
        EXPECT_EQ(subsetOutlines[glyph].find(','), std::string::npos) << "glyph " << glyph;
      }
    }
  }
}
