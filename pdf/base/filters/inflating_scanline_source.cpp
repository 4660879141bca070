#include <zlib.h>

#include <algorithm>
#include <limits>

#include "pdf/base/filters/image_scanline_decoder.h"
#include "pdf/base/filters/image_decoder_services.h"

namespace {

bool IsZlibHeader(uint8_t cmf, uint8_t flg) {
  return (cmf & 0x0F) == 8 && (cmf & 0x80) == 0 && (flg & 0x20) == 0 &&
         ((cmf << 8) | flg) % 31 == 0;
}

}  // namespace

struct TdxPDFInflatingImageScanlineSource::TInflater {
  z_stream FStream{};
  size_t FConsumed = 0;
  bool FInitialized = false;
  bool FEnded = true;

  explicit TInflater(const TBytes& data) {
    // A bad header gives nothing, as the whole-buffer decode does.
    FInitialized =
        data.size() > 2 && IsZlibHeader(data[0], data[1]) && inflateInit(&FStream) == Z_OK;
    FEnded = !FInitialized;
  }
  ~TInflater() {
    if (FInitialized) inflateEnd(&FStream);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // Fills the row from the stream; the bytes it could give.
  size_t Fill(const TBytes& data, std::span<uint8_t> row) {
    size_t produced = 0;
    while (!FEnded && produced < row.size()) {
      constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max();
      FStream.next_in = const_cast<Bytef*>(data.data() + FConsumed);
      FStream.avail_in = static_cast<uInt>(std::min(data.size() - FConsumed, kMaxChunk));
      FStream.next_out = row.data() + produced;
      FStream.avail_out = static_cast<uInt>(std::min(row.size() - produced, kMaxChunk));
      uInt inBefore = FStream.avail_in, outBefore = FStream.avail_out;
      int result = inflate(&FStream, Z_NO_FLUSH);
      FConsumed += inBefore - FStream.avail_in;
      produced += outBefore - FStream.avail_out;
      bool progress = inBefore != FStream.avail_in || outBefore != FStream.avail_out;
      // The end, damage, a wrong checksum or data that simply stops: what came before stays.
      if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) || !progress ||
          (FStream.avail_out != 0 && FConsumed == data.size()))
        FEnded = true;
    }
    return produced;
  }
};

TdxPDFInflatingImageScanlineSource::TdxPDFInflatingImageScanlineSource(
    std::shared_ptr<const TBytes> compressed, TdxPDFImageScanlineDecoderPtr decoder)
    : FData(std::move(compressed)),
      FInflater(std::make_unique<TInflater>(*FData)),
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
  FRow.resize(FInflater->Fill(*FData, FRow));
  FScanlineDecoder->DecodeScanline(buffer, FRow, 0);
}
