/*
 * Keeps decoded images in memory, keyed by image pointer and held to a byte budget. GetImage
 * answers from the map when the stored size suffices; otherwise CreateCacheItem builds either a
 * full raster or an item that reads its rows from the source, and the result is stored or handed
 * out for one drawing. The map, the queue of uses and the byte total change under FLock, while
 * decoding runs with the lock released. Trim evicts from the front of the queue, and CompactQueue
 * keeps that queue short.
 */
#include "imaging/image_data_cache.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "imaging/imaging_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "platform/invalid_graphic.h"

TdxPDFImageDataCacheItem::TdxPDFImageDataCacheItem(IdxPDFDocumentImage* image,
                                                   const TdxPDFImageData& data)
    : FImage(image),
      FPalette(data.FPalette),
      FParameters(TdxPDFImageParameters::Create(data.FSize, true, true)),
      FPixelFormat(data.FPixelFormat),
      FStride(data.FStride) {}

int64_t TdxPDFImageDataCacheItem::CalculateBufferSize() const {
  return FStride * int64_t(std::max(FParameters.FSize.Height, 0));
}

// TdxPDFImageCache

TdxPDFImageCache::TdxPDFImageCache(int64_t capacity) : FCapacity(std::max<int64_t>(capacity, 0)) {}

int64_t TdxPDFImageCache::Capacity() const {
  std::lock_guard lock(FLock);
  return FCapacity;
}

void TdxPDFImageCache::SetCapacity(int64_t value) {
  std::lock_guard lock(FLock);
  // Zero, and so a negative value too, means no limit: Trim then evicts nothing and GetImage turns
  // no item away for its size.
  FCapacity = std::max<int64_t>(value, 0);
  Trim(nullptr);
}

int64_t TdxPDFImageCache::Size() const {
  std::lock_guard lock(FLock);
  return FSize;
}

int TdxPDFImageCache::Count() const {
  std::lock_guard lock(FLock);
  return int(FObjectStorage.size());
}

bool TdxPDFImageCache::Contains(IdxPDFDocumentImage* image) const {
  std::lock_guard lock(FLock);
  return FObjectStorage.count(image) > 0;
}

bool TdxPDFImageCache::NeedRecreateItem(const TdxPDFImageParameters& requested,
                                        const TdxPDFImageParameters& cached) {
  // One side too small is enough to decode again: a stored 200 by 100 serves a request for 150 by
  // 100, but not one for 150 by 120.
  return cached.FSize.Width < requested.FSize.Width || cached.FSize.Height < requested.FSize.Height;
}

TdxPDFImageCacheItem TdxPDFImageCache::GetImage(IdxPDFDocumentImage* image,
                                                const TdxPDFImageParameters& parameters) {
  if (!image) return TdxPDFImageCacheItem::Null();
  const TdxPDFImageParameters effective = image->GetImageParameters(parameters);
  // A part of an image is made for one drawing and never kept.
  if (effective.HasWindow()) {
    // The initial value has no effect: CreateCacheItem overwrites it, and the item goes out as
    // one-use either way.
    bool oneUse = true;
    TdxPDFCacheItem item = CreateCacheItem(image, effective, oneUse);
    if (item.IsNull()) return TdxPDFImageCacheItem::Null();
    return TdxPDFImageCacheItem::Create(item.FValue, true);
  }
  {
    std::lock_guard lock(FLock);
    auto found = FObjectStorage.find(image);
    if (found != FObjectStorage.end() && !NeedRecreateItem(effective, found->second.FParameters)) {
      // A hit adds an entry and leaves earlier ones in place, so the queue grows until
      // CompactQueue thins it.
      FRecentImages.push_back(image);
      CompactQueue();
      return TdxPDFImageCacheItem::Create(found->second.FValue, false);
    }
  }
  // Decoding runs outside the lock, so that other threads' lookups go on.
  bool oneUse = false;
  TdxPDFCacheItem item = CreateCacheItem(image, effective, oneUse);
  if (item.IsNull()) return TdxPDFImageCacheItem::Null();
  std::lock_guard lock(FLock);
  // An unscaled image over the budget is still kept if it can deliver its rows again and its
  // buffer exceeds ImageSectionBytes.
  const bool keepOversize =
      !effective.FScalable && item.FValue->SupportsSectionImage() &&
      item.FValue->CalculateBufferSize() > TdxImagingLimits::ImageSectionBytes;
  if (oneUse || (FCapacity != 0 && FCapacity < item.FSize && !keepOversize))
    return TdxPDFImageCacheItem::Create(item.FValue, true);
  // Another thread may have stored this image while the lock was released, or a smaller version
  // may still be here. Without the removal, emplace would leave the old item in place while FSize
  // counted both.
  RemoveItemLocked(image);
  FSize += item.FSize;
  TdxPDFImageDataCacheItemPtr value = item.FValue;
  FObjectStorage.emplace(image, std::move(item));
  FRecentImages.push_back(image);
  Trim(image);
  CompactQueue();
  return TdxPDFImageCacheItem::Create(std::move(value), false);
}

