#pragma once

#include <cstdint>
#include <memory>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "platform/bytes.h"

// What the stream filters need of the image decoders. The image subsystem owns
// these; until it lands, the definitions in image_decoder_services.cpp are
// stand-ins that decode nothing and answer "no image".

// The image as the decoders see it.
class IdxPDFDocumentImage {
 public:
  virtual ~IdxPDFDocumentImage() = default;
  virtual int GetBitsPerComponent() const = 0;
  virtual int GetComponentCount() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetWidth() const = 0;
  // /SMaskInData is not 0.
  virtual bool GetSMaskInData() const = 0;
  virtual bool HasMask() const = 0;
};

// A source of image rows.
class IdxPDFImageScanlineSource {
 public:
  virtual ~IdxPDFImageScanlineSource() = default;
  virtual int ComponentCount() const = 0;
  virtual bool HasColorKeyMask() const = 0;
};

using TdxPDFImageScanlineSourcePtr = std::shared_ptr<IdxPDFImageScanlineSource>;

// A scanline source with the pixel format it delivers, or the null result.
struct TdxPDFScanlineTransformationResult {
  TdxPDFPixelFormat FPixelFormat = pfUnknown;
  TdxPDFImageScanlineSourcePtr FScanlineSource;
  bool FIsNull = true;

  static TdxPDFScanlineTransformationResult Create(TdxPDFImageScanlineSourcePtr source,
                                                   TdxPDFPixelFormat format = pfArgb24bpp) {
    return {format, std::move(source), false};
  }
  static TdxPDFScanlineTransformationResult Null() { return {}; }
  bool IsNull() const { return FIsNull; }
};

// Rows over raw (unfiltered) sample bytes.
class TdxPDFCommonImageScanlineSource {
 public:
  static TdxPDFImageScanlineSourcePtr CreateImageScanlineSource(const TBytes& data,
                                                                IdxPDFDocumentImage* image,
                                                                int componentCount);
};

// Rows of a JPEG image; decoder failures pass on as exceptions.
class TdxPDFDCTDecoder {
 public:
  static TdxPDFImageScanlineSourcePtr CreateScanlineSource(const TBytes& data,
                                                           IdxPDFDocumentImage* image,
                                                           int componentCount);
};

// A decoded JPEG 2000 image; DecodeImage raises when the data cannot be read
// (and gives null while there is no decoder).
class TdxJPXImage {
 public:
  virtual ~TdxJPXImage() = default;
  static std::unique_ptr<TdxJPXImage> DecodeImage(const TBytes& data);
  virtual int ComponentCount() const = 0;
  // Rows of the image; with alpha the fourth component is alpha.
  virtual TdxPDFImageScanlineSourcePtr CreateScanlineSource(bool alpha, int componentCount) = 0;
};

// The JBIG2 page decoder: the page bitmap's bytes, empty on any failure (never raises).
class TdxJBIG2Image {
 public:
  static TBytes Decode(const TBytes& data, const TBytes* globalSegments);
};
