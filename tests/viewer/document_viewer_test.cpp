/*
 * Drives a real viewer widget over small generated PDFs and checks its pixels, its bitmap storage
 * and its change hooks. Most tests follow one path: write a fixture into the test's temporary
 * folder, load it, show the widget, set a zoom, then run the event loop until the visible pages
 * are cached at the wanted factor. That wait comes before the pixel checks because pages are
 * normally rendered in the background, and an earlier grab may show a placeholder. Tests of the
 * in-between state check it right after the change instead. The last test compares the screen with
 * a rendering by the command-line tool.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fstream>

#include "pdf/content/document_export.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/xobject.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "viewer/document_custom_viewer.h"
#include "viewer/render/async_renderer.h"
#include "viewer/render/page_bitmap.h"

namespace {

// Page i is filled with PageColor(i) and has a black 50-point square at its
// top-left corner. With a slow first page, page 1 draws a form of 200 filled
// pages 5,000 times: minutes of work unless cancelled.
std::string WriteFixture(const QTemporaryDir& folder, int pageCount, bool slowFirstPage) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page i is object 10 + 2i and its content stream the number after it, so page 3 is objects 16
  // and 17. Numbers below 10 stay free for the shared objects.
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  std::string form;
  // The red component alternates between 0 and 1, so successive fills differ in colour.
  for (int k = 0; k < 200; ++k) form += std::to_string(k % 2) + " 0.5 0.5 rg 0 0 612 792 re f\n";
  builder.AddStream(5, "/Type /XObject /Subtype /Form /BBox [0 0 612 792]", form);
  for (int i = 0; i < pageCount; ++i) {
    int page = 10 + 2 * i;
    builder.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                                std::to_string(page + 1) +
                                " 0 R /Resources << /XObject << /Fm 5 0 R >> >> >>");
    std::string content;
    // 5,000 draws of 200 fills make 1,000,000 full-page fills. They come before the page's own
    // fill, which covers them, so a slow page would end up looking like any other.
    if (i == 0 && slowFirstPage)
      for (int k = 0; k < 5000; ++k) content += "q /Fm Do Q\n";
    // The same cycle of three as in PageColor(); the two must change together.
    content += (i % 3 == 0 ? "1 0 0" : i % 3 == 1 ? "0 1 0" : "0 0 1");
    // PDF coordinates start at the bottom left, so a 50-point square from y = 742 ends at the
    // page's top edge, 792.
    content += " rg 0 0 612 792 re f 0 g 0 742 50 50 re f\n";
    builder.AddStream(page + 1, "", content);
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string path = folder.filePath("fixture.pdf").toStdString();
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned. Binary mode keeps line ends as built, since PDF
  // cross-references count bytes.
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

// Page i draws an image of its own over the whole page: 8 x 8 samples of
// gray level 8 * (i % 32), without filters; with text, "Page i" over it.
std::string WriteImagePages(const QTemporaryDir& folder, int pageCount, bool text = false) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Three objects a page: page 10 + 3i, content 11 + 3i, image 12 + 3i. The far-pages test looks
  // images up by that last number.
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(10 + 3 * i) + " 0 R ";
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  builder.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pageCount; ++i) {
    const int page = 10 + 3 * i;
    builder.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                                std::to_string(page + 1) + " 0 R /Resources << /XObject << /Im " +
                                std::to_string(page + 2) + " 0 R >> /Font << /F1 3 0 R >> >> >>");
    // An image fills the unit square, so the matrix stretches it to 612 x 792. The Q restores the
    // old matrix before the text is placed in points.
    builder.AddStream(page + 1, "",
                      "q 612 0 0 792 0 0 cm /Im Do Q\n" +
                          (text ? "BT /F1 48 Tf 72 600 Td (Page " + std::to_string(i) + ") Tj ET\n"
                                : std::string()));
    // Unfiltered 8-bit gray takes one byte a sample, hence 64 bytes for 8 x 8. The level peaks at
    // 8 * 31 = 248, which fits a byte, and repeats after 32 pages.
    builder.AddStream(page + 2,
                      "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8",
                      std::string(64, static_cast<char>(8 * (i % 32))));
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string path = folder.filePath("images.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

QRgb PageColor(int index) {
  return index % 3 == 0 ? qRgb(255, 0, 0) : index % 3 == 1 ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
}

// Without a frame the viewport is not inset in the widget, and without smooth scrolling a jump
// needs no wait for an animation. Running the events lets the show and resize take effect before
// the caller sets a zoom.
void Show(TdxPDFDocumentCustomViewer& viewer, int width, int height) {
  viewer.setFrameShape(QFrame::NoFrame);
  viewer.SetSmoothScrolling(false);
  viewer.resize(width, height);
  viewer.show();
  QCoreApplication::processEvents();
}

// Runs the event loop while it polls, so timers and queued completions are delivered, and returns
// as soon as the condition holds. The time is a ceiling, not a delay.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
  return QTest::qWaitFor(condition, milliseconds);
}

// Every visible page has its bitmap at the wanted factor.
bool VisiblePagesCurrent(TdxPDFDocumentCustomViewer& viewer) {
  // A bitmap left from another zoom does not count, as the factor is part of the question. With no
  // visible page the answer is true, so show the viewer and load a document first.
  for (int i = 0; i < viewer.PageCount(); ++i)
    if (viewer.IsPageVisible(i) &&
        !viewer.Renderer()->Storage().IsCached(i, viewer.GetRenderFactor(i)))
      return false;
  return true;
}

// Grabbing paints the viewport afresh, so the pixel reflects the state at this call. The point is
// in viewport coordinates, as the tests use page bounds.
QRgb PixelAt(TdxPDFDocumentCustomViewer& viewer, QPoint point) {
  return viewer.viewport()->grab().toImage().pixel(point);
}

class ViewerBase : public testing::Test {
 protected:
  // Without worker threads the viewer keeps its main-thread renderer, and the casts to the async
  // renderer in the tests below would not hold. A skip here also skips the test body.
  void SetUp() override {
    if (!TdxTaskDispatcher::CanUseMultiThreading()) GTEST_SKIP() << "one processor";
  }
  // Made anew for each test and removed with it. As a fixture member it outlives the viewers that
  // are local to a test body.
  QTemporaryDir FFolder;
};

TEST_F(ViewerBase, RendersTheVisiblePagesInTheBackgroundAndShowsThem) {
  TdxPDFDocumentCustomViewer viewer;
  ASSERT_TRUE(dynamic_cast<TdxPDFDocumentViewerAsyncRenderer*>(viewer.Renderer()));
  viewer.LoadFromFile(WriteFixture(FFolder, 6, false));
  Show(viewer, 500, 700);
  viewer.SetZoomFactor(50);
  ASSERT_EQ(viewer.PageCount(), 6);
  // 612 x 792 points at 96 dpi are 816 x 1056 pixels, and half of that at 50 %.
  EXPECT_EQ(viewer.Page(0)->FBounds.size(), QSize(408, 528));
  ASSERT_TRUE(WaitFor([&] { return VisiblePagesCurrent(viewer); }));
  // The visible pages and one row after them are wanted, nothing beyond.
  EXPECT_TRUE(viewer.Renderer()->Storage().IsWanted(viewer.Renderer()->EndVisiblePageIndex() + 1));
  EXPECT_FALSE(viewer.Renderer()->Storage().IsWanted(viewer.Renderer()->EndVisiblePageIndex() + 2));
  QRect page = viewer.Page(0)->FBounds;
  EXPECT_EQ(PixelAt(viewer, page.center()), PageColor(0));
  // The black square sits at the page's top-left corner.
  EXPECT_EQ(PixelAt(viewer, page.topLeft() + QPoint(5, 5)), qRgb(0, 0, 0));
  // At 50 % the 50-point square is about 33 pixels wide, so (5, 5) lies inside it and (40, 40)
  // outside.
  EXPECT_EQ(PixelAt(viewer, page.topLeft() + QPoint(40, 40)), PageColor(0));
}

// Once the view has moved far (not while it stays near), the pages far from
// it give back their decoded images and parsed commands, and the pages near
// it keep theirs; the pages shown keep their bitmaps. A far page read or
// drawn again parses its content again: the same text, the same pixels.
TEST_F(ViewerBase, FarPagesGiveBackTheirContentAndGetItBackTheSame) {
  TdxPDFDocumentCustomViewer viewer;
  viewer.LoadFromFile(WriteImagePages(FFolder, 40, true));
  Show(viewer, 500, 700);
  viewer.SetZoomFactor(50);
  auto* renderer = static_cast<TdxPDFDocumentViewerAsyncRenderer*>(viewer.Renderer());
  TdxPDFDocumentImageDataStorage& images = viewer.Document()->Repository()->ImageDataStorage();
  TdxPDFPageList* pages = viewer.Document()->Catalog()->Pages();
  // Current bitmaps alone are not enough: the row after the visible pages is wanted too and may
  // still be rendering, so the queues and running tasks must be empty as well.
  auto idle = [&] {
    return VisiblePagesCurrent(viewer) && !renderer->HasTasks() &&
           renderer->Service().PendingCount() == 0 && renderer->Service().ActiveCount() == 0;
  };
  // Missing page data and page data without commands both count as not parsed.
  auto parsed = [&](int index) {
    RefPtr<TdxPDFPageData> data = pages->GetPage(index)->LoadedPageData();
    return data && data->Commands();
  };
  // Image of page i: object 12 + 3 i.
  auto imageCached = [&](int index) {
    TdxPDFDocumentImage* image = images.TryGetReference(12 + 3 * index);
    return image && images.Cache().Contains(image);
  };
  auto text = [&](int index) {
    return TdxPDFRecognizedContent::Create(pages->GetPage(index), {rmText})->Text();
  };
  ASSERT_TRUE(WaitFor(idle));
  // A release that must not happen gives nothing to wait for, so the event loop runs a little
  // longer to let a wrong one show up.
  QTest::qWait(50);
  ASSERT_TRUE(parsed(0));
  EXPECT_TRUE(imageCached(0));
  EXPECT_EQ(renderer->FarContentReleaseCount(), 0);
  // The copy shares its pixels by reference count, so it stays valid after the storage drops the
  // bitmap.
  const QImage firstPage = renderer->Storage().GetBitmap(0);
  ASSERT_FALSE(firstPage.isNull());
  const std::u16string firstText = text(0);
  EXPECT_NE(firstText.find(u"Page 0"), std::u16string::npos);

  // A page further on: still near.
  viewer.MakePageVisible(renderer->EndVisiblePageIndex() + 1, false);
  ASSERT_TRUE(WaitFor(idle));
  QTest::qWait(50);
  EXPECT_EQ(renderer->FarContentReleaseCount(), 0);
  EXPECT_TRUE(parsed(0));
  EXPECT_TRUE(imageCached(0));

  // Far: once the pages there are drawn, the first page's content goes and
  // theirs stays.
  viewer.MakePageVisible(30, false);
  ASSERT_TRUE(WaitFor([&] { return renderer->FarContentReleaseCount() == 1 && idle(); }));
  EXPECT_FALSE(parsed(0));
  EXPECT_FALSE(imageCached(0));
  EXPECT_TRUE(parsed(30));
  EXPECT_TRUE(imageCached(30));
  // Must come before the text of page 0 is read again below, since reading parses the page anew.
  // Pages between 20 and 30 are left out because some may count as near.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(parsed(i) || imageCached(i)) << i;
  const QRect page = viewer.Page(30)->FBounds;
  const QRgb gray = PixelAt(viewer, page.center());
  // Page 30 is gray 240. The text sits well above the centre, so this pixel is the image's.
  EXPECT_EQ(qRed(gray), 8 * (30 % 32));
  EXPECT_EQ(qGreen(gray), qRed(gray));

  // The far page's text, read again.
  EXPECT_EQ(text(0), firstText);
  // Back at the start, the first page draws what it drew before.
  viewer.MakePageVisible(0, false);
  // Going back makes the surroundings of page 30 the far ones, which gives the second release.
  ASSERT_TRUE(WaitFor([&] { return renderer->FarContentReleaseCount() == 2 && idle(); }));
  EXPECT_TRUE(parsed(0));
  EXPECT_FALSE(parsed(30));
  const QImage again = renderer->Storage().GetBitmap(0);
  ASSERT_EQ(again.size(), firstPage.size());
  EXPECT_TRUE(again == firstPage);
}

TEST_F(ViewerBase, AZoomShowsStretchedPlaceholdersThenRendersAgain) {
  TdxPDFDocumentCustomViewer viewer;
  viewer.LoadFromFile(WriteFixture(FFolder, 3, false));
  Show(viewer, 500, 700);
  viewer.SetZoomFactor(40);
  ASSERT_TRUE(WaitFor([&] { return VisiblePagesCurrent(viewer); }));
  viewer.SetZoomFactor(60);
  // No event has run since the zoom changed, so these checks see the state before the new
  // rendering. A wait placed above them would let it finish.
  EXPECT_TRUE(viewer.IsZooming());
  EXPECT_FALSE(viewer.Renderer()->Storage().IsCached(0, 0.6f));
  EXPECT_FALSE(viewer.Renderer()->Storage().GetThumbnail(0).isNull());
  // The placeholder is the old bitmap stretched over the new bounds.
  QRect page = viewer.Page(0)->FBounds;
  EXPECT_EQ(PixelAt(viewer, page.center()), PageColor(0));
  EXPECT_EQ(PixelAt(viewer, page.topLeft() + QPoint(5, 5)), qRgb(0, 0, 0));
  // Both are needed: the zoom has to end, and the bitmaps at the new factor have to arrive.
  ASSERT_TRUE(WaitFor([&] { return !viewer.IsZooming() && VisiblePagesCurrent(viewer); }));
  EXPECT_TRUE(viewer.Renderer()->Storage().IsCached(0, 0.6f));
}

TEST_F(ViewerBase, ScrollingAwayFromASlowFirstPageCancelsIt) {
  TdxPDFDocumentCustomViewer viewer;
  viewer.LoadFromFile(WriteFixture(FFolder, 400, true));
  Show(viewer, 500, 700);
  viewer.SetZoomFactor(50);
  auto* renderer = static_cast<TdxPDFDocumentViewerAsyncRenderer*>(viewer.Renderer());
  // The slow page must really be running before the jump, or there would be nothing to cancel.
  ASSERT_TRUE(WaitFor([&] { return renderer->ActiveTaskCount() == 1; }));
  QTest::keyClick(&viewer, Qt::Key_End);
  EXPECT_EQ(viewer.SelPageIndex(), 399);
  EXPECT_FALSE(viewer.IsPageVisible(0));
  // Without the cancel the first page would hold the one slot for minutes.
  ASSERT_TRUE(WaitFor([&] { return VisiblePagesCurrent(viewer); }, 60000));
  EXPECT_EQ(PixelAt(viewer, viewer.Page(399)->FBounds.center()), PageColor(399));
}

TEST_F(ViewerBase, ClosingWithARenderInFlightIsClean) {
  QString path = QString::fromStdString(WriteFixture(FFolder, 2, true));
  // The first pass destroys the viewer with its document still open, the second closes the
  // document beforehand.
  for (bool closeDocumentFirst : {false, true}) {
    auto viewer = std::make_unique<TdxPDFDocumentCustomViewer>();
    viewer->LoadFromFile(path.toStdString());
    Show(*viewer, 400, 400);
    auto* renderer = static_cast<TdxPDFDocumentViewerAsyncRenderer*>(viewer->Renderer());
    ASSERT_TRUE(WaitFor([&] { return renderer->ActiveTaskCount() == 1; }));
    if (closeDocumentFirst) {
      viewer->CloseDocument();
      EXPECT_EQ(viewer->PageCount(), 0);
      EXPECT_FALSE(viewer->IsDocumentLoaded());
    }
    // The renderer pointer above belongs to the viewer and must not be used after this.
    viewer.reset();
    // Completions still queued for the gone viewer are dropped.
    QTest::qWait(20);
  }
}

TEST_F(ViewerBase, RotationDropsTheBitmapsOfTheOldRotation) {
  TdxPDFDocumentCustomViewer viewer;
  viewer.LoadFromFile(WriteFixture(FFolder, 2, false));
  Show(viewer, 600, 600);
  viewer.SetZoomFactor(50);
  ASSERT_TRUE(WaitFor([&] { return VisiblePagesCurrent(viewer); }));
  viewer.SetRotationAngle(raPlus90);
  // Checked before any event runs. Unlike a zoom, a rotation leaves no thumbnail either: stretched
  // over the new bounds, the old picture would be turned the wrong way.
  EXPECT_TRUE(viewer.Renderer()->Storage().GetBitmap(0).isNull());
  EXPECT_TRUE(viewer.Renderer()->Storage().GetThumbnail(0).isNull());
  EXPECT_EQ(viewer.Page(0)->FBounds.size(), QSize(528, 408));
  ASSERT_TRUE(WaitFor([&] { return VisiblePagesCurrent(viewer); }));
  // The square's corner is where the engine's own export at that angle puts it.
  QImage exported = WrapPageBitmap(TdxPDFDocumentExport::ExportToBitmapByZoomFactor(
      viewer.Document(), 0, raPlus90, nullptr, 0.5));
  // Equal sizes let the loop below use one corner offset in both images.
  ASSERT_EQ(exported.size(), viewer.Page(0)->FBounds.size());
  QRect page = viewer.Page(0)->FBounds;
  QImage shown = viewer.viewport()->grab().toImage();
  int blackCorners = 0;
  for (QPoint corner : {QPoint(5, 5), QPoint(page.width() - 6, 5), QPoint(5, page.height() - 6),
                        QPoint(page.width() - 6, page.height() - 6)}) {
    // The export's alpha is forced to 255, so that its colours can be compared with the opaque
    // grab.
    EXPECT_EQ(shown.pixel(page.topLeft() + corner), exported.pixel(corner) | 0xFF000000);
    blackCorners += shown.pixel(page.topLeft() + corner) == qRgb(0, 0, 0);
  }
  // Exactly one black corner, and not the top left one as checked next, shows that the content
  // turned along with the bounds.
  EXPECT_EQ(blackCorners, 1);
  EXPECT_EQ(shown.pixel(page.topLeft() + QPoint(5, 5)), PageColor(0));
}

// A screen of twice the density: bitmaps of twice the pixels, drawn at the
// page's logical size.
class TDoubleDensityViewer : public TdxPDFDocumentCustomViewer {
 public:
  double DevicePixelRatio() const override { return 2; }
};

TEST_F(ViewerBase, PagesAreRenderedAtTheDevicePixelRatio) {
  TDoubleDensityViewer viewer;
  viewer.LoadFromFile(WriteFixture(FFolder, 1, false));
  Show(viewer, 600, 600);
  viewer.SetZoomFactor(50);
  ASSERT_TRUE(WaitFor([&] { return VisiblePagesCurrent(viewer); }));
  // Zoom 0.5 times density 2 gives factor 1, so the bitmap has the full 816 x 1056 pixels while
  // its logical size stays 408 x 528.
  EXPECT_FLOAT_EQ(viewer.GetRenderFactor(0), 1.0f);
  QImage bitmap = viewer.Renderer()->Storage().GetBitmap(0);
  EXPECT_EQ(bitmap.size(), QSize(816, 1056));
  EXPECT_EQ(bitmap.deviceIndependentSize().toSize(), viewer.Page(0)->FBounds.size());
  EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
}

TEST_F(ViewerBase, TheMainThreadRendererPaintsPagesWithTheirLayer) {
  class TMainThreadViewer : public TdxPDFDocumentCustomViewer {
   public:
    // Chosen in the constructor, so the main-thread renderer is in place before a document is
    // loaded.
    TMainThreadViewer() { SetRenderContentInBackground(false); }
  } viewer;
  viewer.LoadFromFile(WriteFixture(FFolder, 2, false));
  Show(viewer, 500, 700);
  viewer.SetZoomFactor(50);
  // Waits for the end of the zoom and not for a bitmap; the cache is checked last, after the grab
  // has painted the page.
  ASSERT_TRUE(WaitFor([&] { return !viewer.IsZooming(); }));
  QRect page = viewer.Page(0)->FBounds;
  EXPECT_EQ(PixelAt(viewer, page.center()), PageColor(0));
  EXPECT_FALSE(viewer.ViewerPage(0)->IsInteractiveLayerDrawingLocked());
  EXPECT_TRUE(viewer.Renderer()->Storage().IsCached(0, 0.5f));
}

TEST(ViewerBaseOptions, RenderDelayClampsAndRendererChoice) {
  TdxPDFDocumentCustomViewer viewer;
  // Delays are held between 50 and 1000: 10 rises to 50, 5000 falls to 1000, and the bound itself
  // and 300 pass unchanged.
  for (auto [value, expected] :
       std::vector<std::pair<int, int>>{{10, 50}, {5000, 1000}, {1000, 1000}, {300, 300}}) {
    viewer.SetRenderContentDelay(value);
    EXPECT_EQ(viewer.RenderContentDelay(), expected) << value;
  }
  // Without threads switching background rendering on keeps the main-thread
  // renderer and raises nothing.
  TdxTaskDispatcher::SetMultiThreadingEnabled(false);
  {
    class TView : public TdxPDFDocumentCustomViewer {
     public:
      TView() { SetRenderContentInBackground(false); }
    };
    TView view;
    // False, as set by the constructor, so the call below asks for background rendering and has to
    // be refused.
    bool wasBackground = view.RenderContentInBackground();
    int events = 0;
    view.OnZoomFactorChanged = [&] { ++events; };
    view.SetRenderContentInBackground(!wasBackground);
    EXPECT_EQ(view.RenderContentInBackground(), wasBackground);
    EXPECT_EQ(events, 0);
  }
  // The switch is shared by the whole process. Left off, it would make later tests that need
  // threads skip.
  TdxTaskDispatcher::SetMultiThreadingEnabled(true);
}

// Which hooks a change set reaches, in order.
class THookViewer : public TdxPDFDocumentCustomViewer {
 public:
  // One letter for each hook call, so the string shows both which hooks ran and their order. The
  // overrides do not call the base versions.
  std::string Calls;

 protected:
  void PagesChanged() override { Calls += "P"; }
  void DocumentChangedHook() override { Calls += "A"; }
  void DocumentLoadedHook() override { Calls += "O"; }
  void ContentChanged() override { Calls += "C"; }
  void ResetDocumentView() override { Calls += "R"; }
};

// Data alone reaches C, and layout, interactive layer and data together reach P, R and C. With
// attachments and outlines also in the set, A and O follow P instead. The last case names outlines
// first and still expects A before O, so the order does not come from the caller.
TEST(ViewerBaseOptions, ChangeSetsReachTheirHooks) {
  struct {
    TdxPDFDocumentChanges Changes;
    const char* Expected;
  } cases[] = {
      {{dcLayout, dcData, dcAttachments, dcOutlines}, "PAO"},
      {{dcLayout, dcData, dcAttachments, dcOutlines, dcInteractiveLayer}, "PAO"},
      {{dcLayout, dcInteractiveLayer, dcData}, "PRC"},
      {{dcData}, "C"},
      {{dcModified}, ""},
      {{dcOutlines, dcAttachments}, "AO"},
  };
  for (const auto& c : cases) {
    // A new viewer for each case starts with empty calls, and its modified flag can only come from
    // this change set.
    THookViewer viewer;
    viewer.DocumentChanged(c.Changes);
    EXPECT_EQ(viewer.Calls, c.Expected);
    EXPECT_TRUE(viewer.Modified());
  }
}

// The view's pixels come from the same engine as qvpdf-tool's: this checks
// placement, rotation and scale against its rendering at the same scale.
TEST_F(ViewerBase, TheVisiblePageAgreesWithTheToolsRendering) {
  QV_REQUIRE_CORPUS();
  std::string file = TestCorpus::Root() + "/pdfjs/tracemonkey.pdf";
  TdxPDFDocumentCustomViewer viewer;
  viewer.LoadFromFile(file);
  Show(viewer, 900, 1100);
  // 100 % corresponds to 96 dpi, the resolution passed to the tool below.
  viewer.SetZoomFactor(100);
  ASSERT_TRUE(WaitFor([&] { return VisiblePagesCurrent(viewer); }));
  QString prefix = FFolder.filePath("tool-");
  TestProcess::TResult result =
      TestProcess::Run(TestProcess::Quote(QV_TOOL_PATH) + " render " + TestProcess::Quote(file) +
                       " --page 1 --dpi 96 --out " + TestProcess::Quote(prefix.toStdString()));
  ASSERT_EQ(result.Status, 0) << result.Err;
  QImage tool(prefix + "1.png");
  ASSERT_FALSE(tool.isNull());
  QRect page = viewer.Page(0)->FBounds;
  // The two may round a fractional page size differently, so one pixel of difference is accepted.
  ASSERT_LE(std::abs(tool.width() - page.width()), 1);
  ASSERT_LE(std::abs(tool.height() - page.height()), 1);
  QImage shown = viewer.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  tool = tool.convertToFormat(QImage::Format_RGB32);
  int64_t total = 0, count = 0, far = 0;
  // Every second pixel in both directions, a quarter of the page, within the size common to both
  // images.
  for (int y = 0; y < std::min(tool.height(), page.height()); y += 2)
    for (int x = 0; x < std::min(tool.width(), page.width()); x += 2) {
      QPoint at = page.topLeft() + QPoint(x, y);
      // Parts of the page outside the viewport are not in the grab; they are left out of the count
      // as well.
      if (!shown.rect().contains(at)) continue;
      QRgb a = shown.pixel(at), b = tool.pixel(x, y);
      // The sum of three channel differences, from 0 to 765.
      int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
              std::abs(qBlue(a) - qBlue(b));
      total += d;
      far += d > 96;
      ++count;
    }
  // Guards the divisions below and makes sure that enough of the page was on screen to judge.
  ASSERT_GT(count, 1000);
  // The mean catches a slight difference all over the page, the share of far pixels a strong one
  // in a few places, which the mean would hide.
  EXPECT_LT(double(total) / count, 3.0);
  EXPECT_LT(double(far) / count, 0.01);
}

}  // namespace
