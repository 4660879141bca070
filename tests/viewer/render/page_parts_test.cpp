// A page too large to be drawn whole at the view's scale is drawn as the part
// of it near the view, and drawn again where the view moves.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <string>

#include "platform/gui/task_dispatcher.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/render/document_viewer_renderer.h"
#include "viewer/viewer_limits.h"

namespace {

int RedLeft(int width) {
  return std::max(0, width - 400);
}

// One page of the size (points), light blue, with a black 100-point square
// at its centre and a red one 300 points up, near the right edge.
std::string WriteBigPageFixture(const QTemporaryDir& folder, int width, int height) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) +
                           " " + std::to_string(height) + "] /Contents 4 0 R >>");
  const std::string w = std::to_string(width), h = std::to_string(height);
  builder.AddStream(4, "",
                    "0.8 0.9 1 rg 0 0 " + w + " " + h + " re f 0 g " +
                        std::to_string(width / 2 - 50) + " " + std::to_string(height / 2 - 50) +
                        " 100 100 re f 1 0 0 rg " + std::to_string(RedLeft(width)) +
                        " 300 100 100 re f");
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string path = folder.filePath("big-page.pdf").toStdString();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(builder.Bytes().data()),
             std::streamsize(builder.Bytes().size()));
  return path;
}

bool Drawn(TdxPDFViewer& viewer) {
  return QTest::qWaitFor(
      [&viewer] {
        return viewer.Renderer()->Storage().IsCached(0, viewer.GetRenderFactor(0)) &&
               !viewer.Renderer()->HasTasks();
      },
      20000);
}

// The pixel shown at a point of the page (page space).
QRgb Shown(TdxPDFViewer& viewer, float x, float y) {
  return viewer.viewport()->grab().toImage().pixel(PagePoint(viewer, 0, x, y));
}

// Brings the page-space point to the middle of the view.
void CentreOn(TdxPDFViewer& viewer, float x, float y) {
  const QPoint point = PagePoint(viewer, 0, x, y);
  const QRect client = viewer.ClientBounds();
  viewer.SetLeftPos(viewer.LeftPos() + point.x() - client.center().x());
  viewer.SetTopPos(viewer.TopPos() + point.y() - client.center().y());
}

class PageParts : public testing::Test {
 protected:
  void SetUp() override {
    if (!TdxTaskDispatcher::CanUseMultiThreading()) GTEST_SKIP() << "one processor";
  }
  QTemporaryDir FFolder;
};

TEST_F(PageParts, APageTooLargeToDrawWholeHoldsABitmapOfTheViewsSizeAndShowsItsPixels) {
  // (page width, height in points, zoom): bitmaps of 4800 x 4800 pixels, of
  // 46,667 pixels a side, and a strip 76,800 pixels long (both past the
  // largest bitmap side: the page showed white).
  const struct {
    int Width, Height, Zoom;
  } cases[] = {{3600, 3600, 100}, {7000, 7000, 500}, {200, 14400, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) + " at " +
                 std::to_string(c.Zoom));
    TdxPDFViewer viewer;
    ShowViewer(viewer, 700, 500);
    viewer.LoadFromFile(WriteBigPageFixture(FFolder, c.Width, c.Height));
    viewer.SetZoomFactor(c.Zoom);
    ASSERT_EQ(viewer.ZoomFactor(), c.Zoom);
    ASSERT_GT(int64_t(viewer.Page(0)->FBounds.width()) * viewer.Page(0)->FBounds.height(),
              TdxPDFViewerLimits::MaxWholePageBitmapPixels);
    // Three places: the top-left corner, the centre, the red square.
    const struct {
      float X, Y;
      QRgb Colour;
    } probes[] = {{20, float(c.Height - 20), qRgb(204, 229, 255)},
                  {float(c.Width / 2), float(c.Height / 2), qRgb(0, 0, 0)},
                  {float(RedLeft(c.Width) + 50), 350, qRgb(255, 0, 0)}};
    for (const auto& probe : probes) {
      CentreOn(viewer, probe.X, probe.Y);
      ASSERT_TRUE(Drawn(viewer));
      const TdxPDFDocumentViewerCacheItem* item = viewer.Renderer()->Storage().GetItem(0);
      ASSERT_TRUE(item);
      // At most the view and half of it again on each side, not the page.
      EXPECT_LE(int64_t(item->Bitmap.width()) * item->Bitmap.height(),
                int64_t(2 * 700 + 2) * (2 * 500 + 2));
      ASSERT_TRUE(item->Region);
      EXPECT_EQ(Shown(viewer, probe.X, probe.Y), probe.Colour) << probe.X << ", " << probe.Y;
    }
  }
}

TEST_F(PageParts, APageDrawnWholeStaysWhole) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 700, 500);
  viewer.LoadFromFile(WriteBigPageFixture(FFolder, 1000, 1000));
  viewer.SetZoomFactor(200);
  CentreOn(viewer, 500, 500);
  ASSERT_TRUE(Drawn(viewer));
  const TdxPDFDocumentViewerCacheItem* item = viewer.Renderer()->Storage().GetItem(0);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->Region);
  EXPECT_EQ(item->Bitmap.size(), viewer.Page(0)->FBounds.size());
  EXPECT_EQ(Shown(viewer, 500, 500), qRgb(0, 0, 0));
}

}  // namespace
