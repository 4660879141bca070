#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A rendered page and the factor it was made at. Bitmaps are shared, never
// changed once made: a "copy" shares the pixels.
struct TdxPDFDocumentViewerCacheItem {
  QImage Bitmap;
  float Factor = 0;
  // The part of the page the bitmap holds, in device pixels of the page at
  // the factor; none: the whole page.
  std::optional<QRect> Region = std::nullopt;
};

// The wanted pages of a view with the render factor each is wanted at, and
// for a page drawn in parts, the part its bitmap must hold (what is shown).
struct TdxPDFDocumentViewerCachePageInfo {
  int Index = 0;
  float Factor = 0;
  std::optional<QRect> Shown = std::nullopt;
};

// Older renderings of pages up to a limit in bytes; when an insertion goes
// past it, the entries added longest ago go until at most 75 % is held.
class TdxPDFDocumentViewerThumbnailCache {
 public:
  explicit TdxPDFDocumentViewerThumbnailCache(int64_t limitMiB) : FLimit(limitMiB * 1024 * 1024) {}
  // A bitmap's size in its stream form: a 32-bit BMP file with its headers.
  static int64_t ItemSize(const QImage& bitmap);

  void Add(int pageIndex, TdxPDFDocumentViewerCacheItem item);
  void Remove(int pageIndex);
  // Drops the renderings of pages outside [first, last].
  void RemoveOutside(int first, int last);
  void Clear();
  const TdxPDFDocumentViewerCacheItem* TryGetItem(int pageIndex) const;
  const TdxPDFDocumentViewerCacheItem* TryGetItemAtFactor(int pageIndex, float factor) const;
  int64_t Size() const { return FSize; }
  int64_t Limit() const { return FLimit; }
  int Count() const { return static_cast<int>(FDictionary.size()); }

 private:
  void Trim();

  std::map<int, TdxPDFDocumentViewerCacheItem> FDictionary;
  int64_t FLimit;
  // Insertion order, oldest first.
  std::deque<int> FQueue;
  int64_t FSize = 0;
};

// A renderer's cache: the main store holds one bitmap per wanted page (what
// the page is painted from); the second level keeps older renderings (100
// MiB) as placeholders and for restoring a page at the same factor, of the
// pages near the wanted ones only: those of pages the view has moved far
// from are given back. Main thread only.
class TdxPDFDocumentViewerCacheStorage {
 public:
  static constexpr int64_t ThumbnailLimitMiB = 100;
  // Pages on either side of the wanted ones whose older renderings are kept:
  // as many as are wanted, and at least this many. With the prefetch row,
  // which is wanted, four pages behind the view stay drawn when paging on.
  static constexpr int NearPages = 3;
  TdxPDFDocumentViewerCacheStorage() : FThumbnails(ThumbnailLimitMiB) {}

  // At the factor and, for a page drawn in parts, holding the part shown.
  bool IsCached(int pageIndex, float factor) const;
  bool IsWanted(int pageIndex) const { return FCacheInfos.count(pageIndex) > 0; }
  // The main store's bitmap of the page at whatever factor; null image for none.
  QImage GetBitmap(int pageIndex) const;
  const TdxPDFDocumentViewerCacheItem* GetItem(int pageIndex) const;
  QImage GetThumbnail(int pageIndex) const;
  // Kept when the page is wanted (at any factor) or the factor is 0.
  void AddBitmap(int pageIndex, const QImage& bitmap, float factor,
                 const std::optional<QRect>& region = std::nullopt);
  const TdxPDFDocumentViewerCacheItem* GetThumbnailItem(int pageIndex) const {
    return FThumbnails.TryGetItem(pageIndex);
  }
  bool RestoreFromThumbnails(int pageIndex, float factor);
  // A rendering made elsewhere, at the factor, into the second level: the
  // page's placeholder, restored when the page is wanted at that factor.
  void AddThumbnail(int pageIndex, const QImage& bitmap, float factor);
  void Release(int pageIndex, bool keepThumbnail);
  // The new wanted set (sorted by page): pages leaving it (with a bitmap, or
  // wanted before without one) are reported through OnCancelRendering, then
  // their bitmaps released to the second level.
  void UpdateWantedPages(const std::vector<TdxPDFDocumentViewerCachePageInfo>& list);
  // Whether the item holds what the wanted page shows.
  bool HoldsShown(int pageIndex, const TdxPDFDocumentViewerCacheItem& item) const;
  void SetCacheVisiblePagesOnly(bool value);
  void Clear();

  const TdxPDFDocumentViewerThumbnailCache& Thumbnails() const { return FThumbnails; }
  int MainCount() const { return static_cast<int>(FContainer.size()); }

  std::function<void(const std::vector<int>& pageIndexes)> OnCancelRendering;

 private:
  std::map<int, float> FCacheInfos;
  // The shown parts of the wanted pages drawn in parts.
  std::map<int, QRect> FShownParts;
  bool FCacheVisiblePagesOnly = false;
  std::map<int, TdxPDFDocumentViewerCacheItem> FContainer;
  TdxPDFDocumentViewerThumbnailCache FThumbnails;
};
