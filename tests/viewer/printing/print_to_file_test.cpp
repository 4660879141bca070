/*
 * Prints small generated PDFs to files and checks the results with outside tools: sheet sizes,
 * text, images and rendered pixels. For the pixel checks, a page rendered by the library is laid
 * on a blank sheet by the report's own placement and compared with the printed page. Other tests
 * look into the document after a job, to see that page commands, form commands and decoded images
 * loaded just for printing are released while those loaded earlier stay. The remaining ones cover
 * progress and cancelling, sheet order, documents that forbid printing and annotation flags.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/xobject.h"
#include "platform/gp_bitmap.h"
#include "platform/gp_bitmap_canvas.h"
#include "tests/support/image_pages_file.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"
#include "tests/viewer/printing/print_test_support.h"
#include "viewer/printing/print_job.h"
#include "viewer/printing/print_job_progress.h"

namespace {

using TestProcess::Quote;

// Each tool is asked for its version just to learn whether it starts; tests that depend on them
// skip when this is false, so a bare machine reports no failures.
bool ToolsAvailable() {
  return TestProcess::Run("pdfinfo -v").Status == 0 &&
         TestProcess::Run("pdftoppm -v").Status == 0 &&
         TestProcess::Run("pdftotext -v").Status == 0 && TestProcess::QpdfAvailable();
}

// Our own render of the page alone, laid on a white sheet where the
// placement puts it: what the printed sheet must look like.
RenderAgreement::TGrayImage ExpectedSheet(TdxPDFDocument& document,
                                          const TdxPDFViewerReportLink& link,
                                          const TdxPDFViewerReportLink::TSheet& sheet, double dpi) {
  TdxPrintPlacement placement = link.Placement(sheet, dpi);
  TdxSizeF size = sheet.Geometry.SizeInPixels(dpi);
  RenderAgreement::TGrayImage image;
  // The size is rounded up to whole pixels, but an excess under 0.01 is taken as floating-point
  // noise and adds no row or column. A4 at 72 DPI, 595.28 x 841.89, gives 596 x 842.
  image.Width = static_cast<int>(std::ceil(size.Width - 0.01));
  image.Height = static_cast<int>(std::ceil(size.Height - 0.01));
  image.Pixels.assign(static_cast<size_t>(image.Width) * image.Height, 255);
  // Placement.Scale is pixels per point, while the export's zoom is relative to 96 DPI. Times 72
  // gives pixels per inch, and dividing by 96 gives the zoom: a scale of 1 becomes 0.75.
  auto page = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(
      &document, sheet.PageIndex, link.Angle(), nullptr, placement.Scale * 72 / 96);
  if (!page) return {};
  for (int y = 0; y < page->Height(); ++y)
    for (int x = 0; x < page->Width(); ++x) {
      int sx = placement.Rect.Left + x, sy = placement.Rect.Top + y;
      // The page may start off the sheet or reach beyond it, as when it is scaled past the paper,
      // so pixels outside are dropped instead of being written out of bounds.
      if (sx < 0 || sy < 0 || sx >= image.Width || sy >= image.Height) continue;
      uint32_t c = page->GetPixel(x, y);
      // Weighted luminance, to be comparable with the gray rendering of the printed file: pure red
      // becomes 0.299 * 255, about 76.
      double gray = 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
      image.Pixels[static_cast<size_t>(sy) * image.Width + sx] =
          static_cast<uint8_t>(std::lround(gray));
    }
  return image;
}

// Renders one page of the output, counted from 1, with pdftoppm. The resolution is cut to a whole
// number.
RenderAgreement::TGrayImage PrintedSheet(const std::string& pdf, int page, double dpi,
                                         const std::string& folder) {
  // The name depends on the page number alone, so rendering the same page of another PDF into this
  // folder overwrites the picture. That is harmless as long as the picture is read back before the
  // next call, as it is here.
  std::string base = folder + "/sheet" + std::to_string(page);
  TestProcess::Run("pdftoppm -gray -r " + std::to_string(static_cast<int>(dpi)) + " -f " +
                   std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
                   Quote(pdf) + " " + Quote(base));
  return RenderAgreement::ReadPnm(base + ".pgm");
}

// Gives each test a fresh folder, the three-page fixture document and A4 settings that the test
// may alter before printing.
class PrintToFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolsAvailable()) GTEST_SKIP() << "poppler-utils or qpdf not installed";
    ASSERT_TRUE(FFolder.isValid());
    FDocument.LoadFromFile(WritePrintFixture(Path("fixture.pdf")));
    ASSERT_EQ(FDocument.PageCount(), 3);
    FSettings.Paper = TdxPrintPaper::A4();
    // 10 mm at the left and right, 15 mm at the top and bottom; unequal values let a mix-up of the
    // two directions show in the pixel comparison.
    FSettings.Margins = {100, 150, 100, 150};
  }
  std::string Path(const char* name) const { return FFolder.filePath(name).toStdString(); }

  // Each printed sheet (pages of the output, from 1) agrees with the sheet
  // expected for the report's sheet.
  void ExpectSheetsAgree(const std::string& pdf, const std::vector<int>& reportSheets) {
    TdxPDFViewerReportLink link(&FDocument, ra0);
    // The report is rebuilt from FSettings as they are now, so a test must not change them between
    // printing and this check. They are assigned before BuildReport because the sheets get their
    // orientation and geometry there.
    link.PrinterPage().Assign(FSettings);
    link.BuildReport({});
    for (size_t i = 0; i < reportSheets.size(); ++i) {
      // The position in reportSheets is the output page and the value is the report's sheet: with
      // {2, 0, 2, 0} the first printed page is compared with the third sheet of the report.
      const auto& sheet = link.Sheets()[static_cast<size_t>(reportSheets[i])];
      auto expected = ExpectedSheet(FDocument, link, sheet, 72);
      auto printed = PrintedSheet(pdf, static_cast<int>(i) + 1, 72, FFolder.path().toStdString());
      double difference = RenderAgreement::BlockDifference(expected, printed);
      EXPECT_LE(difference, RenderAgreement::Tolerance) << "sheet " << i + 1;
    }
  }

  QTemporaryDir FFolder;
  TdxPDFDocument FDocument;
  TdxPDFViewerPrinterPage FSettings;
};

// Lengths in points; the slack absorbs the rounding in pdfinfo's output and in the constants
// compared with it.
bool Near(double a, double b) {
  return std::fabs(a - b) < 0.2;
}

// Two uncollated copies of three pages make six sheets, each page followed at once by its own
// copy.
TEST_F(PrintToFile, VectorSheetsHaveThePaperOrderCopiesAndText) {
  TdxPrintJobOptions options;
  options.Copies = 2;
  options.Collate = false;
  std::string out = Path("vector.pdf");
  PrintDocument(&FDocument, ra0, FSettings, options, {"", out, 300, "fixture"});

  // Automatic orientation: the wide page on a landscape sheet.
  std::vector<TSheetInfo> sizes = SheetSizes(out);
  ASSERT_EQ(sizes.size(), 6u);
  // Bravo, 500 x 250, is the wide page. Charlie's box is wide too, but its /Rotate 90 stands it
  // upright, so it goes on a portrait sheet.
  const bool landscape[] = {false, false, true, true, false, false};
  for (size_t i = 0; i < sizes.size(); ++i) {
    // A4 in points: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 = 841.89.
    double w = landscape[i] ? 841.89 : 595.28, h = landscape[i] ? 595.28 : 841.89;
    EXPECT_TRUE(Near(sizes[i].Width, w) && Near(sizes[i].Height, h))
        << "sheet " << i + 1 << ": " << sizes[i].Width << " x " << sizes[i].Height;
  }
  const char* words[] = {"Alpha", "Alpha", "Bravo", "Bravo", "Charlie", "Charlie"};
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(PageText(out, i + 1).find(words[i]), std::string::npos) << "sheet " << i + 1;
  // A second, independent PDF reader has to find its way through the page tree as well.
  std::string json = TestProcess::Run("qpdf --json --json-key=pages " + Quote(out)).Out;
  EXPECT_NE(json.find("\"pages\""), std::string::npos);
  ExpectSheetsAgree(out, {0, 0, 1, 1, 2, 2});
}

TEST_F(PrintToFile, ImageSheetsFollowTheRangeCollatedAtTheSameSpot) {
  FSettings.SetPrintAsImage(true);
  FSettings.Orientation = poPortrait;
  FSettings.CenterOnPageV = false;
  TdxPrintJobOptions options;
  // Page numbers count from 1 and their order is kept, so two collated copies print pages 3, 1, 3,
  // 1, which are report sheets 2, 0, 2, 0.
  options.Pages = {3, 1};
  options.Copies = 2;
  std::string out = Path("image.pdf");
  PrintDocument(&FDocument, ra0, FSettings, options, {"", out, 150, "fixture"});
  std::vector<TSheetInfo> sizes = SheetSizes(out);
  ASSERT_EQ(sizes.size(), 4u);
  for (const TSheetInfo& size : sizes)
    EXPECT_TRUE(Near(size.Width, 595.28) && Near(size.Height, 841.89));
  // Images, no text.
  std::string images = TestProcess::Run("pdfimages -list " + Quote(out)).Out;
  // pdfimages prints two header lines and then a line for each image, so the line count less two
  // is the number of images. At least four are wanted, since a sheet may be made of more than one.
  int imageCount = 0;
  for (size_t at = 0; (at = images.find("\n", at)) != std::string::npos; ++at) ++imageCount;
  EXPECT_GE(imageCount - 2, 4) << images;
  EXPECT_EQ(PageText(out, 1).find("Charlie"), std::string::npos);
  ExpectSheetsAgree(out, {2, 0, 2, 0});
}

// A job counts the sheets it prints; a cancel seen before a sheet stops it
// with nothing written: the file printed to stays as it was.
TEST_F(PrintToFile, AJobCountsItsSheetsAndACancelWritesNothing) {
  TdxPrintJobOptions options;
  options.Copies = 2;
  const std::string out = Path("counted.pdf");
  TdxPrintJobProgress progress;
  PrintDocument(&FDocument, ra0, FSettings, options, {"", out, 300, ""}, &progress);
  // Copies count as sheets of their own: three pages twice.
  EXPECT_EQ(progress.Sheets, 6);
  EXPECT_EQ(progress.Printed, 6);
  EXPECT_EQ(SheetSizes(out).size(), 6u);

  const std::string kept = Path("kept.pdf");
  std::ofstream(kept, std::ios::binary) << "kept";
  TdxPrintJobProgress canceled;
  // Set before the job starts, so that it is seen ahead of the first sheet and the outcome does
  // not depend on timing.
  canceled.Canceled = true;
  EXPECT_THROW(PrintDocument(&FDocument, ra0, FSettings, options, {"", kept, 300, ""}, &canceled),
               EdxPDFCanceledException);
  EXPECT_EQ(canceled.Printed, 0);
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

// A page parsed only to be printed gives its commands back once printed (a
// whole book printed keeps none); a page that had them keeps them.
TEST_F(PrintToFile, PagesParsedOnlyForTheJobGiveTheirCommandsBack) {
  TdxPDFPageList* pages = FDocument.Catalog()->Pages();
  // Looks only at what is already loaded. A page never parsed may have no data at all, hence the
  // check for null before asking for its commands.
  auto hasCommands = [&](int index) {
    RefPtr<TdxPDFPageData> data = pages->GetPage(index)->LoadedPageData();
    return data && data->Commands();
  };
  // Drawing the page at index 1 parses it before the job, as a view would; the two asserts after
  // it make sure the pages really start out in different states.
  ASSERT_TRUE(TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&FDocument, 1, ra0, nullptr, 0.5));
  ASSERT_TRUE(hasCommands(1));
  ASSERT_FALSE(hasCommands(0));
  TdxPrintJobOptions options;
  // Each page is printed twice in a row, so releasing its commands must not cost the second copy
  // its content; the words checked below would be missing.
  options.Copies = 2;
  options.Collate = false;
  const std::string out = Path("released.pdf");
  PrintDocument(&FDocument, ra0, FSettings, options, {"", out, 300, ""});
  EXPECT_FALSE(hasCommands(0));
  EXPECT_TRUE(hasCommands(1));
  EXPECT_FALSE(hasCommands(2));
  const char* words[] = {"Alpha", "Alpha", "Bravo", "Bravo", "Charlie", "Charlie"};
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(PageText(out, i + 1).find(words[i]), std::string::npos) << "sheet " << i + 1;
  // Printed again from a page that gave its commands back: the same sheets.
  const std::string again = Path("again.pdf");
  PrintDocument(&FDocument, ra0, FSettings, options, {"", again, 300, ""});
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PageText(again, i + 1), PageText(out, i + 1)) << i + 1;
}

// Page i draws its word through form 200 + i.
std::string WriteFormPagesFixture(const std::string& fileName,
                                  const std::vector<std::string>& words) {
  // Page i takes object 10 + 2i and its content 11 + 2i, so up to 95 words fit before a page
  // number runs into the forms at 200. The words go into PDF string literals unescaped and must
  // hold no backslash or unbalanced parenthesis.
  TPdfFileBuilder builder;
  std::string kids;
  for (size_t i = 0; i < words.size(); ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The MediaBox sits on the page tree's root and the pages inherit it.
  builder.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                           std::to_string(words.size()) + " /MediaBox [0 0 300 200] >>");
  builder.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (size_t i = 0; i < words.size(); ++i) {
    builder.AddObject(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /Contents " +
                                      std::to_string(11 + 2 * i) +
                                      " 0 R /Resources << /XObject << /Fm " +
                                      std::to_string(200 + i) + " 0 R >> >> >>");
    builder.AddStream(11 + 2 * i, "", "/Fm Do");
    builder.AddStream(200 + i,
                      "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << /Font "
                      "<< /F1 3 0 R >> >>",
                      "BT /F1 24 Tf 20 100 Td (" + words[i] + ") Tj ET");
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::ofstream(fileName, std::ios::binary) << builder.Text();
  return fileName;
}

// The forms the job parsed give their commands back at its end; those the
// view had parsed before it keep theirs.
TEST_F(PrintToFile, FormsParsedOnlyForTheJobGiveTheirCommandsBack) {
  const std::vector<std::string> words = {"Alpha", "Bravo", "Charlie"};
  TdxPDFDocument document;
  document.LoadFromFile(WriteFormPagesFixture(Path("forms.pdf"), words));
  // Finds a page's form among the repository's shared objects by its number, and gives null if it
  // is not there or is no form. The pointer returned owns nothing, so the form is looked up afresh
  // for each check instead of being held across a job.
  auto form = [&](int page) -> TdxPDFXForm* {
    for (const RefPtr<TdxPDFObject>& object :
         TdxPDFRepositoryObjects::SharedObjects(document.Repository()))
      if (object->Number() == 200 + page) return dynamic_cast<TdxPDFXForm*>(object.get());
    return nullptr;
  };
  ASSERT_TRUE(TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 1, ra0, nullptr, 0.5));
  ASSERT_TRUE(form(1) && form(1)->Commands());
  const std::string out = Path("forms-printed.pdf");
  PrintDocument(&document, ra0, FSettings, {}, {"", out, 300, ""});
  for (int page : {0, 2}) {
    // The form must still be there: only then does the null below mean that its commands were
    // given back, and not that the form was never loaded.
    ASSERT_TRUE(form(page)) << page;
    EXPECT_EQ(form(page)->Commands(), nullptr) << page;
  }
  EXPECT_NE(form(1)->Commands(), nullptr);
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(PageText(out, i + 1).find(words[i]), std::string::npos) << "sheet " << i + 1;
  // Printed again from forms parsed anew: the same sheets.
  const std::string again = Path("forms-again.pdf");
  PrintDocument(&document, ra0, FSettings, {}, {"", again, 300, ""});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(PageText(again, i), PageText(out, i)) << i;
}

// Page i is covered by image 100 + i, 64 x 64 gray of the value 60 i.
std::string WriteImagePagesFixture(const std::string& fileName, int pageCount) {
  std::ofstream(fileName, std::ios::binary) << ImagePagesPdf(pageCount, 60);
  return fileName;
}

// A job that prints many pictures must not leave them all in the document's cache; what was cached
// before it has to stay.
TEST_F(PrintToFile, ImagesDecodedOnlyForTheJobGoWithIt) {
  TdxPDFDocument document;
  document.LoadFromFile(WriteImagePagesFixture(Path("images.pdf"), 4));
  ASSERT_EQ(document.PageCount(), 4);
  TdxPDFDocumentImageDataStorage& images = document.Repository()->ImageDataStorage();
  // An image that nothing has referred to yet has no entry in the storage, which counts as not
  // cached.
  auto cached = [&](int page) {
    TdxPDFDocumentImage* image = images.TryGetReference(100 + page);
    return image && images.Cache().Contains(image);
  };
  // The view's page, drawn before the job, keeps what it drew.
  ASSERT_TRUE(TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 1, ra0, nullptr, 0.5));
  ASSERT_TRUE(cached(1));
  const std::string out = Path("images-printed.pdf");
  PrintDocument(&document, ra0, FSettings, {}, {"", out, 300, ""});
  ASSERT_EQ(SheetSizes(out).size(), 4u);
  EXPECT_TRUE(cached(1));
  for (int page : {0, 2, 3}) EXPECT_FALSE(cached(page)) << "page " << page + 1;
  // The total catches an entry left behind under some other key, which the checks by page would
  // miss.
  EXPECT_EQ(images.Cache().Count(), 1);
  // Printed again, the same sheets from images decoded anew.
  const std::string again = Path("images-again.pdf");
  PrintDocument(&document, ra0, FSettings, {}, {"", again, 300, ""});
  for (int i = 1; i <= 4; ++i)
    EXPECT_LE(
        RenderAgreement::BlockDifference(PrintedSheet(again, i, 72, FFolder.path().toStdString()),
                                         PrintedSheet(out, i, 72, FFolder.path().toStdString())),
        RenderAgreement::Tolerance)
        << "sheet " << i;
}

// Covers which pages become sheets and in what sequence those sheets are printed, without printing
// anything.
TEST(PrintReport, OrderOfSheetsByTheTable) {
  TdxPDFDocument document;
  QTemporaryDir folder;
  document.LoadFromFile(WritePrintFixture(folder.filePath("f.pdf").toStdString()));
  TdxPDFViewerReportLink link(&document, ra0);
  // Numbers outside the pages are dropped before they index them.
  link.BuildReport({0, 3, -1, 99, 1, 2});
  // Of the six numbers 3, 1 and 2 remain, in the order given. They count from 1 while PageIndex
  // counts from 0, so the sheets hold indices 2, 0 and 1.
  ASSERT_EQ(link.Sheets().size(), 3u);
  EXPECT_EQ(link.Sheets()[0].PageIndex, 2);
  EXPECT_EQ(link.Sheets()[1].PageIndex, 0);
  struct TCase {
    int Copies;
    bool Collate;
    TdxPrintPageNumbers Numbers;
    std::vector<int> Order;
  } const cases[] = {
      {1, true, pnAll, {0, 1, 2}},
      {2, true, pnAll, {0, 1, 2, 0, 1, 2}},
      {2, false, pnAll, {0, 0, 1, 1, 2, 2}},
      {1, true, pnOdd, {0, 2}},
      {1, true, pnEven, {1}},
      {3, false, pnEven, {1, 1, 1}},
      {0, true, pnAll, {0, 1, 2}},
  };
  // The orders are positions in the report, not pages of the document, and odd and even go by
  // position too: pnOdd gives sheets 0 and 2, which here hold pages 3 and 2. Zero copies print as
  // one.
  for (const TCase& c : cases) {
    TdxPrintJobOptions options;
    options.Copies = c.Copies;
    options.Collate = c.Collate;
    options.PageNumbers = c.Numbers;
    EXPECT_EQ(link.PrintOrder(options), c.Order)
        << c.Copies << " " << c.Collate << " " << c.Numbers;
  }
  TdxPrintJobOptions many;
  // Three sheets times 2^30 copies is 3221225472, beyond a 32-bit int; the order must be refused
  // rather than overflow or fill the memory.
  many.Copies = 1 << 30;
  EXPECT_THROW(link.PrintOrder(many), EdxPDFException);
  // The view's rotation turns the pages before the orientation is chosen.
  TdxPDFViewerReportLink turned(&document, raPlus90);
  turned.BuildReport({});
  // The 300 x 400 page turned by 90 degrees is 400 x 300 and goes landscape; the 500 x 250 one
  // becomes 250 x 500 and goes portrait.
  EXPECT_EQ(turned.Sheets()[0].Orientation, poLandscape);
  EXPECT_EQ(turned.Sheets()[1].Orientation, poPortrait);
}

// A document that forbids printing is refused by the job and by the link
// itself; no file is written.
TEST(PrintReport, ADocumentThatForbidsPrintingIsRefused) {
  QTemporaryDir folder;
  std::string locked = WriteLockedPrintFixture(folder.filePath("plain.pdf").toStdString(),
                                               folder.filePath("locked.pdf").toStdString());
  TdxPDFDocument document;
  document.LoadFromFile(locked);
  ASSERT_EQ(document.PageCount(), 3);
  ASSERT_FALSE(document.AllowPrinting());
  std::string out = folder.filePath("out.pdf").toStdString();
  EXPECT_THROW(PrintDocument(&document, ra0, {}, {}, {"", out, 300, ""}), EdxPDFException);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));

  // The link is tried without PrintDocument, so that a caller drawing sheets directly, as a
  // preview might, meets the same refusal.
  TdxPDFViewerReportLink link(&document, ra0);
  EXPECT_FALSE(link.CanPrint());
  EXPECT_THROW(link.BuildReport({}), EdxPDFException);
  // A default sheet has to serve here, because BuildReport threw and left none to draw.
  TdxPDFViewerReportLink::TSheet sheet;
  TdxGPBitmap bitmap(10, 10);
  TdxGPBitmapCanvas canvas(bitmap);
  EXPECT_THROW(link.DrawSheet(sheet, canvas, 72, false, 72), EdxPDFException);
}

// Annotations print by their Print flag, as vectors and as images: the red
// one has it, the blue one is for the screen only.
TEST(PrintReport, AnnotationsPrintByTheirPrintFlag) {
  // This test does not use the fixture class, so it has to check for the tools itself.
  if (!ToolsAvailable()) GTEST_SKIP() << "poppler-utils or qpdf not installed";
  QTemporaryDir folder;
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 360] /Contents 4 0 R "
                    "/Annots [5 0 R 6 0 R] >>");
  builder.AddStream(4, "", "0 g 0 0 10 10 re f");
  builder.AddObject(5,
                    "<< /Type /Annot /Subtype /Square /Rect [20 20 120 120] /F 4 "
                    "/AP << /N 7 0 R >> >>");
  builder.AddObject(6,
                    "<< /Type /Annot /Subtype /Square /Rect [200 200 300 300] /F 0 "
                    "/AP << /N 8 0 R >> >>");
  // The form is as large as the annotation's rectangle, 100 x 100, so it is placed without scaling
  // and fills it.
  builder.AddStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                    "1 0 0 rg 0 0 100 100 re f");
  builder.AddStream(8, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                    "0 0 1 rg 0 0 100 100 re f");
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string fixture = folder.filePath("annotations.pdf").toStdString();
  std::ofstream(fixture, std::ios::binary) << builder.Text();
  TdxPDFDocument document;
  document.LoadFromFile(fixture);

  // A 5-inch square sheet: the page lands at its own size, one point a pixel at 72 DPI.
  TdxPDFViewerPrinterPage settings;
  // 1270 tenths of a millimetre are 127 mm, or 360 points, the same as the page's MediaBox.
  settings.Paper = {"Square", 1270, 1270};
  for (bool asImage : {false, true}) {
    settings.SetPrintAsImage(asImage);
    std::string out = folder.filePath(asImage ? "image.pdf" : "vector.pdf").toStdString();
    PrintDocument(&document, ra0, settings, {}, {"", out, 144, ""});
    auto sheet = PrintedSheet(out, 1, 72, folder.path().toStdString());
    ASSERT_FALSE(sheet.IsEmpty());
    // Both points are centres of the squares, with y turned over because PDF counts it from the
    // bottom: (70, 70) is read at row 360 - 70 = 290, and (250, 250) at row 110. Red comes out
    // near 76 in gray, so under 120 means it printed. Blue would be darker still, so over 240
    // means bare paper.
    EXPECT_LT(sheet.At(70, 290), 120) << "the printable annotation, image " << asImage;
    EXPECT_GT(sheet.At(250, 110), 240) << "the screen-only annotation, image " << asImage;
  }
}

}  // namespace
