/*
 * Keeps a bounded set of page bitmaps keyed by page pointer. Add picks a slot, then SetPage and
 * CheckSize mark it dirty if its page or pixel size differs; painting is left to the caller. A
 * returned slot may pass to another page at the next Add.
 */
#include "viewer/preview/preview_page_content_cache.h"

#include <cmath>

#include "viewer/preview/custom_preview.h"
#include "viewer/preview/preview_page.h"

void TdxPreviewPageContentCache::SetPage(TdxPreviewPage* page) {
  if (Page == page) return;
  Page = page;
  Dirty = true;
}

void TdxPreviewPageContentCache::CheckSize(double devicePixelRatio) {
  // Sizes are device pixels: 400 at a ratio of 1.5 gives 600. The minimum of 1 keeps the image
  // valid for a page without size.
  QSize size(std::max(1, static_cast<int>(std::lround(Page->FBounds.width() * devicePixelRatio))),
             std::max(1, static_cast<int>(std::lround(Page->FBounds.height() * devicePixelRatio))));
  if (Image.size() == size && Image.devicePixelRatio() == devicePixelRatio) return;
  Image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  Image.setDevicePixelRatio(devicePixelRatio);
  // A newly allocated QImage has undefined pixels, so it must be repainted.
  Dirty = true;
}

TdxPreviewPageContentCache* TdxPreviewPageContentCachePool::Find(const TdxPreviewPage* page) const {
  for (const auto& cache : FList)
    if (cache->Page == page) return cache.get();
  return nullptr;
}

TdxPreviewPageContentCache* TdxPreviewPageContentCachePool::Add(TdxPreviewPage* page) {
  TdxPreviewPageContentCache* cache = Find(page);
  if (!cache) cache = Find(nullptr);
  if (!cache && Count() < FCapacity) {
    FList.push_back(std::make_unique<TdxPreviewPageContentCache>());
    cache = FList.back().get();
  }
  // Every slot has a page here, since a free one would have been taken above; hence Page is used
  // without a null test.
  if (!cache)
    for (const auto& item : FList)
      if (!item->Page->PartVisible()) {
        cache = item.get();
        break;
      }
  // The capacity is at least 1, so the list cannot be empty at this point.
  if (!cache) cache = FList.front().get();
  cache->SetPage(page);
  cache->CheckSize(page->Preview()->DevicePixelRatio());
  return cache;
}

void TdxPreviewPageContentCachePool::Invalidate(const TdxPreviewPage* page) {
  if (TdxPreviewPageContentCache* cache = Find(page)) cache->Dirty = true;
}

void TdxPreviewPageContentCachePool::InvalidateAll() {
  for (const auto& cache : FList) cache->Dirty = true;
}

void TdxPreviewPageContentCachePool::Remove(const TdxPreviewPage* page) {
  if (TdxPreviewPageContentCache* cache = Find(page)) {
    cache->Page = nullptr;
    cache->Dirty = true;
  }
}
