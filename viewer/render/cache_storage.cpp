/*
 * Holds rendered page bitmaps in two levels: a main store keyed by page, which is what gets
 * painted, and a byte-limited second level of older renderings. UpdateWantedPages fixes which
 * pages are wanted and which part of each is shown; AddBitmap, IsCached and HoldsShown judge
 * against that, so it has to run before them. Release moves a bitmap down to the second level, and
 * RestoreFromThumbnails brings it back up when the factor and the shown part still match.
 */
#include "viewer/render/cache_storage.h"

#include <algorithm>

#include "viewer/render/render_factor.h"

// A null image counts as 0, and Add and Remove both measure with this function, so FSize returns
// to its earlier value when an entry goes. A 100 x 50 bitmap counts 54 + 20000 = 20054 bytes.
int64_t TdxPDFDocumentViewerThumbnailCache::ItemSize(const QImage& bitmap) {
  if (bitmap.isNull()) return 0;
  // File header 14 bytes, information header 40, then 4 bytes a pixel.
  return 54 + int64_t(bitmap.width()) * bitmap.height() * 4;
}

void TdxPDFDocumentViewerThumbnailCache::Add(int pageIndex, TdxPDFDocumentViewerCacheItem item) {
  // Removing the page's earlier entry first keeps one queue place per page and stops FSize from
  // counting the page twice.
  Remove(pageIndex);
  // Measured before the move on the next line empties the item.
  FSize += ItemSize(item.Bitmap);
  FDictionary[pageIndex] = std::move(item);
  FQueue.push_back(pageIndex);
  Trim();
}

void TdxPDFDocumentViewerThumbnailCache::Remove(int pageIndex) {
  auto found = FDictionary.find(pageIndex);
  if (found == FDictionary.end()) return;
  FSize -= ItemSize(found->second.Bitmap);
  // The queue and the dictionary hold the same pages, so the find succeeds; erasing end() would be
  // undefined.
  FQueue.erase(std::find(FQueue.begin(), FQueue.end(), pageIndex));
  FDictionary.erase(found);
}

void TdxPDFDocumentViewerThumbnailCache::RemoveOutside(int first, int last) {
  // Collected first, because Remove erases from the map this loop walks.
  std::vector<int> far;
  for (const auto& [pageIndex, item] : FDictionary)
    if (pageIndex < first || pageIndex > last) far.push_back(pageIndex);
  for (int pageIndex : far) Remove(pageIndex);
}

void TdxPDFDocumentViewerThumbnailCache::Clear() {
  FDictionary.clear();
  FQueue.clear();
  FSize = 0;
}

// A limit of 0 means no limit. With 100 MiB, passing the limit drops the oldest entries until 75
// MiB or less is held. The entry just added is last in the queue, yet it goes too if it alone
// exceeds the target.
void TdxPDFDocumentViewerThumbnailCache::Trim() {
  if (FLimit == 0 || FSize <= FLimit) return;
  // Down to 75 % in one pass, so that trimming does not follow every insertion.
  int64_t target = FLimit - FLimit / 4;
  while (FSize > target && !FQueue.empty()) Remove(FQueue.front());
}

const TdxPDFDocumentViewerCacheItem* TdxPDFDocumentViewerThumbnailCache::TryGetItem(
    int pageIndex) const {
  auto found = FDictionary.find(pageIndex);
  return found == FDictionary.end() ? nullptr : &found->second;
}

const TdxPDFDocumentViewerCacheItem* TdxPDFDocumentViewerThumbnailCache::TryGetItemAtFactor(
    int pageIndex, float factor) const {
  const TdxPDFDocumentViewerCacheItem* item = TryGetItem(pageIndex);
  return item && SameRenderFactor(item->Factor, factor) ? item : nullptr;
}

bool TdxPDFDocumentViewerCacheStorage::IsCached(int pageIndex, float factor) const {
  const TdxPDFDocumentViewerCacheItem* item = GetItem(pageIndex);
  return item && SameRenderFactor(item->Factor, factor) && HoldsShown(pageIndex, *item);
}

// A page without a shown part needs a whole-page bitmap, so a partial one left from another zoom
// is refused. Otherwise a whole-page bitmap or an empty shown part passes, and a partial bitmap
// must contain what is shown: one covering rows 0 to 999 serves rows 200 to 799, but not 600 to
// 1199.
bool TdxPDFDocumentViewerCacheStorage::HoldsShown(int pageIndex,
                                                  const TdxPDFDocumentViewerCacheItem& item) const {
  auto shown = FShownParts.find(pageIndex);
  if (shown == FShownParts.end()) return !item.Region;
  return !item.Region || shown->second.isEmpty() || item.Region->contains(shown->second);
}

const TdxPDFDocumentViewerCacheItem* TdxPDFDocumentViewerCacheStorage::GetItem(
    int pageIndex) const {
  auto found = FContainer.find(pageIndex);
  return found == FContainer.end() ? nullptr : &found->second;
}

