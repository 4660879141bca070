#include "pdf/content/document_text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/document_continuous_text_search.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/text_encoding.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// Pages that draw their contents with Helvetica as /F1, and /F2 whose
// ToUnicode map turns the codes of 0 to 9 into the Arabic-Indic digits.
class TSearchDocument {
 public:
  explicit TSearchDocument(const std::vector<std::string>& contents) {
    TPdfFileBuilder builder("1.4");
    std::string kids;
    for (size_t i = 0; i < contents.size(); ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                             std::to_string(contents.size()) + " /MediaBox [0 0 200 200] >>");
    builder.AddObject(
        3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    builder.AddObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 5 0 R >>");
    builder.AddStream(5, "",
                      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                      "1 begincodespacerange <00> <FF> endcodespacerange\n"
                      "1 beginbfrange <30> <39> <0660> endbfrange\n"
                      "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    for (size_t i = 0; i < contents.size(); ++i) {
      int number = 10 + 2 * static_cast<int>(i);
      builder.AddObject(number, "<< /Type /Page /Parent 2 0 R /Contents " +
                                    std::to_string(number + 1) +
                                    " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>");
      builder.AddStream(number + 1, "", contents[i]);
    }
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    Document.LoadFromBytes(builder.Bytes());
  }
  TdxPDFDocument Document;
};

std::string Show(const std::string& body) {
  return "BT /F1 10 Tf " + body + " ET";
}

std::vector<std::string> Pages(int count, const std::string& content) {
  std::vector<std::string> pages(static_cast<size_t>(count), Show("10 100 Td (filler words) Tj"));
  if (!content.empty()) pages[static_cast<size_t>(count) / 2] = content;
  return pages;
}

TEST(DocumentTextSearchProgress, ReachesAllPagesAndStopsWhenAborted) {
  TSearchDocument document(Pages(8, Show("10 100 Td (needle) Tj")));
  TdxPDFDocumentSequentialTextSearch search;
  std::vector<int> percents;
  search.OnProgress = [&](TdxPDFDocument* d, int, int percent) {
    EXPECT_EQ(d, &document.Document);
    percents.push_back(percent);
  };
  EXPECT_EQ(search.Find(&document.Document, u"absent", 0, {}).Status, tssNotFound);
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

  // The handler stops the pass on its third page; the next Find begins anew.
  int calls = 0;
  search.OnProgress = [&](TdxPDFDocument*, int, int) {
    if (++calls == 3) TdxPDFUtils::Abort();
  };
  search.Find(&document.Document, u"needle", 0, {});
  EXPECT_TRUE(search.Aborted());
  EXPECT_LT(calls, 5);
  search.OnProgress = nullptr;
  TdxPDFDocumentTextSearchResult result = search.Find(&document.Document, u"needle", 0, {});
  EXPECT_FALSE(search.Aborted());
  EXPECT_EQ(result.Status, tssFound);
  EXPECT_EQ(result.Range.PageIndex, 4);
}

// A pass keeps one page's text at a time, and the commands only of the
// pages parsed before it (a view's): a search of a long book must not
// keep every page it read. Both searches, to a match and to the end.
TEST(DocumentTextSearch, PagesParsedForTheSearchAloneGiveTheirCommandsBack) {
  TSearchDocument document(Pages(8, Show("10 100 Td (needle) Tj")));
  TdxPDFPageList* pages = document.Document.Catalog()->Pages();
  auto parsed = [&](int index) {
    RefPtr<TdxPDFPageData> data = pages->GetPage(index)->LoadedPageData();
    return data && data->Commands();
  };
  TdxPDFDocumentSequentialTextSearch sequential;
  TdxPDFDocumentContinuousTextSearch continuous;
  for (TdxPDFDocumentSequentialTextSearch* search :
       std::initializer_list<TdxPDFDocumentSequentialTextSearch*>{&sequential, &continuous}) {
    SCOPED_TRACE(search == &sequential ? "sequential" : "continuous");
    for (int page = 0; page < 8; ++page) pages->GetPage(page)->PackCommands();
    ASSERT_TRUE(TdxPDFRecognizedContent::ForPage(pages->GetPage(1)));
    pages->GetPage(1)->PackRecognizedContent();
    ASSERT_TRUE(parsed(1));
    EXPECT_EQ(search->Find(&document.Document, u"needle", 0, {}).Status, tssFound);
    EXPECT_EQ(search->Find(&document.Document, u"absent", 0, {}).Status, tssNotFound);
    // The page the pass rests on is held for the next Find.
    EXPECT_TRUE(parsed(1));
    for (int page = 2; page < 8; ++page) EXPECT_FALSE(parsed(page)) << page;
    // Read again, the pages give the same matches.
    search->Reset();
    TdxPDFDocumentTextSearchResult found = search->Find(&document.Document, u"needle", 0, {});
    EXPECT_EQ(found.Status, tssFound);
    EXPECT_EQ(found.Range.PageIndex, 4);
  }
}

TEST(DocumentContinuousTextSearch, CollectsThePassThenStepsThroughIt) {
  TSearchDocument document({Show("10 100 Td (one needle) Tj"), Show("10 100 Td (two) Tj"),
                            Show("10 100 Td (needle and needle) Tj")});
  TdxPDFDocumentContinuousTextSearch search;
  int completions = 0;
  search.OnComplete = [&] { ++completions; };
  struct TStep {
    TdxPDFDocumentTextSearchStatus Status;
    int Page;
    int Word;
  };
  // Forward from page 0: the three matches, the end of the pass, the first again.
  const TStep steps[] = {
      {tssFound, 0, 2}, {tssFound, 2, 1}, {tssFound, 2, 3}, {tssFinished, 0, 0}, {tssFound, 0, 2}};
  for (const TStep& step : steps) {
    TdxPDFDocumentTextSearchResult result = search.Find(&document.Document, u"needle", 0, {});
    EXPECT_EQ(result.Status, step.Status);
    if (step.Status != tssFound) continue;
    EXPECT_EQ(result.Range.PageIndex, step.Page);
    EXPECT_EQ(result.Range.StartPosition.WordIndex, step.Word);
  }
  EXPECT_EQ(search.FoundRanges().size(), 3u);
  EXPECT_EQ(completions, 1);
  // Turning round walks back through the collected list.
  TdxPDFDocumentTextSearchOptions backward;
  backward.Direction = tsdBackward;
  EXPECT_EQ(search.Find(&document.Document, u"needle", 0, backward).Status, tssFinished);
  EXPECT_EQ(search.Find(&document.Document, u"needle", 0, backward).Range.StartPosition.WordIndex,
            3);

  TdxPDFDocumentContinuousTextSearch absent;
  EXPECT_EQ(absent.Find(&document.Document, u"absent", 0, {}).Status, tssNotFound);
  EXPECT_TRUE(absent.FoundRanges().empty());
}

TEST(DocumentContinuousTextSearch, AnAbortedCollectionKeepsNothing) {
  TSearchDocument document(Pages(6, Show("10 100 Td (needle) Tj")));
  TdxPDFDocumentContinuousTextSearch search;
  search.OnProgress = [&](TdxPDFDocument*, int, int percent) {
    if (percent > 0) TdxPDFUtils::Abort();
  };
  search.Find(&document.Document, u"needle", 0, {});
  EXPECT_TRUE(search.Aborted());
  EXPECT_TRUE(search.FoundRanges().empty());
  search.OnProgress = nullptr;
  EXPECT_EQ(search.Find(&document.Document, u"needle", 0, {}).Status, tssFound);
  EXPECT_EQ(search.FoundRanges().size(), 1u);
}

// Blind spots of the recognition and search tests: each case failed
// unnoticed under a change the older tests let through.
TEST(DocumentTextSearch, ArabicIndicDigitsAndTwoStringsDrawnAtOnePlace) {
  struct TCase {
    const char* Name;
    std::string Content;
    const char16_t* Phrase;
  };
  const TCase cases[] = {
      // A search for ASCII digits finds the Arabic-Indic digits of the page.
      {"Arabic-Indic digits", "BT /F2 10 Tf 10 100 Td (2024) Tj ET", u"2024"},
      {"Arabic-Indic digits inside a word", "BT /F2 10 Tf 10 100 Td (1958) Tj ET", u"95"},
      // Fake bold draws one string twice at one place; two different
      // strings of the same boxes (a, b, d, e are equally wide in
      // Helvetica) at one place are both text, not one string's shadow.
      {"first of two strings at one place", Show("10 100 Td (bead) Tj 0 0 Td (bade) Tj"), u"bead"},
      {"second of two strings at one place", Show("10 100 Td (bead) Tj 0 0 Td (bade) Tj"), u"bade"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSearchDocument document({c.Content});
    TdxPDFDocumentSequentialTextSearch search;
    EXPECT_EQ(search.Find(&document.Document, c.Phrase, 0, {}).Status, tssFound);
  }
  TSearchDocument document({Show("10 100 Td (bead) Tj 0 0 Td (bade) Tj")});
  std::string text = TextEncoding::Utf16ToUtf8(
      TdxPDFRecognizedContent::ForPage(document.Document.Catalog()->Pages()->GetPage(0))->Text());
  EXPECT_NE(text.find("bead"), std::string::npos) << text;
  EXPECT_NE(text.find("bade"), std::string::npos) << text;
}

}  // namespace
