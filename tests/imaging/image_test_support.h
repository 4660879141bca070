#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "imaging/image_raster.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/xobject.h"

// Image XObjects written as PDF text into a repository, read back as the
// document model reads them.
class TImageRepository {
 public:
  TImageRepository();
  ~TImageRepository();
  // Any object in PDF syntax under the number.
  void Add(int32_t number, std::string_view text);
  // An image stream: the entries, then /Length of the data.
  void AddImage(int32_t number, const std::string& entries, const std::string& data);
  RefPtr<TdxPDFDocumentImage> Image(int32_t number);
  TdxPDFDocumentRepository* Repository() const { return FRepository.get(); }

 private:
  RefPtr<TdxPDFDocumentRepository> FRepository;
};

// The bytes of the values, each in `bits` bits, most significant first; rows
// of `perRow` values start on a byte boundary.
std::string PackSamples(const std::vector<int>& values, int bits, int perRow);

// The chain's rows at the size as red, green, blue triplets (gray repeated)
// followed by alpha when withAlpha; empty when there is no chain.
std::vector<int> ChainPixels(TdxPDFDocumentImage* image, TdxSize size, bool withAlpha = false);
// The raster's pixels as red, green, blue, alpha.
std::vector<int> RasterPixels(const TdxPDFImageRaster& raster);

// A JPEG made now by libjpeg-turbo: pixels of 1 (gray), 3 (RGB) or 4 (CMYK,
// with Adobe's marker) components, quality 95, no chroma subsampling so that
// the decoded colours stay close.
std::string CompressJPEG(int width, int height, int components, const std::vector<uint8_t>& pixels);
