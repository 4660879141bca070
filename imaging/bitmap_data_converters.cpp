/*
 * Turns a bitmap into what a PDF image needs: sample data, colour space, Decode ranges, a palette
 * or colour key, and a soft mask where alpha matters. CreateConverter checks the size, then picks
 * a converter from the source format and the JPEG settings. True-colour converters send their
 * samples row by row through TdxBitmapDataEncoder, which can add PNG prediction and deflate;
 * indexed ones keep their packed indices and compress them in one go. The pixels are read during
 * construction, so a finished converter only hands out results.
 */
#include "imaging/bitmap_data_converters.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "imaging/imaging_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "platform/gp_image_handle.h"

// TdxDecodeColorRanges

const std::vector<TdxDoubleRange>& TdxDecodeColorRanges::CMYK() {
  // Reversed on purpose: a stored 0 decodes to 1, full ink. CreateConverter uses it for CMYK JPEG
  // files, whose bytes are passed on unchanged.
  static const std::vector<TdxDoubleRange> ranges(4, TdxDoubleRange{1, 0});
  return ranges;
}

const std::vector<TdxDoubleRange>& TdxDecodeColorRanges::RGB() {
  static const std::vector<TdxDoubleRange> ranges(3, TdxDoubleRange{0, 1});
  return ranges;
}

const std::vector<TdxDoubleRange>& TdxDecodeColorRanges::Gray() {
  static const std::vector<TdxDoubleRange> ranges(1, TdxDoubleRange{0, 1});
  return ranges;
}

// Bounds are written as whole numbers and fractions are cut off; the RGB ranges give "0 1 0 1 0
// 1".
std::string TdxDecodeColorRanges::ConvertToString(const std::vector<TdxDoubleRange>& ranges) {
  std::string result;
  for (const TdxDoubleRange& range : ranges) {
    for (double value : {range.Min, range.Max}) {
      if (!result.empty()) result += ' ';
      result += std::to_string(static_cast<int64_t>(value));
    }
  }
  return result;
}

// TdxBitmapDataEncoder

struct TdxBitmapDataEncoder::TDeflater {
  // Lives behind a pointer because zlib's internal state points back at its z_stream, which
  // therefore must not change address after deflateInit.
  z_stream Stream{};
};

