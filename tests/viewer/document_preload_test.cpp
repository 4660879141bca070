#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "pdf/document/document.h"
#include "tests/support/render_agreement.h"
#include "tests/viewer/navigation/navigation_fixture.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/document_preload.h"
#include "viewer/render/document_viewer_renderer.h"

namespace {

bool WaitDone(TdxPDFDocumentPreload& preload) {
  return QTest::qWaitFor([&] { return preload.IsDone(); }, 20000);
}

RenderAgreement::TGrayImage PreloadGray(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  RenderAgreement::TGrayImage result;
  result.Width = rgb.width();
  result.Height = rgb.height();
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb pixel = rgb.pixel(x, y);
      result.Pixels.push_back(static_cast<uint8_t>(
          std::lround(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel))));
    }
  return result;
}

class DocumentPreload : public ::testing::Test {
 protected:
  QTemporaryDir FFolder;
};

// The view takes the document and the first page drawn on the thread: the
// page is shown from that drawing (it is not drawn again), and its pixels
// are the tool's.
TEST_F(DocumentPreload, TheViewTakesTheDocumentAndTheFirstPageDrawnForIt) {
  const std::string file = WriteNavigationFixture(FFolder, 5, false, {});
  TdxPDFDocumentPreload preload(file);
  ASSERT_TRUE(WaitDone(preload));
  TdxPDFViewer viewer;
  ShowViewer(viewer, 600, 700);
  int loaded = 0;
  viewer.OnDocumentLoaded = [&](TdxPDFDocument*, const TdxPDFDocumentLoadInfo& info) {
    ++loaded;
    EXPECT_EQ(info.FileName, file);
  };
  ASSERT_TRUE(viewer.LoadPreloaded(preload));
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(viewer.IsDocumentLoaded());
  EXPECT_EQ(viewer.PageCount(), 5);
  EXPECT_EQ(viewer.CurrentPageIndex(), 0);
  EXPECT_EQ(viewer.Document()->LoadInfo().FileName, file);
  const QImage drawn = viewer.Renderer()->Storage().GetThumbnail(0);
  ASSERT_FALSE(drawn.isNull());
  // 200 x 300 points at 96 pixels an inch.
  EXPECT_EQ(drawn.size(), QSize(267, 400));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !viewer.Renderer()->Storage().GetBitmap(0).isNull(); }, 20000));
  EXPECT_EQ(viewer.Renderer()->Storage().GetBitmap(0).cacheKey(), drawn.cacheKey());
  const RenderAgreement::TGrayImage tool =
      RenderAgreement::RenderWithTool(QV_TOOL_PATH, file, 1, 96, FFolder.path().toStdString());
  ASSERT_FALSE(tool.IsEmpty());
  EXPECT_LE(RenderAgreement::BlockDifference(PreloadGray(drawn), tool), RenderAgreement::Tolerance);
  // The document is the view's like any loaded one: the next pages draw.
  viewer.GoToLastPage();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !viewer.Renderer()->Storage().GetBitmap(4).isNull(); }, 20000));
  // Taken once.
  EXPECT_EQ(preload.TakeDocument(), nullptr);
}

// A view at another zoom does not show the drawing: it draws the page itself.
TEST_F(DocumentPreload, AFirstPageDrawnAtAnotherSizeIsNotShown) {
  const std::string file = WriteNavigationFixture(FFolder, 2, false, {});
  TdxPDFDocumentPreload preload(file);
  ASSERT_TRUE(WaitDone(preload));
  TdxPDFViewer viewer;
  ShowViewer(viewer, 600, 700);
  viewer.SetZoomFactor(150);
  ASSERT_TRUE(viewer.LoadPreloaded(preload));
  EXPECT_TRUE(viewer.Renderer()->Storage().GetThumbnail(0).isNull());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !viewer.Renderer()->Storage().GetBitmap(0).isNull(); }, 20000));
  // 200 points at 96 pixels an inch and 150 %, within the layout's rounding.
  EXPECT_NEAR(viewer.Renderer()->Storage().GetBitmap(0).width(), 400, 1);
}

// The thread asks nothing: a file that fails, or wants a password, leaves
// no document and the view untouched.
TEST_F(DocumentPreload, AFileThatDoesNotLoadLeavesNoDocument) {
  const std::string encrypted = WriteEncryptedFixture(FFolder, "secret");
  const std::string notPdf = FFolder.filePath("no.pdf").toStdString();
  {
    QFile file(QString::fromStdString(notPdf));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no PDF at all");
  }
  const std::string missing = FFolder.filePath("missing.pdf").toStdString();
  const std::string shown = WriteNavigationFixture(FFolder, 3, false, {});
  for (const std::string& name : {encrypted, notPdf, missing}) {
    SCOPED_TRACE(name);
    TdxPDFViewer viewer;
    int asked = 0;
    viewer.OnGetPassword = [&](TdxPDFCustomViewer*, std::string&) {
      ++asked;
      return false;
    };
    ShowViewer(viewer, 400, 400);
    viewer.LoadFromFile(shown);
    TdxPDFDocumentPreload preload(name);
    ASSERT_TRUE(WaitDone(preload));
    EXPECT_FALSE(viewer.LoadPreloaded(preload));
    EXPECT_EQ(viewer.PageCount(), 3);
    EXPECT_EQ(viewer.Document()->LoadInfo().FileName, shown);
    EXPECT_EQ(asked, 0);
  }
}

// The news of the end reaches the receiver on its thread, once; never when
// the receiver or the preload is gone first.
TEST_F(DocumentPreload, TheEndIsToldOnlyToAReceiverThatLives) {
  const std::string file = WriteNavigationFixture(FFolder, 2, false, {});
  {
    TdxPDFDocumentPreload preload(file, false);
    auto receiver = std::make_unique<QObject>();
    int told = 0;
    preload.WhenDone(receiver.get(), [&] { ++told; });
    EXPECT_EQ(told, 0);
    preload.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told > 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);
    // Asked again when done: told at once.
    preload.WhenDone(receiver.get(), [&] { ++told; });
    EXPECT_EQ(told, 2);
  }
  {
    TdxPDFDocumentPreload preload(file, false);
    auto receiver = std::make_unique<QObject>();
    bool told = false;
    preload.WhenDone(receiver.get(), [&] { told = true; });
    receiver.reset();
    preload.Start();
    ASSERT_TRUE(WaitDone(preload));
    QTest::qWait(20);
    EXPECT_FALSE(told);
  }
  // Gone while it reads (or just after): the thread is stopped and waited for.
  for (bool started : {false, true}) {
    QObject receiver;
    bool told = false;
    auto preload = std::make_unique<TdxPDFDocumentPreload>(file, false);
    preload->WhenDone(&receiver, [&] { told = true; });
    if (started) preload->Start();
    preload.reset();
    QTest::qWait(20);
    EXPECT_FALSE(told);
  }
}

}  // namespace
