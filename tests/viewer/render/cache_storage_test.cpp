#include <gtest/gtest.h>

#include "viewer/render/cache_storage.h"

namespace {

// A bitmap whose stream form is the given number of MiB (54 header bytes less).
QImage BitmapOfMiB(int mib) {
  int64_t pixels = (int64_t(mib) * 1024 * 1024 - 54) / 4;
  int width = 1024;
  QImage image(width, static_cast<int>(pixels / width), QImage::Format_ARGB32_Premultiplied);
  return image;
}

std::vector<TdxPDFDocumentViewerCachePageInfo> Wanted(std::initializer_list<int> pages,
                                                      float factor = 1) {
  std::vector<TdxPDFDocumentViewerCachePageInfo> list;
  for (int page : pages) list.push_back({page, factor});
  return list;
}

TEST(RenderCache, FactorsMatchWithinTheRelativeTolerance) {
  TdxPDFDocumentViewerCacheStorage storage;
  storage.UpdateWantedPages(Wanted({1}));
  QImage bitmap(10, 10, QImage::Format_ARGB32_Premultiplied);
  storage.AddBitmap(1, bitmap, 1.0f);
  storage.Release(1, true);
  EXPECT_FALSE(storage.RestoreFromThumbnails(1, 1.001f));
  EXPECT_TRUE(storage.RestoreFromThumbnails(1, 1.00005f));
  EXPECT_TRUE(storage.IsCached(1, 1.00005f));
  EXPECT_FALSE(storage.IsCached(1, 1.25f));
  EXPECT_EQ(storage.Thumbnails().Count(), 0);
}

TEST(RenderCache, TheSecondLevelDropsTheOldestDownToThreeQuartersWhenFull) {
  TdxPDFDocumentViewerThumbnailCache cache(100);
  for (int page : {1, 2, 3}) cache.Add(page, {BitmapOfMiB(30), 1});
  EXPECT_GT(cache.Size(), int64_t(89) * 1024 * 1024);
  EXPECT_LE(cache.Size(), int64_t(90) * 1024 * 1024);
  cache.Add(4, {BitmapOfMiB(30), 1});
  EXPECT_EQ(cache.TryGetItem(1), nullptr);
  EXPECT_EQ(cache.TryGetItem(2), nullptr);
  EXPECT_NE(cache.TryGetItem(3), nullptr);
  EXPECT_NE(cache.TryGetItem(4), nullptr);
  EXPECT_LE(cache.Size(), int64_t(75) * 1024 * 1024);
  // Adding a page again moves it to the back of the order.
  cache.Add(3, {BitmapOfMiB(30), 2});
  cache.Add(5, {BitmapOfMiB(30), 1});
  cache.Add(6, {BitmapOfMiB(30), 1});
  EXPECT_EQ(cache.TryGetItem(4), nullptr);
  EXPECT_NE(cache.TryGetItem(6), nullptr);
}

TEST(RenderCache, PagesLeavingTheWantedSetAreReportedAndKeptAsPlaceholders) {
  TdxPDFDocumentViewerCacheStorage storage;
  std::vector<int> cancelled;
  storage.OnCancelRendering = [&](const std::vector<int>& pages) { cancelled = pages; };
  storage.UpdateWantedPages(Wanted({0, 1, 2}));
  QImage bitmap(8, 8, QImage::Format_ARGB32_Premultiplied);
  storage.AddBitmap(0, bitmap, 1);
  storage.AddBitmap(1, bitmap, 1);
  // Not wanted: a finished render is discarded.
  storage.AddBitmap(7, bitmap, 1);
  EXPECT_TRUE(storage.GetBitmap(7).isNull());
  // Page 2 had no bitmap yet (still rendering): it is reported too.
  storage.UpdateWantedPages(Wanted({1}));
  EXPECT_EQ(cancelled, (std::vector<int>{0, 2}));
  EXPECT_TRUE(storage.GetBitmap(0).isNull());
  EXPECT_FALSE(storage.GetThumbnail(0).isNull());
  EXPECT_FALSE(storage.GetBitmap(1).isNull());
  // An empty wanted set drops every bitmap.
  storage.UpdateWantedPages({});
  EXPECT_EQ(cancelled, (std::vector<int>{1}));
  EXPECT_EQ(storage.MainCount(), 0);
}

// The second level keeps the renderings of pages near the wanted ones (as
// many on either side as are wanted, at least NearPages) and gives back those
// of pages the view has moved far from, whatever room the budget has left.
TEST(RenderCache, OlderRenderingsOfPagesFarFromTheViewAreGivenBack) {
  TdxPDFDocumentViewerCacheStorage storage;
  constexpr int near = TdxPDFDocumentViewerCacheStorage::NearPages;
  QImage bitmap(8, 8, QImage::Format_ARGB32_Premultiplied);
  for (int page = 0; page < 100; ++page) storage.AddThumbnail(page, bitmap, 1);
  storage.UpdateWantedPages(Wanted({50, 51}));
  EXPECT_EQ(storage.Thumbnails().Count(), 2 + 2 * near);
  EXPECT_FALSE(storage.GetThumbnail(50 - near).isNull());
  EXPECT_FALSE(storage.GetThumbnail(51 + near).isNull());
  EXPECT_TRUE(storage.GetThumbnail(49 - near).isNull());
  EXPECT_TRUE(storage.GetThumbnail(52 + near).isNull());
  // Many pages wanted (a zoomed-out view): as many kept on either side.
  for (int page = 0; page < 100; ++page) storage.AddThumbnail(page, bitmap, 1);
  storage.UpdateWantedPages(Wanted({40, 41, 42, 43, 44, 45, 46, 47, 48, 49}));
  EXPECT_EQ(storage.Thumbnails().Count(), 30);
  // The pages left go to the second level; a jump far away gives them back.
  storage.AddBitmap(45, bitmap, 1);
  for (int page = 80; page < 100; ++page) storage.AddThumbnail(page, bitmap, 1);
  storage.UpdateWantedPages(Wanted({90}));
  EXPECT_EQ(storage.Thumbnails().Count(), 1 + 2 * near);
  EXPECT_TRUE(storage.GetThumbnail(45).isNull());
  // No page wanted (nothing on screen): the second level stays as it is.
  storage.UpdateWantedPages({});
  EXPECT_EQ(storage.Thumbnails().Count(), 1 + 2 * near);
}

TEST(RenderCache, VisiblePagesOnlyKeepsNoPlaceholderForPagesScrolledAway) {
  TdxPDFDocumentViewerCacheStorage storage;
  storage.SetCacheVisiblePagesOnly(true);
  storage.UpdateWantedPages(Wanted({0, 1}));
  QImage bitmap(8, 8, QImage::Format_ARGB32_Premultiplied);
  storage.AddBitmap(0, bitmap, 1);
  storage.AddBitmap(1, bitmap, 1);
  storage.UpdateWantedPages(Wanted({1}, 2));
  EXPECT_TRUE(storage.GetThumbnail(0).isNull());
  // Re-rendered at a new factor: the old bitmap stays as its placeholder.
  storage.Release(1, true);
  EXPECT_FALSE(storage.GetThumbnail(1).isNull());
  // An empty bitmap is dropped, not kept.
  storage.AddBitmap(1, QImage(), 2);
  storage.Release(1, true);
  EXPECT_EQ(storage.Thumbnails().Count(), 1);
}

}  // namespace
