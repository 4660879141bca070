/*
 * Keeps decoded images in a size-limited cache and notes which pages drew them, so that those of
 * far pages can be released. Images are held by plain pointer: Add registers a listener, and a
 * destroyed image calls back to be removed everywhere. FLock guards the lists.
 */
#include "pdf/document/resources/document_image_data_storage.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/resources/xobject.h"

// A negative limit counts as 0. The product is 64-bit, as 4096 MiB is already more than 32 bits
// hold.
TdxPDFDocumentImageDataStorage::TdxPDFDocumentImageDataStorage(int limitMiB)
    : FCache(int64_t(std::max(limitMiB, 0)) * 1024 * 1024) {}

TdxPDFDocumentImageDataStorage::~TdxPDFDocumentImageDataStorage() {
  // Takes the listeners back, or an image that outlives the storage would call a destroyed one.
  Clear();
}

void TdxPDFDocumentImageDataStorage::ImageDestroyed(void* owner, TdxPDFDocumentImage* image) {
  static_cast<TdxPDFDocumentImageDataStorage*>(owner)->RemoveImage(image);
}

void TdxPDFDocumentImageDataStorage::Add(TdxPDFDocumentImage* image) {
  if (!image) return;
  std::lock_guard lock(FLock);
  if (std::find(FImages.begin(), FImages.end(), image) != FImages.end()) return;
  image->AddListener(this, ImageDestroyed);
  FImages.push_back(image);
  const int32_t number = image->Number();
  // The first image seen with a number keeps it until it is removed.
  if (TdxPDFUtils::IsIntegerValid(number) && number > 0) FReferences.try_emplace(number, image);
}

TdxPDFDocumentImage* TdxPDFDocumentImageDataStorage::TryGetReference(int32_t number) {
  std::lock_guard lock(FLock);
  auto found = FReferences.find(number);
  return found == FReferences.end() ? nullptr : found->second;
}

TdxPDFImageCacheItem TdxPDFDocumentImageDataStorage::GetImage(
    TdxPDFDocumentImage* image, const TdxPDFImageParameters& parameters, const void* page) {
  Add(image);
  {
    std::lock_guard lock(FLock);
    // An empty page list means pages unknown, and such an image is never released as far. A
    // drawing without a page, or more than PagesNoted pages, empties the list, and later pages are
    // not added: A, B, none, A ends empty.
    auto [entry, added] = FPagesOfImage.try_emplace(image);
    std::vector<const void*>& pages = entry->second;
    if (!page) {
      pages.clear();
    } else if ((added || !pages.empty()) &&
               std::find(pages.begin(), pages.end(), page) == pages.end()) {
      if (pages.size() < PagesNoted)
        pages.push_back(page);
      else
        pages.clear();
    }
  }
  TdxPDFImageCacheItem item = FCache.GetImage(image, parameters);
  // Once the finished raster is cached, a single pass has no more use for the decoded samples.
  if (FSinglePass && !item.IsNull() && !item.FShouldDispose &&
      dynamic_cast<const TdxPDFImageDataRasterCacheItem*>(item.FData.get()))
    image->ReleaseStoredSamples();
  return item;
}

void TdxPDFDocumentImageDataStorage::RemoveImage(TdxPDFDocumentImage* image) {
  // The image may be in its destructor, so the pointer serves as a key and is not followed.
  FCache.RemoveItem(image);
  std::lock_guard lock(FLock);
  std::erase(FImages, image);
  std::erase_if(FReferences, [image](const auto& entry) { return entry.second == image; });
  FPagesOfImage.erase(image);
}

int64_t TdxPDFDocumentImageDataStorage::ReleaseImagesOfFarPages(
    const std::function<bool(const void* page)>& isFar) {
  std::vector<TdxPDFDocumentImage*> far;
  {
    std::lock_guard lock(FLock);
    for (auto entry = FPagesOfImage.begin(); entry != FPagesOfImage.end();) {
      const std::vector<const void*>& pages = entry->second;
      // The empty check is needed because all_of is true for an empty list. isFar runs with FLock
      // held.
      if (pages.empty() || !std::all_of(pages.begin(), pages.end(), isFar)) {
        ++entry;
        continue;
      }
      // Under the lock an image that is going away waits in RemoveImage.
      entry->first->ReleaseStoredSamples();
      far.push_back(entry->first);
      entry = FPagesOfImage.erase(entry);
    }
  }
  const int64_t before = FCache.Size();
  // Only as keys: an image gone meanwhile has no entry left.
  for (TdxPDFDocumentImage* image : far) FCache.RemoveItem(image);
  // Other threads may fill the cache meanwhile, so growth is reported as 0.
  return std::max<int64_t>(0, before - FCache.Size());
}

// The image stays registered, so it can be drawn again and still reports its end.
void TdxPDFDocumentImageDataStorage::ReleaseDrawnImage(TdxPDFDocumentImage* image) {
  if (!image) return;
  FCache.RemoveItem(image);
  image->ReleaseStoredSamples();
  std::lock_guard lock(FLock);
  FPagesOfImage.erase(image);
}

void TdxPDFDocumentImageDataStorage::Clear() {
  FCache.Clear();
  std::lock_guard lock(FLock);
  for (TdxPDFDocumentImage* image : FImages) image->RemoveListener(this);
  FImages.clear();
  FReferences.clear();
  FPagesOfImage.clear();
}

// Unlike Clear, this keeps the images and their listeners; they are decoded again when next drawn.
void TdxPDFDocumentImageDataStorage::ReleaseDecodedData() {
  FCache.Clear();
  std::lock_guard lock(FLock);
  FPagesOfImage.clear();
  for (TdxPDFDocumentImage* image : FImages) image->ReleaseStoredSamples();
}
