// Page content too large to hold is parsed through a window refilled between
// commands. Here the window is made a few dozen bytes, so that ordinary
// content crosses it everywhere: the commands must be those of the whole
// parse, whatever falls at the window's edge.
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/type3_font.h"
#include "platform/stream.h"
#include "tests/pdf/content/content_test_support.h"
#include "tests/support/pdf_file_builder.h"

namespace {

class ContentWindow : public ::testing::Test {
 protected:
  void SetUp() override { TdxPDFContentLimits::ContentWindowSize = 64; }
  void TearDown() override { TdxPDFContentLimits::ContentWindowSize = FSaved; }
  int64_t FSaved = TdxPDFContentLimits::ContentWindowSize;
};

// Every kind of thing the parser reads itself, none longer than half the
// window: groups, text, strings with escapes, arrays, dictionaries, inline
// image data with bytes that look like operators, comments and long runs of
// white space.
std::string Content(int repeats) {
  const std::string image("BI /W 2 /H 1 /BPC 8 ID \0\xff EI ", 29);
  std::string text;
  for (int i = 0; i < repeats; ++i) {
    text += std::string(static_cast<size_t>(i % 7), ' ');
    text += "q 1 0 0 1 " + std::to_string(i) + " 20 cm % note " + std::to_string(i) + "\n";
    text += "/P <</MCID " + std::to_string(i) + ">> BDC BT /F1 12 Tf (a \\(b\\) c) Tj\n";
    text += "[(A) -120 (B)] TJ <4142> Tj ET EMC BX /X 1 xx EX\n" + image;
    text += std::string(static_cast<size_t>(i % 3) * 100, '\0');
    text += "0.5 g 1 2 3 4 re f true false null pop Q\n";
  }
  return text;
}

std::string Compressed(const std::string& text) {
  TBytes data = TdxPDFFlateDecodeFilter::Encode(
      TByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return std::string(data.begin(), data.end());
}

TEST_F(ContentWindow, CommandsAreThoseOfTheWholeParse) {
  const std::string first = Content(30), second = Content(20);
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [4 0 R 5 0 R] >>");
  builder.AddStream(4, "", first);
  builder.AddStream(5, "/Filter /FlateDecode", Compressed(second));
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  TdxPDFDocument document;
  TMemoryStream stream(builder.Bytes());
  document.LoadFromStream(stream);
  RefPtr<TdxPDFPageData> data = document.Catalog()->Pages()->GetPage(0)->GetPageData();
  ASSERT_TRUE(data);

  auto whole = MakeRef<TdxPDFCommandList>();
  TdxPDFContentReader::Read(*whole, data->CommandsData(), document.Repository(), nullptr);
  auto windowed = MakeRef<TdxPDFCommandList>();
  TdxPDFContentReader::ReadPage(*windowed, *data, document.Repository(), nullptr);
  ASSERT_GT(whole->GetCommandCount(), 50 * 12);
  EXPECT_EQ(ContentTest::Describe(*windowed), ContentTest::Describe(*whole));
  // The windowed list keeps no copy of its bytes, yet counts as unchanged
  // and is written out whole.
  EXPECT_FALSE(whole->SourceData().empty());
  EXPECT_TRUE(windowed->SourceData().empty());
  EXPECT_FALSE(windowed->IsModified());
  EXPECT_EQ(BytesToString(windowed->GetContentData(nullptr, nullptr)),
            ContentTest::Serialize(*whole));
}

// Forms, tiling patterns and Type 3 glyph procedures read their content as a
// page does: through the window once larger than it (no copy kept, the
// commands those of the whole parse), whole and kept as their source when it
// fits. Their data here comes through two filters, hexadecimal of Flate.
TEST_F(ContentWindow, FormsPatternsAndGlyphsAreReadAsPagesAre) {
  const std::string large = Content(20), small = "q 1 0 0 1 5 5 cm 0 0 m 9 9 l S Q";
  for (const std::string& content : {large, small}) {
    std::string hex;
    for (char c : Compressed(content)) {
      hex += "0123456789ABCDEF"[static_cast<uint8_t>(c) >> 4];
      hex += "0123456789ABCDEF"[static_cast<uint8_t>(c) & 15];
    }
    auto repository = MakeRef<TdxPDFDocumentRepository>();
    const std::string stream = "/Filter [/ASCIIHexDecode /FlateDecode] /Length " +
                               std::to_string(hex.size()) + " >>\nstream\n" + hex + "\nendstream";
    ContentTest::AddObject(*repository, 5,
                           "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] " + stream);
    ContentTest::AddObject(*repository, 6,
                           "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] "
                           "/XStep 10 /YStep 10 /Resources << >> " +
                               stream);
    ContentTest::AddObject(*repository, 7, "<< " + stream);
    ContentTest::AddObject(*repository, 8,
                           "<< /Type /Font /Subtype /Type3 /BaseFont /G /FontBBox [0 0 9 9] "
                           "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /g 7 0 R >> "
                           "/Encoding << /Differences [65 /g] >> /FirstChar 65 /LastChar 65 "
                           "/Widths [600] /Resources << >> >>");
    RefPtr<TdxPDFXObject> xobject =
        TdxPDFRepositoryObjects::CreateXObject(repository.get(), repository->GetDictionary(5), "");
    TdxPDFBase* raw = nullptr;
    ASSERT_TRUE(repository->TryGetObject(6, raw));
    RefPtr<TdxPDFCustomPattern> pattern =
        TdxPDFRepositoryObjects::CreatePattern(repository.get(), raw);
    RefPtr<TdxPDFCustomFont> font =
        TdxPDFRepositoryObjects::CreateFont(repository.get(), repository->GetDictionary(8));
    auto* tiling = dynamic_cast<TdxPDFTilingPattern*>(pattern.get());
    auto* type3 = dynamic_cast<TdxPDFType3Font*>(font.get());
    ASSERT_TRUE(xobject && xobject->AsXForm() && tiling && type3);

    const std::string whole = ContentTest::Describe(*ContentTest::Parse(content));
    const struct {
      const char* Name;
      RefPtr<TdxPDFCommandList> Commands;
    } cases[] = {
        {"form", TdxPDFContentReader::GetFormCommands(xobject->AsXForm(), nullptr)},
        {"tiling pattern", TdxPDFContentReader::GetPatternCommands(tiling)},
        {"glyph", RefPtr<TdxPDFCommandList>(type3->GetCharProc("g"))},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (content == large ? ", large" : ", small"));
      ASSERT_TRUE(c.Commands);
      EXPECT_EQ(ContentTest::Describe(*c.Commands), whole);
      EXPECT_FALSE(c.Commands->IsModified());
      EXPECT_EQ(BytesToString(c.Commands->SourceData()), content == large ? "" : content);
    }
    TdxPDFRepositoryObjects::ReleaseResolvedObjects(repository.get());
  }
}

}  // namespace