// rowLength counts bytes, not pixels. The previous row exists only for prediction and starts as
// zeros, which is what PNG prescribes above the first row.
TdxBitmapDataEncoder::TdxBitmapDataEncoder(int64_t rowLength, bool usePNGUpPrediction, bool deflate)
    : FLastBitmapRow(static_cast<size_t>(usePNGUpPrediction ? rowLength : 0)),
      FRowBuffer(static_cast<size_t>(rowLength)),
      FUsePNGUpPrediction(usePNGUpPrediction) {
  if (deflate) {
    FEncoder = std::make_unique<TDeflater>();
    // If this throws, the destructor does not run, so deflateEnd never sees a stream that was not
    // set up.
    if (deflateInit(&FEncoder->Stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
  }
}

TdxBitmapDataEncoder::~TdxBitmapDataEncoder() {
  if (FEncoder) deflateEnd(&FEncoder->Stream);
}

// Without deflate the bytes are appended as they are. The count must fit zlib's 32-bit counter;
// the callers pass a row, a single byte or nothing.
void TdxBitmapDataEncoder::Output(const uint8_t* data, size_t count, bool finish) {
  if (!FEncoder) {
    FOutput.insert(FOutput.end(), data, data + count);
    return;
  }
  z_stream& stream = FEncoder->Stream;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(count);
  uint8_t chunk[16384];
  int status = Z_OK;
  do {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_STREAM_ERROR) throw std::bad_alloc();
    // A completely filled chunk means more output may be waiting, so the loop goes on; when
    // finishing it runs until zlib reports the end of the stream. A further call that finds
    // nothing to do returns Z_BUF_ERROR, which is harmless here and ends the loop.
    FOutput.insert(FOutput.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
  } while (stream.avail_out == 0 || (finish && status != Z_STREAM_END));
}

void TdxBitmapDataEncoder::EndRow() {
  if (FUsePNGUpPrediction) {
    // PNG's number for the Up filter. It precedes every row, so a predicted row of 300 bytes takes
    // 301 before compression.
    const uint8_t filterType = 2;
    Output(&filterType, 1, false);
  }
  // The whole buffer goes out however much was written, so a caller has to fill the row before
  // ending it.
  Output(FRowBuffer.data(), FRowBuffer.size(), false);
  FOffset = 0;
}

// To be called once, after the last row: it closes the deflate stream and moves the output away.
TBytes TdxBitmapDataEncoder::GetData() {
  if (FEncoder) Output(nullptr, 0, true);
  return std::move(FOutput);
}

namespace {

TBytes Deflate(const TBytes& data) {
  TBytes result;
  // compressBound gives the worst case, so the buffer cannot be too small; compress then stores
  // the real length in size.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  result.resize(size);
  if (compress(result.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
    throw std::bad_alloc();
  result.resize(size);
  return result;
}

// Rows of the indexed formats: bits per index x width, rounded up to bytes,
// top row first (the rows a BMP encoding stores, without their padding).
TBytes IndexRows(const TdxGPImageHandle& image) {
  const int64_t rowBytes = image.Stride();
  return TBytes(image.Bits().begin(), image.Bits().begin() + rowBytes * image.Height());
}

int IndexBits(const TdxGPImageHandle& image) {
  return TdxGPImageHandle::BitsPerPixel(image.PixelFormat());
}

}  // namespace

// TdxImageToBitmapDataConverter

TdxImageToBitmapDataConverter::TdxImageToBitmapDataConverter(const TdxGPImageHandle& image,
                                                             bool deflate)
    : FDecodeRanges(TdxDecodeColorRanges::RGB()),
      FDeflateImageData(deflate),
      FSize{image.Width(), image.Height()} {}

TdxImageToBitmapDataConverter::TdxImageToBitmapDataConverter(TdxSize size)
    : FDecodeRanges(TdxDecodeColorRanges::RGB()), FSize(size) {}

const TBytes& TdxImageToBitmapDataConverter::SoftMaskData() const {
  // Static, so the returned reference outlives the call; converters without a mask share it.
  static const TBytes empty;
  return empty;
}

std::string TdxImageToBitmapDataConverter::ColorSpaceToString(int code) {
  switch (code) {
    case csCMYK:
      return "DeviceCMYK";
    case csGray:
      return "DeviceGray";
    case csIndexed:
      return "Indexed";
    case csRGB:
      return "DeviceRGB";
  }
  // An unknown code gives an empty string, not an exception.
  return {};
}

void TdxImageToBitmapDataConverter::CheckImageSize(int64_t width, int64_t height,
                                                   int64_t components, int64_t bitsPerComponent) {
  const bool sides = width > 0 && height > 0 && width <= TdxImagingLimits::MaxBitmapSide &&
                     height <= TdxImagingLimits::MaxBitmapSide;
  // Each factor is at most 2^15 or small: the products fit in 64 bits.
  const int64_t rowBytes = sides ? (width * components * bitsPerComponent + 7) / 8 : 0;
  // Sizes equal to a limit still pass. Rows are rounded up to whole bytes: 10 pixels of 3
  // components at 1 bit are 30 bits, hence 4 bytes.
  if (!sides || width * height > TdxImagingLimits::MaxImagePixels ||
      rowBytes > TdxImagingLimits::MaxImageRowBytes ||
      rowBytes * height > TdxImagingLimits::MaxImageRasterBytes)
    throw EdxPDFException("The picture is too large to become a PDF image");
}

// Returns null for TIFF sources, so the caller has to be ready for that. Sizes over the limits
// throw before any pixels are converted.
std::unique_ptr<TdxImageToBitmapDataConverter> TdxImageToBitmapDataConverter::CreateConverter(
    const TdxGPImageHandle& image, bool deflate, bool convertToJPEG, bool extractSoftMask,
    int quality) {
  // Four components bound every form the samples and the soft mask take.
  CheckImageSize(image.Width(), image.Height(), 4, 8);
  const TdxGPImagePixelFormat format = image.PixelFormat();
  const TdxSize size{image.Width(), image.Height()};
  // A JPEG source ignores convertToJPEG and quality. CMYK and RGB files keep their own bytes,
  // which avoids a second lossy pass; other colour spaces are encoded again at quality 100.
  if (image.DataFormat() == dxImageJpeg) {
    // The check above covers the pixels only, while these bytes may be embedded as they are, so
    // their length needs its own limit.
    if (static_cast<int64_t>(image.SourceData().size()) > TdxImagingLimits::MaxImageRasterBytes)
      throw EdxPDFException("The picture is too large to become a PDF image");
    if (format == gipf32bppCMYK)
      return std::make_unique<TdxImageToDCTImageConverter>(
          image.SourceData(), size, csCMYK, TdxDecodeColorRanges::CMYK(), TBytes(), true);
    if (image.ColorSpace() != gicsRGB)
      return TdxImageToDCTImageConverter::ConvertToJPEG(image, deflate, 100, false);
    return std::make_unique<TdxImageToDCTImageConverter>(
        image.SourceData(), size, csRGB, TdxDecodeColorRanges::RGB(), TBytes(), true);
  }
  if (image.DataFormat() == dxImageTiff) return nullptr;

  std::unique_ptr<TdxImageToBitmapDataConverter> first;
  // At quality 100 the JPEG is taken without a size comparison; lower qualities compete with the
  // lossless form below.
  if (convertToJPEG && quality == 100) {
    first = TdxImageToDCTImageConverter::ConvertToJPEG(image, deflate, 100, extractSoftMask);
  } else if (TdxGPImageHandle::IsIndexed(format)) {
    first = std::make_unique<TdxIndexedImageBitmapConverter>(image, deflate);
  } else if (format == gipf24bppRGB) {
    first = std::make_unique<TdxImage24bppBitmapConverter>(image, deflate);
  } else if (format == gipf32bppARGB) {
    first = std::make_unique<TdxImage32bppBitmapConverter>(image, deflate, extractSoftMask);
  } else if (image.HasAlpha()) {
    // The converted copy is a temporary that lasts until the end of this statement, which is
    // enough because the constructor reads all the pixels.
    first = std::make_unique<TdxImage32bppBitmapConverter>(*image.Convert(gipf32bppARGB), deflate,
                                                           extractSoftMask);
  } else {
    first = std::make_unique<TdxImage24bppBitmapConverter>(*image.Convert(gipf24bppRGB), deflate);
  }
  if (!convertToJPEG || quality == 100) return first;
  // Both forms now exist and the smaller sample data wins; on a tie the lossless one stays. Soft
  // masks are not counted.
  std::unique_ptr<TdxImageToBitmapDataConverter> jpeg =
      TdxImageToDCTImageConverter::ConvertToJPEG(image, deflate, quality, extractSoftMask);
  if (!first || jpeg->ImageData().size() < first->ImageData().size()) return jpeg;
  return first;
}

// TdxImageBitmapConverter

TdxImageBitmapConverter::TdxImageBitmapConverter(const TdxGPImageHandle& image, bool deflate)
    : TdxDeviceImageBitmapConverter(image, deflate) {}

// Called from the derived constructors, not from the base one, where the virtual ConvertRow would
// not yet reach the override. Rows hold three bytes per pixel whatever the source has, and
// prediction is used only together with deflate.
void TdxImageBitmapConverter::ConvertImage(const TdxGPImageHandle& image) {
  TdxBitmapDataEncoder encoder(int64_t(3) * image.Width(), FDeflateImageData, FDeflateImageData);
  for (int y = 0; y < image.Height(); ++y) {
    ConvertRow(image.Row(y), encoder);
    encoder.EndRow();
    // Gives a converter with a second output, such as the alpha rows, the chance to end its row in
    // step with the colours.
    EndRow();
  }
  FImageData = encoder.GetData();
}

TdxImage24bppBitmapConverter::TdxImage24bppBitmapConverter(const TdxGPImageHandle& image,
                                                           bool deflate)
    : TdxImageBitmapConverter(image, deflate) {
  ConvertImage(image);
}

void TdxImage24bppBitmapConverter::ConvertRow(const uint8_t* row, TdxBitmapDataEncoder& encoder) {
  // The bitmap stores blue, green, red and PDF wants red first: bytes 10 20 30 are written as 30
  // 20 10.
  for (int x = 0; x < FSize.Width; ++x, row += 3) {
    encoder.Write(row[2]);
    encoder.Write(row[1]);
    encoder.Write(row[0]);
  }
}

TdxImage32bppBitmapConverter::TdxImage32bppBitmapConverter(const TdxGPImageHandle& image,
                                                           bool deflate, bool extractSoftMask)
    : TdxImageBitmapConverter(image, deflate) {
  // Has to exist before ConvertImage, since ConvertRow and EndRow write to it for every pixel and
  // row, even if no mask was asked for.
  FSoftMaskEncoder =
      std::make_unique<TdxBitmapDataEncoder>(image.Width(), FDeflateImageData, FDeflateImageData);
  ConvertImage(image);
  // Known only after the last pixel: a mask that is 255 throughout adds nothing and is dropped.
  if (extractSoftMask && FSemitransparent) FSoftMaskData = FSoftMaskEncoder->GetData();
  FSoftMaskEncoder.reset();
}

void TdxImage32bppBitmapConverter::ConvertRow(const uint8_t* row, TdxBitmapDataEncoder& encoder) {
  for (int x = 0; x < FSize.Width; ++x, row += 4) {
    encoder.Write(row[2]);
    encoder.Write(row[1]);
    encoder.Write(row[0]);
    FSoftMaskEncoder->Write(row[3]);
    if (row[3] != 255) FSemitransparent = true;
  }
}

void TdxImage32bppBitmapConverter::EndRow() {
  FSoftMaskEncoder->EndRow();
}

// TdxImageToDCTImageConverter

TdxImageToDCTImageConverter::TdxImageToDCTImageConverter(
    TBytes jpegData, TdxSize size, int colorSpace, const std::vector<TdxDoubleRange>& decodeRanges,
    TBytes softMask, bool useDecodePredictorForSoftMask)
    : TdxDeviceImageBitmapConverter(size),
      FUseDecodePredictorForSoftMask(useDecodePredictorForSoftMask),
      FSoftMaskData(std::move(softMask)) {
  // The base constructor knows only the size, so its RGB default for the Decode ranges is replaced
  // here together with the data and colour space.
  FImageData = std::move(jpegData);
  FColorSpace = colorSpace;
  FDecodeRanges = decodeRanges;
}

// Encodes the colours as JPEG and, on request, the alpha separately, as JPEG has no alpha channel.
// The mask stays empty when there is no alpha or, outside indexed images, when every pixel is
// opaque.
std::unique_ptr<TdxImageToDCTImageConverter> TdxImageToDCTImageConverter::ConvertToJPEG(
    const TdxGPImageHandle& image, bool deflate, int quality, bool extractSoftMask) {
  TBytes jpeg = image.SaveToJPEG(quality);
  const TdxSize size{image.Width(), image.Height()};
  TBytes softMask;
  bool predictor = true;
  if (extractSoftMask) {
    if (TdxGPImageHandle::IsIndexed(image.PixelFormat())) {
      if (image.HasAlpha()) {
        softMask = TdxIndexedImageBitmapToSoftMaskConverter(image, deflate).ImageData();
        // The indexed mask is compressed without filter bytes, so a reader must not be told to
        // undo a prediction.
        predictor = false;
      }
    } else if (image.PixelFormat() != gipf24bppRGB && image.HasAlpha()) {
      std::unique_ptr<TdxGPImageHandle> copy;
      // Points at the image itself or at the converted copy, which stays alive beside it; either
      // way alpha is the fourth byte of each pixel.
      const TdxGPImageHandle* argb = &image;
      if (image.PixelFormat() != gipf32bppARGB) {
        copy = image.Convert(gipf32bppARGB);
        argb = copy.get();
      }
      TdxBitmapDataEncoder encoder(image.Width(), deflate, deflate);
      bool semitransparent = false;
      for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* row = argb->Row(y);
        for (int x = 0; x < image.Width(); ++x) {
          encoder.Write(row[x * 4 + 3]);
          semitransparent = semitransparent || row[x * 4 + 3] != 255;
        }
        encoder.EndRow();
      }
      if (semitransparent) softMask = encoder.GetData();
      // The encoder above predicts exactly when it deflates, and the flag has to match the data.
      predictor = deflate;
    }
  }
  // The data is RGB whatever the source: only a JPEG file's own data stays CMYK.
  return std::make_unique<TdxImageToDCTImageConverter>(
      std::move(jpeg), size, csRGB, TdxDecodeColorRanges::RGB(), std::move(softMask), predictor);
}

// TdxIndexedImageBitmapConverter

TdxIndexedImageBitmapConverter::TdxIndexedImageBitmapConverter(const TdxGPImageHandle& image,
                                                               bool deflate)
    : TdxImageToBitmapDataConverter(image, deflate) {
  FBitsPerComponent = IndexBits(image);
  FColorSpace = csIndexed;
  // Indices are not scaled to 0..1 but stand for themselves: 4 bits give the range 0 to 15.
  FDecodeRanges = {{0, double((1 << FBitsPerComponent) - 1)}};
  const std::vector<TdxAlphaColor>& palette = image.Palette();
  // A palette never indexes past 256 entries (the image refuses longer ones).
  FMaxValue = static_cast<int>(palette.size());
  const bool gray = image.IsGrayScalePalette();
  FBaseColorSpace = gray ? csGray : csRGB;
  for (size_t i = 0; i < palette.size(); ++i) {
    const TdxAlphaColor c = palette[i];
    // A gray palette takes one byte per entry, since its three channels are equal; others take
    // three, in RGB order.
    FLookupTable.push_back(dxGetRed(c));
    if (!gray) {
      FLookupTable.push_back(dxGetGreen(c));
      FLookupTable.push_back(dxGetBlue(c));
    }
    // Only the first fully transparent entry becomes the colour key, as a range of one index.
    // Partly transparent entries are not expressed here.
    if (FColorKeyMask.empty() && dxGetAlpha(c) == 0)
      FColorKeyMask.push_back({double(i), double(i)});
  }
  FImageData = IndexRows(image);
  if (deflate) FImageData = Deflate(FImageData);
}

// TdxIndexedImageBitmapToSoftMaskConverter

TdxIndexedImageBitmapToSoftMaskConverter::TdxIndexedImageBitmapToSoftMaskConverter(
    const TdxGPImageHandle& image, bool deflate)
    : TdxImageToBitmapDataConverter(image, deflate) {
  FColorSpace = csGray;
  FDecodeRanges = TdxDecodeColorRanges::Gray();
  const int bits = IndexBits(image);
  const int perByte = 8 / bits;
  // Selects a single index once it is shifted down: 3 for 2 bits, 15 for 4.
  const int mask = (1 << bits) - 1;
  const std::vector<TdxAlphaColor>& palette = image.Palette();
  // The mask has one byte per pixel, however tightly the indices are packed.
  FImageData.reserve(size_t(image.Width()) * image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      // The leftmost pixel sits in the highest bits. With 2 bits, pixel 5 is the second in byte 1:
      // the shift is 8 - 2 * 2 = 4.
      const int shift = 8 - bits * (x % perByte + 1);
      const size_t index = (row[x / perByte] >> shift) & mask;
      // An index past the palette reads as opaque, as its colour reads as black.
      FImageData.push_back(index < palette.size() ? dxGetAlpha(palette[index]) : 255);
    }
  }
  // Compressed as plain rows without prediction, which ConvertToJPEG relies on when it clears its
  // predictor flag.
  if (deflate) FImageData = Deflate(FImageData);
}
