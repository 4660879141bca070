#include "pdf/document/resources/document_image_data_storage.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/resources/xobject.h"

TdxPDFDocumentImageDataStorage::TdxPDFDocumentImageDataStorage(int limitMiB)
    : FCache(int64_t(std::max(limitMiB, 0)) * 1024 * 1024) {}

TdxPDFDocumentImageDataStorage::~TdxPDFDocumentImageDataStorage() {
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
  if (TdxPDFUtils::IsIntegerValid(number) && number > 0) FReferences.try_emplace(number, image);
}

TdxPDFDocumentImage* TdxPDFDocumentImageDataStorage::TryGetReference(int32_t number) {
  std::lock_guard lock(FLock);
  auto found = FReferences.find(number);
  return found == FReferences.end() ? nullptr : found->second;
}

TdxPDFImageCacheItem TdxPDFDocumentImageDataStorage::GetImage(
    TdxPDFDocumentImage* image, const TdxPDFImageParameters& parameters) {
  Add(image);
  TdxPDFImageCacheItem item = FCache.GetImage(image, parameters);
  if (FSinglePass && !item.IsNull() && !item.FShouldDispose &&
      dynamic_cast<const TdxPDFImageDataRasterCacheItem*>(item.FData.get()))
    image->ReleaseStoredSamples();
  return item;
}

void TdxPDFDocumentImageDataStorage::RemoveImage(TdxPDFDocumentImage* image) {
  FCache.RemoveItem(image);
  std::lock_guard lock(FLock);
  std::erase(FImages, image);
  std::erase_if(FReferences, [image](const auto& entry) { return entry.second == image; });
}

void TdxPDFDocumentImageDataStorage::ReleaseDrawnImage(TdxPDFDocumentImage* image) {
  if (!image) return;
  FCache.RemoveItem(image);
  image->ReleaseStoredSamples();
}

void TdxPDFDocumentImageDataStorage::Clear() {
  FCache.Clear();
  std::lock_guard lock(FLock);
  for (TdxPDFDocumentImage* image : FImages) image->RemoveListener(this);
  FImages.clear();
  FReferences.clear();
}

void TdxPDFDocumentImageDataStorage::ReleaseDecodedData() {
  FCache.Clear();
  std::lock_guard lock(FLock);
  for (TdxPDFDocumentImage* image : FImages) image->ReleaseStoredSamples();
}
