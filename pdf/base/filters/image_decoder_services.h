#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

// What the stream filters and the document model need of the image decoders:
// images, their rows and the sources over raw samples. The DCT, JPX and
// JBIG2 decoders are the imaging library's, which registers their filters.

class IdxPDFImageScanlineSource;
class TdxPDFInflater;
using TdxPDFImageScanlineSourcePtr = std::shared_ptr<IdxPDFImageScanlineSource>;

// The size at which an image is wanted and whether it may come from a smaller raster.
struct TdxPDFImageParameters {
  bool FIsNull = true;
  bool FShouldInterpolate = false;
  TdxSize FSize;
  bool FScalable = false;
  // The part of the image at FSize that is wanted: columns [Left, Right), rows
  // [Top, Bottom); empty for the whole. Rows above it are read past, not built.
  TdxRect FWindow;

  static TdxPDFImageParameters Create(TdxSize size, bool shouldInterpolate, bool scalable) {
    return {false, shouldInterpolate, size, scalable, {}};
  }
  static TdxPDFImageParameters Null() { return {}; }
  bool IsNull() const { return FIsNull; }
  bool HasWindow() const { return FWindow.Right > FWindow.Left && FWindow.Bottom > FWindow.Top; }
  // The size of the rows delivered: the window's, or the whole.
  TdxSize OutputSize() const {
    return HasWindow() ? TdxSize{FWindow.Right - FWindow.Left, FWindow.Bottom - FWindow.Top}
                       : FSize;
  }
};

// Rows of a raster as a data source writes them; no source for an empty image.
struct TdxPDFImageData {
  TdxPDFImageScanlineSourcePtr FData;
  // Alpha-red-green-blue entries; empty when not needed.
  std::vector<uint32_t> FPalette;
  TdxPDFPixelFormat FPixelFormat = pfUnknown;
  int64_t FStride = 0;
  TdxSize FSize;

  static TdxPDFImageData Create(TdxPDFImageScanlineSourcePtr source, TdxSize size, int64_t stride,
                                TdxPDFPixelFormat format, std::vector<uint32_t> palette = {}) {
    return {std::move(source), std::move(palette), format, stride, size};
  }
  bool IsEmpty() const { return !FData || FSize.Width <= 0 || FSize.Height <= 0; }
};

// The image as the decoders see it.
class IdxPDFDocumentImage {
 public:
  virtual ~IdxPDFDocumentImage() = default;
  // The rows of the image at the parameters, blue-green-red when asked; empty when none.
  virtual TdxPDFImageData GetImageData(const TdxPDFImageParameters&, bool) { return {}; }
  // The parameters at which a request is decoded.
  virtual TdxPDFImageParameters GetImageParameters(const TdxPDFImageParameters& requested) {
    return requested;
  }
  virtual int GetBitsPerComponent() const = 0;
  // Colour-key ranges, empty when none.
  virtual std::vector<TdxDoubleRange> GetColorKeyMask() const { return {}; }
  virtual int GetComponentCount() const = 0;
  virtual std::vector<TdxDoubleRange> GetDecodeRanges() const { return {}; }
  // The source resampled from its size (empty: the image's) to the parameters' size.
  virtual TdxPDFImageScanlineSourcePtr CreateInterpolator(TdxPDFImageScanlineSourcePtr source,
                                                          const TdxPDFImageParameters&,
                                                          TdxSize sourceSize) {
    (void)sourceSize;
    return source;
  }
  virtual int GetHeight() const = 0;
  virtual int GetWidth() const = 0;
  // /SMaskInData is not 0.
  virtual bool GetSMaskInData() const = 0;
  virtual bool HasMask() const = 0;
};

// A source of image rows of 8-bit components, read top to bottom.
class IdxPDFImageScanlineSource {
 public:
  virtual ~IdxPDFImageScanlineSource() = default;
  // Bytes per pixel of the rows delivered.
  virtual int GetComponentCount() const = 0;
  // The last byte of every pixel is alpha (or a colour-key mask byte).
  virtual bool HasAlpha() const = 0;
  // Writes rowCount rows at the data source's stride; only data sources do.
  virtual void FillBuffer(std::span<uint8_t> buffer, int rowCount) {
    (void)buffer;
    (void)rowCount;
  }
  // Fills the buffer (width × GetComponentCount bytes) with the next row.
  virtual void ReadNextScanline(std::span<uint8_t> buffer) = 0;
  // The next rows, one after another in the buffer (its size a whole number
  // of rows); sources of narrow rows read many at a time faster.
  virtual void ReadNextScanlines(std::span<uint8_t> buffer, int count) {
    if (count <= 0) return;
    const size_t rowBytes = buffer.size() / size_t(count);
    for (int i = 0; i < count; ++i)
      ReadNextScanline(buffer.subspan(size_t(i) * rowBytes, rowBytes));
  }
  // Reads past the next rows without handing them out (rowBytes: the bytes of
  // one row). Sources that can pass rows without building them do so.
  virtual void SkipScanlines(int64_t count, size_t rowBytes) {
    if (count <= 0) return;
    TBytes row(rowBytes);
    for (int64_t i = 0; i < count; ++i) ReadNextScanline(row);
  }
  // Rows handed out in parts: ReadNextPixels fills the buffer with the next
  // pixels of the current row; after the part that ends the row (rowEnd) the
  // next row starts, whatever the row's width. Parts are whole multiples of 8
  // pixels but for a row's last. False for sources that deliver whole rows only.
  virtual bool ReadsPixelParts() const { return false; }
  virtual void ReadNextPixels(std::span<uint8_t> buffer, bool rowEnd) {
    (void)rowEnd;
    ReadNextScanline(buffer);
  }
  // Rows of one bit a pixel that read as 0 (bit clear) or 255 (bit set) can
  // be handed out as their packed bits, the first pixel in the high bit of
  // the first byte: a reduction then counts bits instead of summing bytes.
  virtual bool ReadsBitRows() const { return false; }
  // Fills the buffer ((width + 7) / 8 bytes) with the next row's bits;
  // samples missing from the data read as set bits, as in the rows of bytes.
  virtual void ReadNextBitRow(std::span<uint8_t> bits) { (void)bits; }
};

