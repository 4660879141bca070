// Page content too large to hold is parsed through a window refilled between
// commands. Here the window is made a few dozen bytes, so that ordinary
// content crosses it everywhere: the commands must be those of the whole
// parse, whatever falls at the window's edge.
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/utils/pdf_limits.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "platform/stream.h"
#include "tests/pdf/content/content_test_support.h"
#include "tests/support/pdf_file_builder.h"

namespace {

class ContentWindow : public ::testing::Test {
 protected:
  void SetUp() override { TdxPDFLimits::ContentWindowSize = 64; }
  void TearDown() override { TdxPDFLimits::ContentWindowSize = FSaved; }
  int64_t FSaved = TdxPDFLimits::ContentWindowSize;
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

}  // namespace
