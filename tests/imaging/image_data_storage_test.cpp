#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/image_data_sources.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "tests/imaging/image_test_support.h"

namespace {

// Counts the rows the chain delivers.
class TCountingRows : public IdxPDFImageScanlineSource {
 public:
  TCountingRows(int components, uint8_t value) : FComponents(components), FValue(value) {}
  int GetComponentCount() const override { return FComponents; }
  bool HasAlpha() const override { return false; }
  void ReadNextScanline(std::span<uint8_t> buffer) override {
    std::memset(buffer.data(), FValue + FRows, buffer.size());
    ++FRows;
  }
  int FComponents;
  uint8_t FValue;
  int FRows = 0;
};

TEST(ImageDataStorage, DestroyedImagesLeaveTheCache) {
  TImageRepository files;
  files.AddImage(5, "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                 std::string(16, '\x11'));
  TdxPDFDocumentImageDataStorage& storage = files.Repository()->ImageDataStorage();
  {
    RefPtr<TdxPDFDocumentImage> image = files.Image(5);
    TdxPDFImageCacheItem item =
        storage.GetImage(image.get(), TdxPDFImageParameters::Create({4, 4}, true, true));
    ASSERT_FALSE(item.IsNull());
    EXPECT_EQ(storage.TryGetReference(5), image.get());
    EXPECT_EQ(storage.Cache().Count(), 1);
    TdxPDFImageRaster raster = TdxPDFImageRasterizer::CreateRaster(item.FData.get());
    EXPECT_EQ(RasterPixels(raster)[0], 0x11);
    TdxPDFRepositoryObjects::ReleaseResolvedObjects(files.Repository());
  }
  EXPECT_EQ(storage.TryGetReference(5), nullptr);
  EXPECT_EQ(storage.Cache().Count(), 0);
}

// Between pages a one-pass renderer frees the rasters and the samples the image
// keeps; the image stays known and draws the same again.
TEST(ImageDataStorage, ReleasedDecodedDataIsDecodedAgain) {
  TImageRepository files;
  files.AddImage(6, "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                 std::string(16, '\x3C'));
  TdxPDFDocumentImageDataStorage& storage = files.Repository()->ImageDataStorage();
  RefPtr<TdxPDFDocumentImage> image = files.Image(6);
  const TdxPDFImageParameters parameters = TdxPDFImageParameters::Create({4, 4}, true, true);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    TdxPDFImageCacheItem item = storage.GetImage(image.get(), parameters);
    ASSERT_FALSE(item.IsNull());
    EXPECT_TRUE(image->HasStoredSamples());
    TdxPDFImageRaster raster = TdxPDFImageRasterizer::CreateRaster(item.FData.get());
    EXPECT_EQ(RasterPixels(raster)[0], 0x3C);
    EXPECT_EQ(RasterPixels(raster).end()[-4], 0x3C);  // the last pixel's red
    storage.ReleaseDecodedData();
    EXPECT_FALSE(image->HasStoredSamples());
    EXPECT_EQ(storage.Cache().Count(), 0);
    EXPECT_EQ(storage.TryGetReference(6), image.get());
  }
}

// Drawing each page once, an image whose raster is cached drops its samples.
TEST(ImageDataStorage, SinglePassKeepsOnlyTheRaster) {
  TImageRepository files;
  files.AddImage(7, "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                 std::string(4, '\x70'));
  TdxPDFDocumentImageDataStorage& storage = files.Repository()->ImageDataStorage();
  storage.SetSinglePass(true);
  RefPtr<TdxPDFDocumentImage> image = files.Image(7);
  for (TdxSize size : {TdxSize{2, 2}, TdxSize{4, 4}}) {
    TdxPDFImageCacheItem item =
        storage.GetImage(image.get(), TdxPDFImageParameters::Create(size, true, true));
    ASSERT_FALSE(item.IsNull());
    EXPECT_FALSE(image->HasStoredSamples());
    TdxPDFImageRaster raster = TdxPDFImageRasterizer::CreateRaster(item.FData.get());
    EXPECT_EQ(RasterPixels(raster).end()[-4], 0x70);  // the last pixel's red
  }
}

// The images drawn only on pages far from the view are given back (raster
// and samples); one drawn on many pages, or by no page, stays; a far image
// drawn again is decoded again and noted again.
TEST(ImageDataStorage, ImagesOfFarPagesAreGivenBack) {
  TImageRepository files;
  for (int number = 20; number <= 23; ++number)
    files.AddImage(number, "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                   std::string(16, char(number)));
  TdxPDFDocumentImageDataStorage& storage = files.Repository()->ImageDataStorage();
  const TdxPDFImageParameters parameters = TdxPDFImageParameters::Create({4, 4}, true, true);
  int pageKeys[10] = {};
  const void* near = &pageKeys[0];
  const void* far = &pageKeys[1];
  RefPtr<TdxPDFDocumentImage> onFar = files.Image(20), onBoth = files.Image(21),
                              onMany = files.Image(22), onNone = files.Image(23);
  storage.GetImage(onFar.get(), parameters, far);
  storage.GetImage(onBoth.get(), parameters, far);
  storage.GetImage(onBoth.get(), parameters, near);
  for (int page = 1; page <= int(TdxPDFDocumentImageDataStorage::PagesNoted) + 1; ++page)
    storage.GetImage(onMany.get(), parameters, &pageKeys[page]);
  storage.GetImage(onNone.get(), parameters, nullptr);
  ASSERT_EQ(storage.Cache().Count(), 4);
  const int64_t oneImage = storage.Cache().Size() / 4;
  ASSERT_GT(oneImage, 0);
  EXPECT_TRUE(onFar->HasStoredSamples());
  auto isFar = [near](const void* page) { return page != near; };
  EXPECT_EQ(storage.ReleaseImagesOfFarPages(isFar), oneImage);
  EXPECT_FALSE(storage.Cache().Contains(onFar.get()));
  EXPECT_FALSE(onFar->HasStoredSamples());
  for (TdxPDFDocumentImage* kept : {onBoth.get(), onMany.get(), onNone.get()})
    EXPECT_TRUE(storage.Cache().Contains(kept)) << kept->Number();
  EXPECT_EQ(storage.TryGetReference(20), onFar.get());
  // Nothing more to give back until a far page draws again.
  EXPECT_EQ(storage.ReleaseImagesOfFarPages(isFar), 0);
  TdxPDFImageCacheItem again = storage.GetImage(onFar.get(), parameters, far);
  ASSERT_FALSE(again.IsNull());
  EXPECT_EQ(RasterPixels(TdxPDFImageRasterizer::CreateRaster(again.FData.get()))[0], 20);
  EXPECT_EQ(storage.ReleaseImagesOfFarPages(isFar), oneImage);
}

// Bands of a large transparent image are kept: drawn again, they are not decoded again,
// and a band asked for before the ones above it still holds its own rows.
TEST(ImageDataStorage, SectionsAreKeptAndHoldTheirOwnRows) {
  auto color = std::make_shared<TCountingRows>(3, 10);
  auto mask = std::make_shared<TCountingRows>(1, 200);
  TdxPDFTransparentImageDataSource source(color, mask, 2);
  std::vector<uint8_t> band(2 * 4 * 2);
  source.ReadSection(band, 2, 1);
  EXPECT_EQ(color->FRows, 4);
  EXPECT_EQ(band[0], 12);  // rows 2 and 3: the first band was read before it
  EXPECT_EQ(band[3], 202);
  source.ReadSection(band, 2, 0);
  source.ReadSection(band, 2, 1);
  EXPECT_EQ(color->FRows, 4);
  EXPECT_EQ(band[0], 12);
  source.ReadSection(band, 2, 0);
  EXPECT_EQ(band[0], 10);
}

}  // namespace