// A source that can deliver its rows again from the top.
class IdxPDFImageScanlineSourceResetter {
 public:
  virtual ~IdxPDFImageScanlineSourceResetter() = default;
  virtual void Reset() = 0;
};

// A data source that keeps the bands it delivered, so that a band is drawn
// again without decoding.
class IdxPDFImageSectionScanlineSource {
 public:
  virtual ~IdxPDFImageSectionScanlineSource() = default;
  virtual void ReadSection(std::span<uint8_t> buffer, int rowCount, int sectionIndex) = 0;
};

// Decodes one row of sample bytes.
class IdxPDFImageScanlineDecoder {
 public:
  virtual ~IdxPDFImageScanlineDecoder() = default;
  virtual int GetComponentCount() const = 0;
  virtual bool IsColorKeyPresent() const = 0;
  // Bytes of source data per row.
  virtual int64_t GetStride() const = 0;
  // Decodes the row that starts at the offset into the output; a shorter
  // output takes the row's first pixels.
  virtual void DecodeScanline(std::span<uint8_t> output, TByteSpan data, int64_t offset) = 0;
  // Bits of one pixel's samples and pixels of a row, for rows read in parts;
  // 0 when unknown.
  virtual int GetBitsPerPixel() const { return 0; }
  virtual int GetWidth() const { return 0; }
  // One sample of one bit a pixel and no colour key: rows as packed bits.
  bool HandsOutBits() const {
    return GetBitsPerPixel() == 1 && GetComponentCount() == 1 && !IsColorKeyPresent() &&
           GetWidth() > 0;
  }
  // The bits of a row from the available bytes of its data; the rest set.
  static void CopyBitRow(std::span<uint8_t> bits, const uint8_t* data, size_t available) {
    const size_t count = std::min(bits.size(), available);
    std::copy_n(data, count, bits.begin());
    std::fill(bits.begin() + ptrdiff_t(count), bits.end(), uint8_t(0xFF));
  }
};

// Where the parts of rows read through a decoder stand: the pixel of the row
// and the sample bytes a part of n pixels takes.
class TdxPDFScanlinePartCursor {
 public:
  explicit TdxPDFScanlinePartCursor(const IdxPDFImageScanlineDecoder& decoder)
      : FBitsPerPixel(decoder.GetBitsPerPixel()),
        FWidth(decoder.GetWidth()),
        FStride(decoder.GetStride()) {}
  bool CanPart() const { return FBitsPerPixel > 0 && FWidth > 0 && FStride > 0; }
  // The offset in the row of the next part's bytes.
  int64_t ByteInRow() const { return std::min(FPixel * FBitsPerPixel / 8, FStride); }
  // Moves past a part of the given pixels; the bytes it takes (the rest of
  // the row's for the part that ends the row, as a whole row takes its stride).
  int64_t Advance(int64_t pixels, bool rowEnd) {
    const int64_t start = ByteInRow();
    FPixel = std::min<int64_t>(FPixel + std::max<int64_t>(pixels, 0), INT32_MAX);
    const int64_t end = rowEnd ? FStride : ByteInRow();
    if (rowEnd) FPixel = 0;
    return std::max<int64_t>(end - start, 0);
  }

 private:
  int64_t FBitsPerPixel;
  int64_t FWidth;
  int64_t FStride;
  int64_t FPixel = 0;
};

using TdxPDFImageScanlineDecoderPtr = std::shared_ptr<IdxPDFImageScanlineDecoder>;

// A scanline source with the pixel format it delivers, or the null result.
struct TdxPDFScanlineTransformationResult {
  TdxPDFPixelFormat FPixelFormat = pfUnknown;
  TdxPDFImageScanlineSourcePtr FScanlineSource;
  bool FIsNull = true;
  // The size of the rows delivered when the decoder reduced the image as it
  // decoded it (a JPEG's scaled decoding); empty for the image's own size.
  TdxSize FSourceSize;

