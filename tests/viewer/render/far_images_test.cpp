// The document's decoded images give their memory back when the view moves
// far from the pages that drew them.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/xobject.h"
#include "tests/support/image_pages_file.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/render/async_renderer.h"
#include "viewer/render/document_viewer_renderer.h"
#include "viewer/viewer_custom_document.h"

namespace {

constexpr int kFarImagePages = 30;

// Page i covered by image 100 + i, 64 x 64 gray of the value i.
std::string WriteFarImagesFixture(const QTemporaryDir& folder) {
  std::string path = folder.filePath("far-images.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << ImagePagesPdf(kFarImagePages, 1);
  return path;
}

TEST(FarImages, TheImageCacheGivesBackTheImagesOfPagesTheViewMovedFarFrom) {
  QTemporaryDir folder;
  TdxPDFViewer viewer;
  ShowViewer(viewer, 700, 600);
  viewer.LoadFromFile(WriteFarImagesFixture(folder));
  ASSERT_EQ(viewer.PageCount(), kFarImagePages);
  TdxPDFDocumentImageDataStorage& images = viewer.Document()->Repository()->ImageDataStorage();
  auto drawn = [&viewer] {
    for (int i = 0; i < viewer.PageCount(); ++i)
      if (viewer.IsPageVisible(i) &&
          !viewer.Renderer()->Storage().IsCached(i, viewer.GetRenderFactor(i)))
        return false;
    return true;
  };
  auto cached = [&images](int page) {
    TdxPDFDocumentImage* image = images.TryGetReference(100 + page);
    return image && images.Cache().Contains(image);
  };
  // The release after a move far comes once the pages there are drawn.
  auto released = [&](int count) {
    return [&, count] {
      TdxPDFDocumentViewerCustomRenderer* renderer = viewer.Renderer();
      auto* async = dynamic_cast<TdxPDFDocumentViewerAsyncRenderer*>(renderer);
      return drawn() && renderer->FarContentReleaseCount() == count && !renderer->HasTasks() &&
             (!async ||
              (async->Service().PendingCount() == 0 && async->Service().ActiveCount() == 0));
    };
  };
  ASSERT_TRUE(QTest::qWaitFor(drawn, 20000));
  ASSERT_TRUE(cached(0));

  viewer.SetCurrentPageIndex(kFarImagePages - 1);
  ASSERT_TRUE(QTest::qWaitFor(released(1), 20000));
  EXPECT_TRUE(cached(kFarImagePages - 1));
  // What stays is the images of the pages near the end.
  std::vector<int> kept;
  for (int i = 0; i < kFarImagePages; ++i)
    if (cached(i)) kept.push_back(i);
  ASSERT_FALSE(kept.empty());
  EXPECT_GE(kept.front(), kFarImagePages / 2);
  EXPECT_EQ(images.Cache().Count(), int(kept.size()));

  // Back at the start, the first page draws its image again.
  viewer.SetCurrentPageIndex(0);
  ASSERT_TRUE(QTest::qWaitFor(released(2), 20000));
  EXPECT_TRUE(cached(0));
  EXPECT_FALSE(cached(kFarImagePages - 1));
}

}  // namespace