QImage TdxPDFDocumentViewerCacheStorage::GetBitmap(int pageIndex) const {
  const TdxPDFDocumentViewerCacheItem* item = GetItem(pageIndex);
  return item ? item->Bitmap : QImage();
}

QImage TdxPDFDocumentViewerCacheStorage::GetThumbnail(int pageIndex) const {
  const TdxPDFDocumentViewerCacheItem* item = FThumbnails.TryGetItem(pageIndex);
  return item ? item->Bitmap : QImage();
}

void TdxPDFDocumentViewerCacheStorage::AddBitmap(int pageIndex, const QImage& bitmap, float factor,
                                                 const std::optional<QRect>& region) {
  // A rendering that finishes after its page has left the wanted set is dropped here.
  if (!IsWanted(pageIndex) && !SameRenderFactor(factor, 0)) return;
  FContainer[pageIndex] = {bitmap, factor, region};
}

bool TdxPDFDocumentViewerCacheStorage::RestoreFromThumbnails(int pageIndex, float factor) {
  const TdxPDFDocumentViewerCacheItem* item = FThumbnails.TryGetItemAtFactor(pageIndex, factor);
  // An older part of the page that does not hold what is shown now is no match.
  if (!item || !HoldsShown(pageIndex, *item)) return false;
  TdxPDFDocumentViewerCacheItem restored = *item;
  // Stored under the factor asked for, so later comparisons start from the wanted value and not
  // from one that merely matched it.
  AddBitmap(pageIndex, restored.Bitmap, factor, restored.Region);
  FThumbnails.Remove(pageIndex);
  return true;
}

void TdxPDFDocumentViewerCacheStorage::AddThumbnail(int pageIndex, const QImage& bitmap,
                                                    float factor) {
  // A null image is ignored before Add, which would otherwise discard the page's existing
  // rendering.
  if (!bitmap.isNull()) FThumbnails.Add(pageIndex, {bitmap, factor, std::nullopt});
}

void TdxPDFDocumentViewerCacheStorage::Release(int pageIndex, bool keepThumbnail) {
  auto found = FContainer.find(pageIndex);
  if (found == FContainer.end()) return;
  // keepThumbnail overrides the visible-pages-only setting, so a page about to be redrawn keeps
  // its placeholder. A null bitmap must not replace an older usable rendering.
  if ((keepThumbnail || !FCacheVisiblePagesOnly) && !found->second.Bitmap.isNull())
    FThumbnails.Add(pageIndex, found->second);
  FContainer.erase(found);
}

void TdxPDFDocumentViewerCacheStorage::UpdateWantedPages(
    const std::vector<TdxPDFDocumentViewerCachePageInfo>& list) {
  std::map<int, float> previous = std::move(FCacheInfos);
  FCacheInfos.clear();
  FShownParts.clear();
  for (const TdxPDFDocumentViewerCachePageInfo& info : list) {
    FCacheInfos[info.Index] = info.Factor;
    if (info.Shown) FShownParts[info.Index] = *info.Shown;
  }
  // Pages that were wanted without a bitmap yet leave too: a page still being
  // rendered for the first time must have its task cancelled, or a slow page
  // holds the renderer's one slot after the user has scrolled on.
  std::vector<int> leaving;
  for (const auto& [pageIndex, item] : FContainer)
    if (!IsWanted(pageIndex)) leaving.push_back(pageIndex);
  for (const auto& [pageIndex, factor] : previous)
    if (!IsWanted(pageIndex) && !FContainer.count(pageIndex)) leaving.push_back(pageIndex);
  // The two loops append separate runs: with a bitmap for page 5 only, and pages 3 and 5 no longer
  // wanted, they give 5, 3. Sorting reports them as 3, 5.
  std::sort(leaving.begin(), leaving.end());
  if (OnCancelRendering) OnCancelRendering(leaving);
  for (int pageIndex : leaving) Release(pageIndex, false);
  // Older renderings serve pages near the view; far from it they only hold
  // memory (paging through a long book kept up to the budget's worth).
  if (!FCacheInfos.empty()) {
    // Wanted pages 10 to 12 keep renderings of 7 to 15; wanted pages 10 to 15 span six, so 4 to 21
    // are kept. The 64-bit sums and the clamp keep extreme indexes from overflowing.
    const int64_t first = FCacheInfos.begin()->first, last = FCacheInfos.rbegin()->first;
    const int64_t near = std::max<int64_t>(NearPages, last - first + 1);
    FThumbnails.RemoveOutside(int(std::clamp<int64_t>(first - near, INT32_MIN, INT32_MAX)),
                              int(std::clamp<int64_t>(last + near, INT32_MIN, INT32_MAX)));
  }
}

void TdxPDFDocumentViewerCacheStorage::SetCacheVisiblePagesOnly(bool value) {
  if (value == FCacheVisiblePagesOnly) return;
  FCacheVisiblePagesOnly = value;
  if (value) FThumbnails.Clear();
}

void TdxPDFDocumentViewerCacheStorage::Clear() {
  FContainer.clear();
  FCacheInfos.clear();
  FShownParts.clear();
  FThumbnails.Clear();
}