void TdxPDFImageCache::RemoveItem(IdxPDFDocumentImage* image) {
  std::lock_guard lock(FLock);
  RemoveItemLocked(image);
}

// The caller holds FLock. Queue entries of the image stay behind; Trim and CompactQueue tolerate
// entries with no stored item.
void TdxPDFImageCache::RemoveItemLocked(IdxPDFDocumentImage* image) {
  auto found = FObjectStorage.find(image);
  if (found == FObjectStorage.end()) return;
  FSize -= found->second.FSize;
  FObjectStorage.erase(found);
}

void TdxPDFImageCache::Clear() {
  std::lock_guard lock(FLock);
  FObjectStorage.clear();
  FRecentImages.clear();
  FSize = 0;
}

// With a budget of 100, A at 60 and a new B at 50 make 110, so A goes and 50 remains. When the
// spared image alone exceeds the budget, the others are evicted and the loop ends on an empty
// queue.
void TdxPDFImageCache::Trim(IdxPDFDocumentImage* spare) {
  if (FCapacity == 0) return;
  bool spared = false;
  while (FSize > FCapacity && FSize > 0 && !FRecentImages.empty()) {
    IdxPDFDocumentImage* oldest = FRecentImages.front();
    FRecentImages.pop_front();
    if (oldest == spare && spare) {
      spared = true;
      continue;
    }
    RemoveItemLocked(oldest);
  }
  // The spared image keeps a place in the queue, so that a later trim can
  // still evict it: the budget holds for the document's life.
  if (spared) FRecentImages.push_back(spare);
}

void TdxPDFImageCache::CompactQueue() {
  // With 10 stored images the queue may hold 104 entries; one more starts the pass, which leaves
  // at most two per image, 20 here.
  if (FRecentImages.size() <= 4 * FObjectStorage.size() + 64) return;
  std::unordered_map<IdxPDFDocumentImage*, size_t> last;
  for (size_t i = 0; i < FRecentImages.size(); ++i) last[FRecentImages[i]] = i;
  std::unordered_set<IdxPDFDocumentImage*> seen;
  std::deque<IdxPDFDocumentImage*> kept;
  for (size_t i = 0; i < FRecentImages.size(); ++i) {
    IdxPDFDocumentImage* image = FRecentImages[i];
    if (!FObjectStorage.contains(image)) continue;
    // The first and last entries survive in their order: A B A A becomes A B A.
    if (seen.insert(image).second || last[image] == i) kept.push_back(image);
  }
  FRecentImages.swap(kept);
}

// TdxPDFImageDataCache

TBytes TdxPDFImageDataCache::GetImageRaster(const TdxPDFImageData& data) {
  const int64_t height = data.FSize.Height;
  // The height test must precede the division, which bounds the product so that the allocation
  // below cannot overflow.
  if (!data.FData || data.FStride <= 0 || height <= 0 ||
      data.FStride > TdxImagingLimits::MaxImageRasterBytes / height)
    throw EdxInvalidGraphic();
  TBytes raster(size_t(data.FStride * height));
  data.FData->FillBuffer(raster, data.FSize.Height);
  return raster;
}

TdxPDFCacheItem TdxPDFImageDataCache::CreateCacheItem(IdxPDFDocumentImage* image,
                                                      const TdxPDFImageParameters& parameters,
                                                      bool& oneUse) {
  oneUse = false;
  TdxPDFImageData data;
  try {
    data = image->GetImageData(parameters, true);
  } catch (const EdxInvalidGraphic&) {
    return {};
  }
  if (data.IsEmpty()) return {};
  const int64_t height = data.FSize.Height;
  if (data.FStride <= 0 || data.FStride > INT64_MAX / height) return {};
  const int64_t size = data.FStride * height;
  std::shared_ptr<TdxPDFImageDataCacheItem> value;
  // Capacity() takes FLock itself; GetImage calls this method without holding it.
  if ((Capacity() != 0 && Capacity() < size) || size > TdxImagingLimits::MaxImageRasterBytes) {
    auto source = std::make_shared<TdxPDFImageDataSourceCacheItem>(image, data);
    // A source that cannot deliver its rows again is for one drawing only.
    oneUse = !source->SupportsSectionImage();
    value = std::move(source);
  } else {
    try {
      value = std::make_shared<TdxPDFImageDataRasterCacheItem>(image, data, GetImageRaster(data));
    } catch (const EdxPDFCanceledException&) {
      // Caught ahead of the general handler, a cancellation reaches the caller and starts no
      // second decode.
      throw;
    } catch (const std::exception&) {
      // The raster is the one large allocation here: when it fails, out of
      // memory included, the rows are drawn as they are read instead. The
      // failed build may have consumed rows: a fresh chain serves one
      // drawing, read while drawing; it is never kept.
      try {
        data = image->GetImageData(parameters, true);
      } catch (const EdxInvalidGraphic&) {
        return {};
      }
      if (data.IsEmpty()) return {};
      oneUse = true;
      value = std::make_shared<TdxPDFImageDataSourceCacheItem>(image, data);
    }
  }
  // The size counted is the whole raster's, even for an item that reads its rows from the source.
  return TdxPDFCacheItem::Create(std::move(value), image, parameters, size);
}
