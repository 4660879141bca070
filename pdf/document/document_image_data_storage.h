#pragma once

#include <cstdint>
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
  // The decoded image at the parameters, from the cache or decoded now.
  TdxPDFImageCacheItem GetImage(TdxPDFDocumentImage* image,
                                const TdxPDFImageParameters& parameters);
  // The image goes away: out of the cache and the lists.
  void RemoveImage(TdxPDFDocumentImage* image);
  // Empties the cache and forgets every image.
  void Clear();
  TdxPDFImageDataCache& Cache() { return FCache; }

 private:
  static void ImageDestroyed(void* owner, TdxPDFDocumentImage* image);

  std::mutex FLock;
  TdxPDFImageDataCache FCache;
  std::vector<TdxPDFDocumentImage*> FImages;
  std::unordered_map<int32_t, TdxPDFDocumentImage*> FReferences;
};
