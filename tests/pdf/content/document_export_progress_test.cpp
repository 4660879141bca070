// Page exports that report their progress, and the multi-page TIFF held by
// an image.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/gp_image_handle.h"
#include "platform/progress_helper.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"

namespace {

class TRecorder : public IdxProgress {
 public:
  void OnProgress(void* sender, int percent) override {
    Senders.push_back(sender);
    Percents.push_back(percent);
  }
  std::vector<void*> Senders;
  std::vector<int> Percents;
};

// Pages of 40 x 20 points, the first filled black, the others empty.
std::unique_ptr<TdxPDFDocument> Document(int pages) {
  TPdfFileBuilder builder("1.7");
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const int page = 3 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    builder.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 20] /Contents " +
                                std::to_string(page + 1) + " 0 R >>");
    builder.AddStream(page + 1, "", i == 0 ? "0 0 40 20 re f" : "");
  }
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2,
                    "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  auto document = std::make_unique<TdxPDFDocument>();
  TMemoryStream stream(builder.Bytes());
  document->LoadFromStream(stream);
  return document;
}

}  // namespace

TEST(ExportProgress, HelperSharesStagesAndTasks) {
  TRecorder recorder;
  int sender = 0;
  TdxProgressHelper progress(&recorder, &sender, 2);
  progress.BeginStage(4);
  progress.NextTask();
  progress.NextTask(10);  // past the count: the stage is full
  progress.EndStage();
  progress.BeginStage(0);
  progress.EndStage();
  progress.EndStage();  // past the last stage: nothing more
  EXPECT_EQ(recorder.Percents, (std::vector<int>{13, 50, 100}));
  EXPECT_EQ(recorder.Senders.front(), &sender);
  // Without a handler nothing is reported, and nothing fails.
  TdxProgressHelper silent(nullptr, nullptr);
  silent.BeginStage(1);
  silent.NextTask();
  silent.EndStage();
}

TEST(ExportProgress, FolderAndTIFFExportsReportEachPage) {
  auto document = Document(3);
  const std::string folder = ::testing::TempDir() + "qv_export_progress";
  TRecorder pages;
  EXPECT_TRUE(
      TdxPDFDocumentExport::ExportToBitmaps(document.get(), folder, "p", ra0, 0.75, &pages));
  EXPECT_EQ(pages.Percents, (std::vector<int>{33, 67, 100}));
  EXPECT_EQ(pages.Senders.front(), document.get());
  std::filesystem::remove_all(folder);

  TRecorder tiff;
  const std::string file = ::testing::TempDir() + "qv_export_progress.tif";
  EXPECT_TRUE(TdxPDFDocumentExport::ExportToTIFF(document.get(), file, ra0, 0.75, &tiff));
  EXPECT_EQ(tiff.Percents, (std::vector<int>{33, 67, 100}));
  std::remove(file.c_str());
}

TEST(ExportProgress, TIFFIntoAnImageHoldsEveryPage) {
  auto document = Document(3);
  std::unique_ptr<TdxGPImageHandle> image;
  TRecorder recorder;
  ASSERT_TRUE(TdxPDFDocumentExport::ExportToTIFF(document.get(), image, ra0, &recorder, 0.75));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(recorder.Percents.back(), 100);
  // The first frame's pixels: the black page, one pixel per point.
  EXPECT_EQ(image->Width(), 40);
  EXPECT_EQ(image->Height(), 20);
  EXPECT_EQ(image->GetPixel(20, 10) & 0xFFFFFF, 0u);
  EXPECT_EQ(image->DataFormat(), dxImageTiff);
  // The source data is the whole TIFF, one directory per page.
  const std::string file = ::testing::TempDir() + "qv_export_image.tif";
  {
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(image->SourceData().data(), 1, image->SourceData().size(), out);
    std::fclose(out);
  }
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  EXPECT_EQ(TIFFNumberOfDirectories(tiff), 3);
  TIFFClose(tiff);
  std::remove(file.c_str());

  // Nothing to draw: false and no image.
  TdxPDFDocument empty;
  EXPECT_FALSE(TdxPDFDocumentExport::ExportToTIFF(&empty, image, ra0, nullptr, 0.75));
  EXPECT_EQ(image, nullptr);
}