  static TdxPDFScanlineTransformationResult Create(TdxPDFImageScanlineSourcePtr source,
                                                   TdxPDFPixelFormat format = pfArgb24bpp,
                                                   TdxSize sourceSize = {}) {
    return {format, std::move(source), false, sourceSize};
  }
  static TdxPDFScanlineTransformationResult Null() { return {}; }
  bool IsNull() const { return FIsNull; }
};

// Rows over raw (unfiltered) sample bytes; the one source that can be rewound.
class TdxPDFCommonImageScanlineSource : public IdxPDFImageScanlineSource,
                                        public IdxPDFImageScanlineSourceResetter {
 public:
  // Over the bytes, which the owner keeps.
  TdxPDFCommonImageScanlineSource(std::shared_ptr<const void> owner, TByteSpan data,
                                  TdxPDFImageScanlineDecoderPtr decoder)
      : FSourceOwner(std::move(owner)), FSourceData(data), FScanlineDecoder(std::move(decoder)) {}
  // A source over the data (taken, not copied: a decoded image may be large)
  // with a decoder made for the image; null without an image.
  static TdxPDFImageScanlineSourcePtr CreateImageScanlineSource(TBytes data,
                                                                IdxPDFDocumentImage* image,
                                                                int componentCount);
  // The same over bytes the owner keeps.
  static TdxPDFImageScanlineSourcePtr CreateImageScanlineSource(std::shared_ptr<const void> owner,
                                                                TByteSpan data,
                                                                IdxPDFDocumentImage* image,
                                                                int componentCount);

  int GetComponentCount() const override;
  bool HasAlpha() const override;
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  void SkipScanlines(int64_t count, size_t rowBytes) override;
  bool ReadsPixelParts() const override;
  void ReadNextPixels(std::span<uint8_t> buffer, bool rowEnd) override;
  bool ReadsBitRows() const override { return FScanlineDecoder->HandsOutBits(); }
  void ReadNextBitRow(std::span<uint8_t> bits) override;
  void Reset() override {
    FSourceOffset = 0;
    FPart = TdxPDFScanlinePartCursor(*FScanlineDecoder);
  }
  int64_t DataSize() const { return int64_t(FSourceData.size()); }
  // A new cursor at the top over the same bytes: a kept source serves
  // several chains, on several threads, without decoding again.
  std::shared_ptr<TdxPDFCommonImageScanlineSource> Clone() const {
    return std::make_shared<TdxPDFCommonImageScanlineSource>(FSourceOwner, FSourceData,
                                                             FScanlineDecoder);
  }

 private:
  std::shared_ptr<const void> FSourceOwner;
  TByteSpan FSourceData;
  int64_t FSourceOffset = 0;
  TdxPDFImageScanlineDecoderPtr FScanlineDecoder;
  TdxPDFScanlinePartCursor FPart{*FScanlineDecoder};
};

// Rows of zlib-compressed samples without predictor, inflated as they are
// read: a large image's samples are never held whole. A damaged or short
// stream gives the rows before the damage, then missing samples (all bits
// set), as the whole-buffer decode does. Reads forward once.
class TdxPDFInflatingImageScanlineSource : public IdxPDFImageScanlineSource {
 public:
  TdxPDFInflatingImageScanlineSource(std::shared_ptr<const TBytes> compressed,
                                     TdxPDFImageScanlineDecoderPtr decoder);
  ~TdxPDFInflatingImageScanlineSource() override;
  TdxPDFInflatingImageScanlineSource(const TdxPDFInflatingImageScanlineSource&) = delete;
  TdxPDFInflatingImageScanlineSource& operator=(const TdxPDFInflatingImageScanlineSource&) = delete;
  // A source over the data with a decoder made for the image; null without an image.
  static TdxPDFImageScanlineSourcePtr Create(TBytes compressed, IdxPDFDocumentImage* image,
                                             int componentCount);

  int GetComponentCount() const override;
  bool HasAlpha() const override;
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  void ReadNextScanlines(std::span<uint8_t> buffer, int count) override;
  // Inflated and dropped, not decoded.
  void SkipScanlines(int64_t count, size_t rowBytes) override;
  bool ReadsPixelParts() const override { return FPart.CanPart(); }
  void ReadNextPixels(std::span<uint8_t> buffer, bool rowEnd) override;
  bool ReadsBitRows() const override { return FScanlineDecoder->HandsOutBits(); }
  void ReadNextBitRow(std::span<uint8_t> bits) override;

 private:
  // The next inflated bytes into the room, through a read-ahead piece, so that
  // narrow rows do not cost an inflate call each; fewer only at the end.
  size_t Take(std::span<uint8_t> room);

  std::shared_ptr<const TBytes> FData;
  std::unique_ptr<TdxPDFInflater> FInflater;
  TBytes FAhead;
  size_t FAheadAt = 0;
  TBytes FRow;
  TdxPDFImageScanlineDecoderPtr FScanlineDecoder;
  TdxPDFScanlinePartCursor FPart;
};
