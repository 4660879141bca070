#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "imaging/image_data_cache.h"

class TdxPDFDocumentImage;

// The images of one document and the cache of their decoded rasters. The
// renderer asks it for every image it draws; an image that goes away leaves
// the cache. Safe for the threads that render pages of the document at once:
// the cache locks itself, the lists are guarded here, and the items handed
// out are shared, so that an eviction does not free an item being drawn.
class TdxPDFDocumentImageDataStorage {
 public:
  explicit TdxPDFDocumentImageDataStorage(int limitMiB);
  ~TdxPDFDocumentImageDataStorage();

  // Registers the image (as a listener of its destruction) under its object
  // number unless that number is registered already.
  void Add(TdxPDFDocumentImage* image);
  // The image registered under the number, or null.
  TdxPDFDocumentImage* TryGetReference(int32_t number);
  // The decoded image at the parameters, from the cache or decoded now. The
  // page that draws it (any key of the caller's; null for none) is noted.
  TdxPDFImageCacheItem GetImage(TdxPDFDocumentImage* image, const TdxPDFImageParameters& parameters,
                                const void* page = nullptr);
  // The image goes away: out of the cache and the lists.
  void RemoveImage(TdxPDFDocumentImage* image);
  // The budget holds what a view may come back to; far from the pages that
  // drew them, images only hold memory. Gives back the rasters and samples
  // of the images drawn only on pages the test calls far (an image drawn on
  // more than PagesNoted pages, or by no page, stays); the bytes the cache
  // gave back.
  static constexpr size_t PagesNoted = 4;
  int64_t ReleaseImagesOfFarPages(const std::function<bool(const void* page)>& isFar);
  // Empties the cache and forgets every image.
  void Clear();
  // Frees the decoded images and the samples the images keep, while keeping
  // track of the images: for a caller that draws each page once.
  void ReleaseDecodedData();
  // Each page is drawn once: an image whose raster is cached need not keep
  // its decoded samples as well.
  void SetSinglePass(bool value) { FSinglePass = value; }
  bool IsSinglePass() const { return FSinglePass; }
  // A page drawn once is done with the image: its decoded raster and samples
  // go (the image stays known; a later use decodes it again).
  void ReleaseDrawnImage(TdxPDFDocumentImage* image);
  TdxPDFImageDataCache& Cache() { return FCache; }

 private:
  static void ImageDestroyed(void* owner, TdxPDFDocumentImage* image);

  std::mutex FLock;
  std::atomic<bool> FSinglePass{false};
  TdxPDFImageDataCache FCache;
  std::vector<TdxPDFDocumentImage*> FImages;
  std::unordered_map<int32_t, TdxPDFDocumentImage*> FReferences;
  // The pages that drew each image since it was last given back; an image
  // drawn on more pages (or with no page) is marked by an empty list.
  std::unordered_map<TdxPDFDocumentImage*, std::vector<const void*>> FPagesOfImage;
};
