/*
 * Tests the reading of typed page ranges and two dialogs that work on a loaded document. The
 * rotate dialog takes a selection of page numbers counted from 1, narrows the chosen pages by
 * orientation and by number, and gives back page indices counted from 0, to which the rotation is
 * applied. The properties dialog is read label by label, and its text helpers are called directly.
 * The dialog tests share a fixture that loads the same four pages each time.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/document/model/page_tree.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/dialogs/document_properties_dialog.h"
#include "viewer/dialogs/rotate_pages_dialog.h"
#include "viewer/page_range_text.h"

namespace {

TEST(PageRangeText, ReadsNumbersAndRanges) {
  struct TCase {
    const char* Text;
    std::vector<int> Numbers;
  };
  // Numbers keep the order and the repeats of the text. Spaces are dropped even between digits, so
  // "1 2" reads as 12, and empty parts between commas are passed over. One bad part, such as a
  // reversed or open range, spoils the whole text. 0 is accepted, as there is no page count to
  // check it against.
  const TCase cases[] = {
      {"1,3,5-12", {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"5,1,5", {5, 1, 5}},
      {"2 - 4", {2, 3, 4}},
      {"1 2", {12}},
      {"3-3", {3}},
      {"0", {0}},
      {"1,,2", {1, 2}},
      {",1,", {1}},
      {"5-3", {}},
      {"-3", {}},
      {"1-2-3", {}},
      {"2-", {}},
      {"-", {}},
      {"1,x", {}},
      {"", {}},
      {"   ", {}},
      {"99999999999", {}},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Text);
    // Starts with a leftover value, so a refused text has to empty the vector as well as return
    // false.
    std::vector<int> numbers{42};
    // An empty list of expected numbers marks a text that must be refused.
    EXPECT_EQ(TdxPageRangeText::ParsePageRanges(item.Text, numbers), !item.Numbers.empty());
    EXPECT_EQ(numbers, item.Numbers);
  }
}

// Read against a page count, as the rotate-pages dialog reads.
bool ReadAgainst(const std::string& text, std::vector<int>& numbers, int pageCount) {
  return TdxPageRangeText::ReadPageNumbers(text, pageCount, numbers) == TdxPageRangeText::prcValid;
}

TEST(PageRangeText, AHugeRangeIsRefusedBeforeItIsExpanded) {
  std::vector<int> numbers;
  // Against a page count: nothing past it is expanded.
  EXPECT_FALSE(ReadAgainst("1-2000000000", numbers, 4));
  EXPECT_TRUE(numbers.empty());
  // The upper end is the largest 32-bit int, then one more. The first would expand to over two
  // thousand million numbers, and the second does not fit an int at all.
  EXPECT_FALSE(TdxPageRangeText::ParsePageRanges("1-2147483647", numbers));
  EXPECT_FALSE(TdxPageRangeText::ParsePageRanges("1-2147483648", numbers));
  // Many ranges within the count still have a total bound.
  std::string many;
  // 2000 ranges of 1000 pages make two million numbers, though each range alone is within the page
  // count.
  for (int i = 0; i < 2000; ++i) many += "1-1000,";
  EXPECT_FALSE(ReadAgainst(many, numbers, 1000));
  EXPECT_TRUE(ReadAgainst("1-4", numbers, 4));
  // Exactly four: nothing may remain from the refused calls before.
  EXPECT_EQ(numbers.size(), 4u);
}

class ViewerDialogs : public testing::Test {
 protected:
  void SetUp() override {
    ShowViewer(FViewer, 400, 400);
    // Pages 0 and 2 are portrait, 1 and 3 landscape.
    FViewer.LoadFromFile(WritePagesFixture(
        FFolder, {QSize(612, 792), QSize(842, 595), QSize(400, 400), QSize(700, 300)}));
  }
  QTemporaryDir FFolder;
  TdxPDFViewer FViewer;
};

TEST_F(ViewerDialogs, RotatePagesChoosesItsRangeFromTheSelection) {
  {
    // One selected page starts the dialog on the current-page choice, several on the selection
    // choice, and none on all pages. The selected number 2 comes back as index 1.
    TdxPDFViewerRotatePagesDialogForm dialog(nullptr, &FViewer, {2});
    EXPECT_TRUE(dialog.RangeCurrentPage()->isChecked());
    EXPECT_FALSE(dialog.PageSubsetGroup()->isEnabled());
    EXPECT_EQ(dialog.PagesToRotate(), std::vector<int>{1});
  }
  {
    TdxPDFViewerRotatePagesDialogForm dialog(nullptr, &FViewer, {1, 2, 3});
    EXPECT_TRUE(dialog.RangeSelection()->isChecked());
    EXPECT_EQ(dialog.PageRangeGroup()->title(), "Page Range: Selected 3 of 4 Pages");
  }
  TdxPDFViewerRotatePagesDialogForm dialog(nullptr, &FViewer, {});
  EXPECT_TRUE(dialog.RangeAll()->isChecked());
  EXPECT_FALSE(dialog.RangeSelection()->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.RangeCurrentPage()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.PagesToRotate().size(), 4u);
  // Landscape pages only.
  dialog.PageOrientationBox()->setCurrentIndex(2);
  // The square page at index 2 does not count as landscape.
  EXPECT_EQ(dialog.PagesToRotate(), (std::vector<int>{1, 3}));
  // Index 0 lifts the orientation filter, so the typed ranges below are narrowed by the
  // even-number choice alone.
  dialog.PageOrientationBox()->setCurrentIndex(0);
  // Typed ranges: out of range disables OK; 1-4 with Even gives 2 and 4.
  dialog.RangeCustom()->setChecked(true);
  dialog.PageRangesEdit()->setText("2-5");
  EXPECT_EQ(dialog.PageRangeError(), "Page numbers out of range (1 - 4)");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.PageRangesEdit()->setText("1-2000000000");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.PageRangesEdit()->setText("5-3");
  EXPECT_FALSE(dialog.PageRangeError().isEmpty());
  dialog.PageRangesEdit()->setText("1-4");
  dialog.PageNumbersBox()->setCurrentIndex(2);
  EXPECT_EQ(dialog.PagesToRotate(), (std::vector<int>{1, 3}));
  EXPECT_EQ(dialog.PageRangeGroup()->title(), "Page Range: Selected 2 of 4 Pages");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  // Typing: a letter is swallowed; a comma into the empty editor too.
  dialog.PageRangesEdit()->clear();
  // Sent as single keystrokes, so each character is judged against the text so far: the leading
  // comma and the letters a and b are dropped, and "1,2-3" is left.
  QTest::keyClicks(dialog.PageRangesEdit(), ",a1,2-b3");
  EXPECT_EQ(dialog.PageRangesEdit()->text(), "1,2-3");
  // Rotating pages 2 and 4 by 90 degrees clockwise, in one update.
  dialog.PageRangesEdit()->setText("1-4");
  // The Even choice is still set, so the range 1-4 rotates indices 1 and 3 and leaves index 0 as
  // it was. The angles are compared modulo 360, so full turns do not matter.
  dialog.ApplyRotation();
  EXPECT_EQ(FViewer.Document()->GetPageInfo(1).FPage->RotationAngle() % 360, 90);
  EXPECT_EQ(FViewer.Document()->GetPageInfo(0).FPage->RotationAngle() % 360, 0);
  EXPECT_EQ(FViewer.PageCount(), 4);
}

TEST_F(ViewerDialogs, AllLandscapeWithPortraitChosenDisablesOk) {
  TdxPDFViewerRotatePagesDialogForm dialog(nullptr, &FViewer, {2, 4});
  // The selected pages measure 842 x 595 and 700 x 300, so the portrait filter leaves nothing to
  // rotate.
  dialog.PageOrientationBox()->setCurrentIndex(1);
  EXPECT_TRUE(dialog.PagesToRotate().empty());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST_F(ViewerDialogs, DocumentPropertiesShowTheFileFacts) {
  TdxPDFViewerDocumentPropertiesDialogForm dialog(nullptr, &FViewer);
  EXPECT_EQ(dialog.Value("lbFile"), "pages.pdf");
  EXPECT_EQ(dialog.Value("lbCreated"), "");
  EXPECT_EQ(dialog.Value("lbPageCount"), "4");
  // A PDF point is 1/72 inch: 612 / 72 = 8.5 and 792 / 72 = 11. In the same way 595.28 and 841.89
  // below give 8.27 and 11.69, shown with one decimal.
  EXPECT_EQ(dialog.Value("lbPageSize"), "8.5 x 11 in");
  EXPECT_EQ(dialog.Value("lbVersion"), "1.7");
  EXPECT_TRUE(dialog.Value("lbLocation").endsWith('/'));
  EXPECT_EQ(TdxPDFViewerDocumentPropertiesDialogForm::PageSizeText(595.28, 841.89, 1),
            "8.3 x 11.7 in");
  // Units step by 1024: 1572864 is 1.5 x 1024 x 1024, hence 1.5 MB. For that size the text after
  // the bracket is left unchecked.
  EXPECT_EQ(TdxPDFViewerDocumentPropertiesDialogForm::FileSizeText(999), "999 Bytes (999 Bytes)");
  EXPECT_TRUE(
      TdxPDFViewerDocumentPropertiesDialogForm::FileSizeText(1572864).startsWith("1.5 MB ("));
  EXPECT_EQ(TdxPDFViewerDocumentPropertiesDialogForm::DateText(TdxPDFDateTime::Null()), "");
}

}  // namespace
