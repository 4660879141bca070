/*
 * Tests the cache of decoded images with fake images that need no real picture data. A fake image
 * counts its decodes and returns rows filled with 7, so a test can tell a hit from a new decode
 * and check that the pixels were really built. The cases cover reuse, replacement, eviction by
 * capacity, failing images and use from several threads. Sizes are in bytes, with one byte per
 * gray pixel and rows padded to a multiple of 4.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "imaging/image_data_cache.h"
#include "platform/invalid_graphic.h"

namespace {

// Gray rows of one value; optionally keeps bands, optionally fails its first fill.
class TFakeRows : public IdxPDFImageScanlineSource {
 public:
  TFakeRows(int64_t stride, bool fail) : FStride(stride), FFail(fail) {}
  int GetComponentCount() const override { return 1; }
  bool HasAlpha() const override { return false; }
  void ReadNextScanline(std::span<uint8_t> buffer) override { FillBuffer(buffer, 1); }
  void FillBuffer(std::span<uint8_t> buffer, int) override {
    // The flag is never cleared, so the same object throws on each fill. Only another decode of
    // the image can give rows that work.
    if (FFail) throw std::bad_alloc();
    std::memset(buffer.data(), 7, buffer.size());
  }

 private:
  int64_t FStride;
  bool FFail;
};

// Adds the section interface to the same rows, so that the cache can meet an image that is read in
// bands.
class TFakeSectionRows : public TFakeRows, public IdxPDFImageSectionScanlineSource {
 public:
  using TFakeRows::TFakeRows;
  void ReadSection(std::span<uint8_t> buffer, int rows, int) override { FillBuffer(buffer, rows); }
};

// An image whose data is a gray raster of the requested size; counts its decodes.
class TFakeImage : public IdxPDFDocumentImage {
 public:
  explicit TFakeImage(bool sections = false, int failures = 0, bool invalid = false)
      : FSections(sections), FFailures(failures), FInvalid(invalid) {}
  TdxPDFImageData GetImageData(const TdxPDFImageParameters& parameters, bool) override {
    // Counted before anything can fail, so refused and failing attempts show up in the number too.
    ++FDecodes;
    if (FInvalid) throw EdxInvalidGraphic();
    // Rounds up to a multiple of 4: 800 stays 800, 801 becomes 804 and 10 becomes 12.
    const int64_t stride = (int64_t(parameters.FSize.Width) + 3) / 4 * 4;
    const bool fail = FFailures > 0;
    // Each decode uses up one failure. With a count of 1 the first decode returns rows that throw
    // and the second returns good ones.
    if (fail) --FFailures;
    TdxPDFImageScanlineSourcePtr rows;
    if (FSections)
      rows = std::make_shared<TFakeSectionRows>(stride, fail);
    else
      rows = std::make_shared<TFakeRows>(stride, fail);
    return TdxPDFImageData::Create(rows, parameters.FSize, stride, pfGray8bit);
  }
  int GetBitsPerComponent() const override { return 8; }
  int GetComponentCount() const override { return 1; }
  int GetHeight() const override { return 1; }
  int GetWidth() const override { return 1; }
  bool GetSMaskInData() const override { return false; }
  bool HasMask() const override { return false; }

  // Atomic because several threads can decode the same image at once.
  std::atomic<int> FDecodes{0};

 private:
  bool FSections;
  int FFailures;
  bool FInvalid;
};

TdxPDFImageParameters Request(int width, int height, bool scalable = true) {
  return TdxPDFImageParameters::Create({width, height}, true, scalable);
}

TEST(ImageDataCache, HitsReuseLargerRastersAndMissesReplace) {
  // A capacity of 0 doesn't limit the cache here: the first raster of 480000 bytes is kept.
  TdxPDFImageDataCache cache(0);
  TFakeImage image;
  TdxPDFImageCacheItem first = cache.GetImage(&image, Request(800, 600));
  ASSERT_FALSE(first.IsNull());
  EXPECT_FALSE(first.FShouldDispose);
  EXPECT_EQ(cache.Size(), 800 * 600);
  TdxPDFImageCacheItem smaller = cache.GetImage(&image, Request(400, 300));
  EXPECT_EQ(smaller.FData, first.FData);
  EXPECT_EQ(image.FDecodes, 1);
  // One pixel wider than the kept raster is enough for a miss. The new raster replaces the old one
  // under the same image, so the count stays 1 and the size becomes 804 * 600 = 482400, not the
  // sum of both.
  TdxPDFImageCacheItem wider = cache.GetImage(&image, Request(801, 600));
  EXPECT_NE(wider.FData, first.FData);
  EXPECT_EQ(image.FDecodes, 2);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.Size(), 804 * 600);
  // The item handed out before stays usable after its replacement.
  EXPECT_EQ(first.FData->Size(), (TdxSize{800, 600}));
  auto* raster = dynamic_cast<TdxPDFImageDataRasterCacheItem*>(first.FData.get());
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->Data()[0], 7);
}

TEST(ImageDataCache, SequencesOfInsertHitTrimAndOversize) {
  struct TStep {
    int Image;  // 0 to 3
    int Width, Height;
    bool Scalable;
    // True when the item is for one use by the caller and isn't kept by the cache.
    bool ExpectDispose;
    int ExpectCount;
    int64_t ExpectSize;
  };
  struct TCase {
    const char* Name;
    int64_t Capacity;
    std::vector<TStep> Steps;
  };
  // In the first case 20 * 10 = 200 bytes exceed the capacity of 100, so nothing is kept. In the
  // second, 1000 + 1000 + 1500 = 3500 exceed 3000, and dropping the oldest leaves 2500. In the
  // last, 8000 * 7000 = 56000000 bytes stay despite a capacity of 1000, until the next insertion
  // trims the cache to its own 500.
  const TCase cases[] = {
      {"a source item for one use", 100, {{0, 20, 10, true, true, 0, 0}}},
      {"two fit, a third evicts the oldest",
       3000,
       {{0, 100, 10, true, false, 1, 1000},
        {1, 100, 10, true, false, 2, 2000},
        {2, 100, 15, true, false, 2, 2500},
        {1, 100, 10, true, false, 2, 2500}}},
      {"a hit moves nothing: eviction follows the oldest use",
       2500,
       {{0, 100, 10, true, false, 1, 1000},
        {1, 100, 10, true, false, 2, 2000},
        {0, 100, 10, true, false, 2, 2000},
        {2, 100, 10, true, false, 2, 2000}}},
      {"a large banded image stays, then leaves at the next trim",
       1000,
       {{3, 8000, 7000, false, false, 1, 56000000}, {0, 100, 5, true, false, 1, 500}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxPDFImageDataCache cache(c.Capacity);
    // Only image 3 offers sections. Cache and images are made anew for each case, so no state
    // carries over.
    TFakeImage images[4] = {TFakeImage(), TFakeImage(), TFakeImage(), TFakeImage(true)};
    for (const TStep& step : c.Steps) {
      TdxPDFImageCacheItem item =
          cache.GetImage(&images[step.Image], Request(step.Width, step.Height, step.Scalable));
      ASSERT_FALSE(item.IsNull());
      EXPECT_EQ(item.FShouldDispose, step.ExpectDispose);
      EXPECT_EQ(cache.Count(), step.ExpectCount);
      EXPECT_EQ(cache.Size(), step.ExpectSize);
    }
  }
}

TEST(ImageDataCache, RemoveClearAndFailures) {
  TdxPDFImageDataCache cache(0);
  TFakeImage image, other;
  cache.GetImage(&image, Request(10, 10));
  // Removing an image that was never cached must leave the other entries alone.
  cache.RemoveItem(&other);
  EXPECT_EQ(cache.Count(), 1);
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0);
  cache.GetImage(&image, Request(10, 10));
  EXPECT_EQ(image.FDecodes, 2);

  // An invalid image is remembered nowhere: the next request tries again.
  TFakeImage invalid(false, 0, true);
  // The EdxInvalidGraphic thrown by the decode doesn't reach the caller, who gets a null item
  // instead.
  EXPECT_TRUE(cache.GetImage(&invalid, Request(10, 10)).IsNull());
  EXPECT_TRUE(cache.GetImage(&invalid, Request(10, 10)).IsNull());
  EXPECT_EQ(invalid.FDecodes, 2);

  // A raster that cannot be built gives a fresh chain for this one drawing,
  // never the half-read one, and it is not kept.
  TFakeImage failing(false, 1);
  TdxPDFImageCacheItem item = cache.GetImage(&failing, Request(10, 10));
  ASSERT_FALSE(item.IsNull());
  EXPECT_TRUE(item.FShouldDispose);
  // The first decode gave the rows that threw while the raster was built, the second the unread
  // chain now in the item.
  EXPECT_EQ(failing.FDecodes, 2);
  auto* source = dynamic_cast<TdxPDFImageDataSourceCacheItem*>(item.FData.get());
  ASSERT_NE(source, nullptr);
  TBytes rows(size_t(item.FData->CalculateBufferSize()));
  EXPECT_NO_THROW(source->DataSource()->FillBuffer(rows, 10));
  // The one entry is still that of the first image, cached again after Clear.
  EXPECT_EQ(cache.Count(), 1);
}

TEST(ImageDataCache, SeveralThreadsShareTheCache) {
  TdxPDFImageDataCache cache(20000);
  // The atomic counter makes the fake image impossible to copy or move, so the vector is built at
  // its final size.
  std::vector<TFakeImage> images(6);
  std::vector<std::thread> threads;
  std::atomic<int> drawn{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // The offset t starts the threads on different images. Widths run from 40 to 89, so a
        // raster takes up to 92 * 40 = 3680 bytes and six of them up to 22080, more than the
        // capacity, which lets eviction happen during the run.
        TFakeImage& image = images[size_t((i + t) % 6)];
        TdxPDFImageCacheItem item = cache.GetImage(&image, Request(40 + i % 50, 40));
        if (auto* raster = dynamic_cast<TdxPDFImageDataRasterCacheItem*>(item.FData.get()))
          drawn += raster->Data()[0] == 7;
        // Other threads may still be drawing from the removed entry; their items must stay usable.
        if (i % 50 == 0) cache.RemoveItem(&image);
      }
    });
  for (std::thread& thread : threads) thread.join();
  // 4 threads of 200 rounds. A null item, a source item or a wrong first pixel would leave the
  // count below 800.
  EXPECT_EQ(drawn, 800);
  EXPECT_LE(cache.Size(), 20000);
}

}  // namespace
