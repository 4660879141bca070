#include <algorithm>
#include <limits>

#include "pdf/base/filters/image_decoder_services.h"
#include "pdf/base/filters/image_scanline_decoder.h"
#include "pdf/base/filters/inflater.h"

TdxPDFInflatingImageScanlineSource::TdxPDFInflatingImageScanlineSource(
    std::shared_ptr<const TBytes> compressed, TdxPDFImageScanlineDecoderPtr decoder)
    : FData(std::move(compressed)),
      FInflater(std::make_unique<TdxPDFInflater>(*FData)),
      FScanlineDecoder(std::move(decoder)) {}

TdxPDFInflatingImageScanlineSource::~TdxPDFInflatingImageScanlineSource() = default;

TdxPDFImageScanlineSourcePtr TdxPDFInflatingImageScanlineSource::Create(TBytes compressed,
                                                                        IdxPDFDocumentImage* image,
                                                                        int componentCount) {
  if (!image) return nullptr;
  return std::make_shared<TdxPDFInflatingImageScanlineSource>(
      std::make_shared<const TBytes>(std::move(compressed)),
      TdxPDFImageScanlineDecoder::CreateImageScanlineDecoder(image, componentCount));
}

int TdxPDFInflatingImageScanlineSource::GetComponentCount() const {
  return FScanlineDecoder->GetComponentCount() + (FScanlineDecoder->IsColorKeyPresent() ? 1 : 0);
}

bool TdxPDFInflatingImageScanlineSource::HasAlpha() const {
  return FScanlineDecoder->IsColorKeyPresent();
}

void TdxPDFInflatingImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  const int64_t stride = std::max<int64_t>(FScanlineDecoder->GetStride(), 0);
  FRow.resize(static_cast<size_t>(stride));
  FRow.resize(FInflater->Fill(FRow));
  FScanlineDecoder->DecodeScanline(buffer, FRow, 0);
}
