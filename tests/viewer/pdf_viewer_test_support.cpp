/*
 * Builds small PDF files in a temporary folder for the viewer tests and drives a shown viewer with
 * the mouse. The fixture functions describe pages as TPageSpec values, and Write turns them into
 * numbered objects: 1 is the catalog, 2 the page tree, 10 + 2 * i page i, and the number after it
 * that page's content. Links name pages by these numbers, so SupportPageRef and Write must keep
 * the same formula. The encrypted fixture is the link fixture loaded and saved again.
 */
#include "tests/viewer/pdf_viewer_test_support.h"

#include <fstream>

#include "pdf/document/document.h"
#include "tests/support/pdf_file_builder.h"

namespace {

struct TPageSpec {
  int Width;
  int Height;
  // Pasted straight after a reference in the page dictionary, so a text that is not empty starts
  // with a space.
  std::string Extra;
  // The /A or /Dest entry of the page's link; when empty, the page gets no /Annots.
  std::string Link;
};

// Page 4 is object 10 + 2 * 4 = 18; the step of two leaves 19 for its content.
std::string SupportPageRef(int index) {
  return std::to_string(10 + 2 * index) + " 0 R";
}

// The extra objects must keep clear of 1, 2 and the pages' numbers; eight pages take 10 to 25.
std::string Write(const QTemporaryDir& folder, const std::vector<TPageSpec>& pages,
                  const std::vector<std::pair<int, std::string>>& objects,
                  const std::string& name) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += SupportPageRef(int(i)) + " ";
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    const TPageSpec& page = pages[i];
    int number = 10 + 2 * int(i);
    std::string annots;
    if (!page.Link.empty())
      annots = " /Annots [<< /Type /Annot /Subtype /Link /Rect [50 50 150 100] /Border [0 0 0] " +
               page.Link + " >>]";
    builder.AddObject(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                  std::to_string(page.Width) + " " + std::to_string(page.Height) +
                                  "] /Contents " + std::to_string(number + 1) + " 0 R" +
                                  page.Extra + annots + " >>");
    // Grey covers pages up to 10000 points a side. The blue area is x, y, width, height and
    // matches the link's /Rect, which is two corners.
    builder.AddStream(number + 1, "",
                      "0.9 0.9 0.9 rg 0 0 10000 10000 re f 0 0 1 rg 50 50 100 50 re f\n");
  }
  for (const auto& [number, body] : objects) builder.AddObject(number, body);
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

}  // namespace

std::string WriteLinkFixture(const QTemporaryDir& folder, const std::string& name) {
  std::vector<TPageSpec> pages = {
      {612, 792, "", "/A << /S /GoTo /D [" + SupportPageRef(4) + " /Fit] >>"},
      {842, 595, "", "/Dest [" + SupportPageRef(5) + " /XYZ 100 400 1.5]"},
      {400, 400, "", "/Dest [" + SupportPageRef(6) + " /Fit]"},
      {612, 792, "", "/A << /S /URI /URI (http://example.com/a) >>"},
      {612, 1008, "", "/A << /S /URI /URI (file:///etc/passwd) >>"},
      {300, 500, "", "/A << /S /Named /N /NextPage >>"},
      {612, 792, "", "/A 600 0 R"},
      {200, 300, " /Rotate 90", "/Dest [12 /Fit]"},
  };
  return Write(folder, pages,
               {{600, "<< /S /Named /N /PrevPage /Next 601 0 R >>"},
                {601, "<< /S /Named /N /PrevPage /Next 600 0 R >>"}},
               name);
}

std::string WritePagesFixture(const QTemporaryDir& folder, const std::vector<QSize>& sizes,
                              const std::string& name) {
  std::vector<TPageSpec> pages;
  for (QSize size : sizes) pages.push_back({size.width(), size.height(), "", ""});
  return Write(folder, pages, {}, name);
}

std::string WriteLongChainFixture(const QTemporaryDir& folder, int pageCount, int chainLength) {
  std::vector<TPageSpec> pages(size_t(pageCount), TPageSpec{612, 792, "", ""});
  // Needs at least one page; a 496th page would be object 1000 and clash with the chain.
  pages[0].Link = "/A 1000 0 R";
  std::vector<std::pair<int, std::string>> objects;
  for (int i = 0; i < chainLength; ++i) {
    // A length of 3 gives 1000 -> 1001 -> 1002, the last without /Next.
    std::string next = i + 1 < chainLength ? " /Next " + std::to_string(1001 + i) + " 0 R" : "";
    objects.push_back({1000 + i, "<< /S /Named /N /NextPage" + next + " >>"});
  }
  return Write(folder, pages, objects, "chain.pdf");
}

std::string WriteEncryptedFixture(const QTemporaryDir& folder, const std::string& password) {
  TdxPDFDocument document;
  document.LoadFromFile(WriteLinkFixture(folder, "plain.pdf"));
  TdxPDFSecurityOptions options;
  options.Enabled = true;
  options.Algorithm = eatRC128Bit;
  // Differs from the user password, so the two can be told apart on opening.
  options.OwnerPassword = password + "-owner";
  options.UserPassword = password;
  document.SetSecurityOptions(options);
  std::string path = folder.filePath("encrypted.pdf").toStdString();
  document.SaveToFile(path);
  return path;
}

void ShowViewer(TdxPDFCustomViewer& viewer, int width, int height, bool smooth) {
  viewer.setFrameShape(QFrame::NoFrame);
  viewer.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewer.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewer.SetSmoothScrolling(smooth);
  viewer.resize(width, height);
  viewer.show();
  // Delivers the pending show and resize events before the test measures anything.
  QCoreApplication::processEvents();
}

QPoint PagePoint(TdxPDFCustomViewer& viewer, int pageIndex, float x, float y) {
  // For a link of the fixtures, (100, 75) is the middle of its rectangle.
  return viewer.ToViewerPoint(pageIndex, {x, y}).toPoint();
}

void ClickAt(TdxPDFCustomViewer& viewer, QPoint point) {
  QTest::mousePress(viewer.viewport(), Qt::LeftButton, {}, point);
  QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, {}, point);
}
