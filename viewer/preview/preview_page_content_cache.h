#pragma once

#include <QImage>
#include <memory>
#include <vector>

class TdxPreviewPage;

// A page's painted content, reused until the page is invalidated.
struct TdxPreviewPageContentCache {
  TdxPreviewPage* Page = nullptr;
  bool Dirty = true;
  QImage Image;
  // The page changed: dirty. Resized to the page's bounds (at the device
  // pixel ratio) when they differ: dirty.
  void SetPage(TdxPreviewPage* page);
  void CheckSize(double devicePixelRatio);
};

// At most Capacity page bitmaps: a page takes its own, a free one, a new
// one, one of a page out of sight, or else the first.
class TdxPreviewPageContentCachePool {
 public:
  explicit TdxPreviewPageContentCachePool(int capacity) : FCapacity(capacity < 1 ? 1 : capacity) {}
  TdxPreviewPageContentCache* Add(TdxPreviewPage* page);
  // The page's cache, or null.
  TdxPreviewPageContentCache* Find(const TdxPreviewPage* page) const;
  void Invalidate(const TdxPreviewPage* page);
  void InvalidateAll();
  void Remove(const TdxPreviewPage* page);
  void Clear() { FList.clear(); }
  int Count() const { return static_cast<int>(FList.size()); }
  int Capacity() const { return FCapacity; }

 private:
  int FCapacity;
  std::vector<std::unique_ptr<TdxPreviewPageContentCache>> FList;
};
