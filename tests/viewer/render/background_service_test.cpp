// A render task draws the page it was queued for, whatever happens to the
// page list before it runs.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/xobject.h"
#include "tests/support/image_pages_file.h"
#include "tests/support/pdf_file_builder.h"
#include "viewer/render/background_service.h"

namespace {

// Page i filled with the gray value 40 * (i + 1).
std::string WriteGrayPages(const QTemporaryDir& folder, int count) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(10 + i) + " 0 R ";
  builder.AddObject(2,
                    "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i) {
    builder.AddObject(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " +
                                  std::to_string(50 + i) + " 0 R >>");
    builder.AddStream(50 + i, "", std::to_string(40 * (i + 1) / 255.0) + " g 0 0 100 100 re f");
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string path = folder.filePath("gray-pages.pdf").toStdString();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(builder.Bytes().data()),
             std::streamsize(builder.Bytes().size()));
  return path;
}

// Holds the service's one slot until let go, so that what is queued after it
// waits. Let go without ordering what the GUI thread did before: as with a
// user's edit while a render runs, nothing orders the edit before the task's
// reads, and a checker of threads sees any read of what the edit changed.
class THoldingTask : public IdxTask {
 public:
  TdxTaskCompletedStatus Run(const TdxTaskCancelStatus&) override {
    while (!Go.load(std::memory_order_relaxed)) QThread::msleep(1);
    return TdxTaskCompletedStatus::Success;
  }
  void OnComplete(TdxTaskCompletedStatus) override {}
  std::atomic<bool> Go{false};
};

int GrayOf(const QImage& image) {
  return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

TEST(BackgroundService, ATaskDrawsItsPageAfterTheListChanged) {
  QTemporaryDir folder;
  const std::string file = WriteGrayPages(folder, 3);
  struct TCase {
    const char* Name;
    std::function<void(TdxPDFDocument&)> Edit;
  };
  const TCase cases[] = {
      {"the page before it deleted", [](TdxPDFDocument& d) { d.Pages().Delete(0); }},
      {"the page itself deleted", [](TdxPDFDocument& d) { d.Pages().Delete(1); }},
      {"the page moved to the end", [](TdxPDFDocument& d) { d.Pages().Move(1, 2); }},
  };
  for (const TCase& c : cases)
    for (bool bySize : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (bySize ? ", by size" : ", by scale"));
      TdxPDFDocument document;
      document.LoadFromFile(file);
      ASSERT_EQ(document.Pages().Count(), 3);
      TdxPDFBackgroundService service;
      QImage drawn;
      int completed = 0;
      service.OnRenderingComplete = [&](int, float, const QImage& bitmap,
                                        const std::optional<QRect>&) {
        drawn = bitmap;
        ++completed;
      };
      auto hold = std::make_shared<THoldingTask>();
      service.Run(hold);
      TdxPDFRenderPageSnapshot snapshot;
      snapshot.Document = &document;
      snapshot.DocumentState = document.State();
      snapshot.Page = RefPtr<TdxPDFPage>(document.Catalog()->Pages()->GetPage(1));
      snapshot.PageIndex = 1;
      snapshot.PixelSize = QSize(50, 50);
      snapshot.Scale = 0.5f;
      if (bySize)
        service.AddRenderingBySizeTask(snapshot, 50);
      else
        service.AddRenderingByScaleFactorTask(snapshot, 0.5f);
      // The list changes while the task waits for its turn; the task still
      // draws the page it was given (the second page's gray, 80).
      c.Edit(document);
      hold->Go.store(true, std::memory_order_relaxed);
      ASSERT_TRUE(QTest::qWaitFor([&] { return completed == 1; }, 20000));
      ASSERT_FALSE(drawn.isNull());
      EXPECT_NEAR(GrayOf(drawn), 80, 2);
    }
}

// A thumbnail of a page nobody had parsed gives back what it read for it:
// the page's commands and the image only it draws. A page the view drew
// keeps both. Drawn again from what it reads anew, the thumbnail is the same.
TEST(BackgroundService, AThumbnailOfAPageNobodyParsedGivesBackWhatItRead) {
  QTemporaryDir folder;
  const std::string file = folder.filePath("images.pdf").toStdString();
  std::ofstream(file, std::ios::binary) << ImagePagesPdf(3, 60);
  TdxPDFDocument document;
  document.LoadFromFile(file);
  TdxPDFPageList* pages = document.Catalog()->Pages();
  TdxPDFDocumentImageDataStorage& images = document.Repository()->ImageDataStorage();
  auto parsed = [&](int index) {
    RefPtr<TdxPDFPageData> data = pages->GetPage(index)->LoadedPageData();
    return data && data->Commands();
  };
  auto cached = [&](int index) {
    TdxPDFDocumentImage* image = images.TryGetReference(100 + index);
    return image && images.Cache().Contains(image);
  };
  // The view's page.
  ASSERT_TRUE(TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 1, ra0, nullptr, 0.5));
  ASSERT_TRUE(parsed(1) && cached(1));
  TdxPDFBackgroundService service;
  std::map<int, QImage> drawn;
  service.OnRenderingComplete = [&](int index, float, const QImage& bitmap,
                                    const std::optional<QRect>&) { drawn[index] = bitmap; };
  auto thumbnail = [&](int index) {
    TdxPDFRenderPageSnapshot snapshot;
    snapshot.Document = &document;
    snapshot.DocumentState = document.State();
    snapshot.Page = RefPtr<TdxPDFPage>(pages->GetPage(index));
    snapshot.PageIndex = index;
    service.AddRenderingBySizeTask(snapshot, 60);
  };
  thumbnail(0);
  thumbnail(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.size() == 2; }, 20000));
  EXPECT_FALSE(parsed(0));
  EXPECT_FALSE(cached(0));
  EXPECT_TRUE(parsed(1));
  EXPECT_TRUE(cached(1));
  const QImage first = drawn[0];
  ASSERT_FALSE(first.isNull());
  EXPECT_NEAR(GrayOf(first), 0, 2);
  drawn.clear();
  thumbnail(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.size() == 1; }, 20000));
  EXPECT_EQ(drawn[0], first);
}

}  // namespace
