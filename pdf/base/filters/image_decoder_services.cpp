#include "pdf/base/filters/image_decoder_services.h"

// Stand-ins until the image decoders exist: every image is "no image" and the
// stream reads that reach them still succeed.

TdxPDFImageScanlineSourcePtr TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
    const TBytes&, IdxPDFDocumentImage*, int) {
  return nullptr;
}

TdxPDFImageScanlineSourcePtr TdxPDFDCTDecoder::CreateScanlineSource(const TBytes&,
                                                                    IdxPDFDocumentImage*, int) {
  return nullptr;
}

std::unique_ptr<TdxJPXImage> TdxJPXImage::DecodeImage(const TBytes&) {
  return nullptr;
}

TBytes TdxJBIG2Image::Decode(const TBytes&, const TBytes*) {
  return {};
}
