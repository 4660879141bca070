#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "pdf/base/filters/image_decoder_services.h"

class TdxPDFImageDataRasterCacheItem;
class TdxPDFImageDataSourceCacheItem;

// What draws what the cache hands out (the renderer's image painter; the
// rasterizer): the item calls the operation for its kind of rows.
class IdxPDFImageCachePainter {
 public:
  virtual ~IdxPDFImageCachePainter() = default;
  // A complete raster: stride × height bytes.
  virtual void DrawImageCacheItem(TdxPDFImageDataRasterCacheItem* item, const TBytes& data) = 0;
  // A data source read while drawing (in bands through
  // IdxPDFImageSectionScanlineSource when the source has it).
  virtual void DrawImageCacheItemSection(TdxPDFImageDataSourceCacheItem* item,
                                         IdxPDFImageScanlineSource* source) = 0;
};

// A decoded image as the cache keeps it: rows blue-green-red (gray with a
// palette) at a 4-byte-aligned stride, or blue-green-red-alpha at width × 4.
class TdxPDFImageDataCacheItem {
 public:
  TdxPDFImageDataCacheItem(IdxPDFDocumentImage* image, const TdxPDFImageData& data);
  virtual ~TdxPDFImageDataCacheItem() = default;

  virtual void DrawImage(IdxPDFImageCachePainter*) {}
  virtual bool SupportsSectionImage() const { return false; }
  // Stride × height.
  int64_t CalculateBufferSize() const;

  IdxPDFDocumentImage* Image() const { return FImage; }
  const std::vector<uint32_t>& Palette() const { return FPalette; }
  const TdxPDFImageParameters& Parameters() const { return FParameters; }
  TdxPDFPixelFormat PixelFormat() const { return FPixelFormat; }
  int64_t Stride() const { return FStride; }
  TdxSize Size() const { return FParameters.FSize; }

 private:
  IdxPDFDocumentImage* FImage;
  std::vector<uint32_t> FPalette;
  TdxPDFImageParameters FParameters;
  TdxPDFPixelFormat FPixelFormat;
  int64_t FStride;
};

class TdxPDFImageDataRasterCacheItem : public TdxPDFImageDataCacheItem {
 public:
  TdxPDFImageDataRasterCacheItem(IdxPDFDocumentImage* image, const TdxPDFImageData& data,
                                 TBytes raster)
      : TdxPDFImageDataCacheItem(image, data), FData(std::move(raster)) {}
  void DrawImage(IdxPDFImageCachePainter* painter) override {
    painter->DrawImageCacheItem(this, FData);
  }
  const TBytes& Data() const { return FData; }

 private:
  TBytes FData;
};

class TdxPDFImageDataSourceCacheItem : public TdxPDFImageDataCacheItem {
 public:
  TdxPDFImageDataSourceCacheItem(IdxPDFDocumentImage* image, const TdxPDFImageData& data)
      : TdxPDFImageDataCacheItem(image, data), FDataSource(data.FData) {}
  void DrawImage(IdxPDFImageCachePainter* painter) override {
    painter->DrawImageCacheItemSection(this, FDataSource.get());
  }
  bool SupportsSectionImage() const override {
    return dynamic_cast<IdxPDFImageSectionScanlineSource*>(FDataSource.get()) != nullptr;
  }
  IdxPDFImageScanlineSource* DataSource() const { return FDataSource.get(); }

 private:
  TdxPDFImageScanlineSourcePtr FDataSource;
};

using TdxPDFImageDataCacheItemPtr = std::shared_ptr<TdxPDFImageDataCacheItem>;

// One entry of the cache.
struct TdxPDFCacheItem {
  bool FIsNull = true;
  IdxPDFDocumentImage* FNode = nullptr;
  TdxPDFImageParameters FParameters;
  int64_t FSize = 0;
  TdxPDFImageDataCacheItemPtr FValue;

  static TdxPDFCacheItem Create(TdxPDFImageDataCacheItemPtr value, IdxPDFDocumentImage* image,
                                const TdxPDFImageParameters& parameters, int64_t size) {
    return {false, image, parameters, size, std::move(value)};
  }
  bool IsNull() const { return FIsNull; }
};

// What a lookup returns. The item is shared: an entry evicted by another
// thread stays alive while the renderer that holds it draws it.
struct TdxPDFImageCacheItem {
  TdxPDFImageDataCacheItemPtr FData;
  bool FIsNull = true;
  // Not put into the cache: meant for this one drawing.
  bool FShouldDispose = false;

  static TdxPDFImageCacheItem Create(TdxPDFImageDataCacheItemPtr data, bool shouldDispose) {
    return {std::move(data), false, shouldDispose};
  }
  static TdxPDFImageCacheItem Null() { return {}; }
  bool IsNull() const { return FIsNull; }
};

// Decoded images of one document, keyed by image, bounded by a byte budget
// (0 = unlimited) and evicted in the order of a queue of uses. Safe for
// several rendering threads: every operation holds the cache's lock.
class TdxPDFImageCache {
 public:
  explicit TdxPDFImageCache(int64_t capacity);
  virtual ~TdxPDFImageCache() = default;

  int64_t Capacity() const;
  // Stores max(0, value) and trims.
  void SetCapacity(int64_t value);
  int64_t Size() const;
  int Count() const;
  // Whether the image has an entry.
  bool Contains(IdxPDFDocumentImage* image) const;

  TdxPDFImageCacheItem GetImage(IdxPDFDocumentImage* image,
                                const TdxPDFImageParameters& parameters);
  // Frees the image's entry, if any.
  void RemoveItem(IdxPDFDocumentImage* image);
  void Clear();

 protected:
  // A new entry for the image at the parameters; null entry when there is no image.
  // oneUse: the value cannot deliver its rows again and must not be kept.
  virtual TdxPDFCacheItem CreateCacheItem(IdxPDFDocumentImage* image,
                                          const TdxPDFImageParameters& parameters,
                                          bool& oneUse) = 0;
  // The cached raster is smaller than wanted in some direction.
  static bool NeedRecreateItem(const TdxPDFImageParameters& requested,
                               const TdxPDFImageParameters& cached);

 private:
  void RemoveItemLocked(IdxPDFDocumentImage* image);
  void Trim(IdxPDFDocumentImage* spare);
  // Keeps the queue within a bound of the entries: elements of images that
  // have left are dropped, and an image keeps its oldest and newest element.
  void CompactQueue();

  mutable std::mutex FLock;
  int64_t FCapacity;
  int64_t FSize = 0;
  std::unordered_map<IdxPDFDocumentImage*, TdxPDFCacheItem> FObjectStorage;
  std::deque<IdxPDFDocumentImage*> FRecentImages;
};

class TdxPDFImageDataCache : public TdxPDFImageCache {
 public:
  using TdxPDFImageCache::TdxPDFImageCache;
  // All rows of the image data, stride × height bytes; raises when the size is
  // beyond the limits or cannot be allocated.
  static TBytes GetImageRaster(const TdxPDFImageData& data);

 protected:
  TdxPDFCacheItem CreateCacheItem(IdxPDFDocumentImage* image,
                                  const TdxPDFImageParameters& parameters, bool& oneUse) override;
};
