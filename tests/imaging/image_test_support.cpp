/*
 * Builds the inputs for image tests and flattens decoded images into plain integer lists that can
 * be compared. Objects written as PDF text are parsed into a repository under a number, and an
 * image is then created from the dictionary found under that number, so adding comes before
 * asking. Its scanline chain is rasterized and reordered to red, green, blue, alpha. Separate
 * helpers pack sample values into bits and encode pixels as JPEG, giving data for such streams.
 */
#include "tests/imaging/image_test_support.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/document/repository/repository_objects.h"

TImageRepository::TImageRepository() : FRepository(MakeRef<TdxPDFDocumentRepository>()) {}

TImageRepository::~TImageRepository() {
  // Runs while FRepository still holds the repository; the member itself is released only after
  // this body.
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(FRepository.get());
}

void TImageRepository::Add(int32_t number, std::string_view text) {
  auto parser = MakeRef<TdxPDFStructureParser>(FRepository.get());
  RefPtr<TdxPDFBase> object = parser->ReadObject(ToBytes(text), 0);
  object->SetNumber(number);
  // A stream's dictionary carries the number too, because Image passes on a dictionary, not the
  // stream.
  if (auto* stream = PDFCast<TdxPDFStream>(object.get())) stream->Dictionary()->SetNumber(number);
  FRepository->Add(number, object.get(), true);
}

void TImageRepository::AddImage(int32_t number, const std::string& entries,
                                const std::string& data) {
  // /Length counts the data alone, without the line break before endstream.
  Add(number, "<< /Subtype /Image " + entries + " /Length " + std::to_string(data.size()) +
                  " >>\nstream\n" + data + "\nendstream");
}

RefPtr<TdxPDFDocumentImage> TImageRepository::Image(int32_t number) {
  RefPtr<TdxPDFXObject> xobject = TdxPDFRepositoryObjects::CreateXObject(
      FRepository.get(), FRepository->GetDictionary(number), "Image");
  // Null when the created XObject is of another class.
  return RefPtr<TdxPDFDocumentImage>(dynamic_cast<TdxPDFDocumentImage*>(xobject.get()));
}

std::string PackSamples(const std::vector<int>& values, int bits, int perRow) {
  std::string bytes;
  uint32_t accumulator = 0;
  int used = 0;
  auto flush = [&] {
    while (used >= 8) {
      bytes += char((accumulator >> (used - 8)) & 0xFF);
      used -= 8;
    }
  };
  for (size_t i = 0; i < values.size(); ++i) {
    // Each value must fit in its bits, or it would spill into the one before. Bytes already
    // written stay in the higher bits, and flush masks them off.
    accumulator = (accumulator << bits) | uint32_t(values[i]);
    used += bits;
    flush();
    if ((i + 1) % size_t(perRow) == 0 && used > 0) {
      // Pads the row's last byte with zero bits: 1, 2, 3 at 4 bits, three per row, give 0x12,
      // 0x30.
      accumulator <<= 8 - used;
      used = 8;
      flush();
    }
  }
  return bytes;
}

std::vector<int> RasterPixels(const TdxPDFImageRaster& raster) {
  std::vector<int> pixels;
  // The raster stores blue, green, red, alpha.
  for (size_t i = 0; i + 3 < raster.FPixels.size(); i += 4) {
    pixels.push_back(raster.FPixels[i + 2]);
    pixels.push_back(raster.FPixels[i + 1]);
    pixels.push_back(raster.FPixels[i]);
    pixels.push_back(raster.FPixels[i + 3]);
  }
  return pixels;
}

std::vector<int> ChainPixels(TdxPDFDocumentImage* image, TdxSize size, bool withAlpha) {
  TdxPDFImageRaster raster = TdxPDFImageRasterizer::CreateRaster(
      image->CreateScanlineTransformation(TdxPDFImageParameters::Create(size, false, false)), size);
  std::vector<int> rgba = RasterPixels(raster), pixels;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    for (size_t k = 0; k < (withAlpha ? 4u : 3u); ++k) pixels.push_back(rgba[i + k]);
  return pixels;
}

std::string CompressJPEG(int width, int height, int components,
                         const std::vector<uint8_t>& pixels) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  // Must follow jpeg_set_defaults, which sets its own sampling factors.
  for (int i = 0; i < info.num_components; ++i)
    info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(
        &pixels[size_t(info.next_scanline) * size_t(width) * size_t(components)]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and size are final only after jpeg_finish_compress; libjpeg allocated the buffer,
  // so it is freed here.
  std::string jpeg(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return jpeg;
}
