// Picture files into image handles: PNG through libpng, JPEG through
// libjpeg-turbo, TIFF through libtiff. Sizes are checked before anything is
// allocated; a file that does not decode raises EdxGdipException.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "platform/gdip_exception.h"
#include "platform/gp_image_handle.h"

namespace {

// Throws unless both sides and their product are in range. The sides come from 32-bit values, so
// the product fits 64 bits.
void CheckSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0 || width > uint64_t(TdxGPImageHandle::MaxSide) ||
      height > uint64_t(TdxGPImageHandle::MaxSide) ||
      width * height > uint64_t(TdxGPImageHandle::MaxPixels))
    throw EdxGdipException("The picture's size is out of range");
}

// An even ramp from black to white. The count must be at least 2, as it is divided by count - 1;
// 256 entries make each value equal its index.
std::vector<TdxAlphaColor> GrayPalette(int count) {
  std::vector<TdxAlphaColor> palette(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto v = static_cast<uint8_t>(i * 255 / (count - 1));
    palette[static_cast<size_t>(i)] = dxMakeAlphaColor(255, v, v, v);
  }
  return palette;
}

// PNG

struct TPNGInput {
  // Borrowed: the bytes must outlive the reading.
  const TBytes* Data;
  size_t Position;
};

void ReadPNGData(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<TPNGInput*>(png_get_io_ptr(png));
  // Position never passes the size, so the subtraction cannot wrap, whereas adding count to
  // Position might. png_error does not return.
  if (count > input->Data->size() - input->Position) png_error(png, "unexpected end of data");
  std::memcpy(out, input->Data->data() + input->Position, count);
  input->Position += count;
}

// libpng requires that its error handler not return. The jump lands at the setjmp in ReadPNG,
// which frees the structures and throws there, so no exception passes through libpng's C frames.
void RaisePNGError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
// Without a handler of its own, libpng prints warnings to stderr.
void IgnorePNGWarning(png_structp, png_const_charp) {}

// Has libpng convert the rows to a format of the handle: indexed for palettes and plain gray,
// blue-green-red with or without alpha for the rest. The transformations must be requested before
// png_read_update_info, which fixes the row layout.
std::unique_ptr<TdxGPImageHandle> ReadPNG(const TBytes& data) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, RaisePNGError, IgnorePNGWarning);
  if (!png) throw EdxGdipException("No memory for the PNG reader");
  png_infop info = png_create_info_struct(png);
  // Everything the jump must see is made before it.
  TPNGInput input{&data, 0};
  TBytes bits;
  std::vector<png_bytep> rows;
  std::vector<TdxAlphaColor> palette;
  TdxGPImagePixelFormat format = gipf32bppARGB;
  bool gray = false;
  png_uint_32 width = 0, height = 0;
  // setjmp gives 0 at first and non-zero when an error jumps back. A missing info structure takes
  // the same way out, without setjmp being run.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    throw EdxGdipException("The PNG file does not decode");
  }
  png_set_read_fn(png, &input, ReadPNGData);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  // Raised through png_error rather than by CheckSize, so that the structures are freed where the
  // jump lands.
  if (width == 0 || height == 0 || width > TdxGPImageHandle::MaxSide ||
      height > TdxGPImageHandle::MaxSide ||
      uint64_t(width) * height > uint64_t(TdxGPImageHandle::MaxPixels))
    png_error(png, "size out of range");
  const int depth = png_get_bit_depth(png, info);
  const int type = png_get_color_type(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Keeps the high byte of each sample, as the formats used below have at most 8 bits a channel.
  if (depth == 16) png_set_strip_16(png);
  png_set_interlace_handling(png);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_color_16p unused = nullptr;
    if (transparency) png_get_tRNS(png, info, &alpha, &alphaCount, &unused);
    // The alpha list may be shorter than the palette, and the colours past its end are opaque:
    // with 3 alpha values for 5 colours, the last two get 255.
    for (int i = 0; i < count; ++i)
      palette.push_back(dxMakeAlphaColor(i < alphaCount ? alpha[i] : 255, entries[i].red,
                                         entries[i].green, entries[i].blue));
    // No 2-bit format is used here, so these pixels are spread to one byte each; 1-bit and 4-bit
    // rows stay packed.
    if (depth == 2) png_set_packing(png);
    format = depth == 1 ? gipf1bppIndexed : depth == 4 ? gipf4bppIndexed : gipf8bppIndexed;
    // A palette longer than the depth can index has entries no pixel uses.
    palette.resize(
        std::min<size_t>(palette.size(), size_t(1) << TdxGPImageHandle::BitsPerPixel(format)));
  } else if ((type == PNG_COLOR_TYPE_GRAY) && !transparency) {
    // Scales the values to the full range as well, so that they index the 256 grays: a 2-bit 1
    // becomes 85.
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    format = gipf8bppIndexed;
    palette = GrayPalette(256);
    gray = true;
  } else {
    // Gray with alpha or a transparent colour, RGB with or without alpha:
    // blue, green, red, with alpha where the file has any.
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    // The transparent colour becomes an alpha channel, which is why the choice of format below
    // counts it as alpha.
    if (transparency) png_set_tRNS_to_alpha(png);
    png_set_bgr(png);
    const bool alpha = transparency || (type & PNG_COLOR_MASK_ALPHA) != 0;
    format = alpha ? gipf32bppARGB : gipf24bppRGB;
  }
  png_read_update_info(png, info);
  const int64_t stride = TdxGPImageHandle::RowBytes(width, format);
  // libpng writes this many bytes at each row pointer. Only when they equal the stride do the rows
  // fill bits exactly, without running into each other or past the end.
  if (static_cast<int64_t>(png_get_rowbytes(png, info)) != stride) png_error(png, "row size");
  bits.resize(static_cast<size_t>(stride * height));
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = bits.data() + y * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  // Freed before the handle is made, so an exception from there leaves nothing of libpng's behind.
  png_destroy_read_struct(&png, &info, nullptr);
  auto image = std::make_unique<TdxGPImageHandle>(int(width), int(height), format, std::move(bits),
                                                  std::move(palette));
  image->SetSource(dxImagePng, {});
  if (gray) image->SetColorSpace(gicsGray);
  return image;
}

// JPEG

struct TJPEGErrorManager {
  // Must stay the first member: RaiseJPEGError casts libjpeg's pointer to it back to the whole
  // structure.
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
};

// libjpeg's own error_exit ends the process; this one jumps back to ReadJPEG instead.
void RaiseJPEGError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJPEGErrorManager*>(info->err)->Jump, 1);
}
void IgnoreJPEGMessage(j_common_ptr) {}

std::unique_ptr<TdxGPImageHandle> ReadJPEG(const TBytes& data) {
  jpeg_decompress_struct info;
  TJPEGErrorManager error;
  info.err = jpeg_std_error(&error.Base);
  error.Base.error_exit = RaiseJPEGError;
  error.Base.output_message = IgnoreJPEGMessage;
  TBytes bits;
  TdxGPImagePixelFormat format = gipf24bppRGB;
  TdxGPImageColorSpace colorSpace = gicsRGB;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    throw EdxGdipException("The JPEG file does not decode");
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  // The file's component count picks the output: one gives gray, four CMYK, and the rest
  // blue-green-red.
  switch (info.num_components) {
    case 1:
      info.out_color_space = JCS_GRAYSCALE;
      format = gipf8bppIndexed;
      colorSpace = gicsGray;
      break;
    case 4:
      info.out_color_space = JCS_CMYK;
      format = gipf32bppCMYK;
      // libjpeg turns YCCK into CMYK while decoding, so the pixels are CMYK either way; the colour
      // space records which of the two the file held.
      colorSpace = info.jpeg_color_space == JCS_YCCK ? gicsYCCK : gicsCMYK;
      break;
    default:
      // An extension of libjpeg-turbo that delivers blue first, so no swap is needed afterwards.
      info.out_color_space = JCS_EXT_BGR;
  }
  // Fills in the output size without starting to decode, so it can be checked before the large
  // buffers are allocated.
  jpeg_calc_output_dimensions(&info);
  // The jump leaves through the error path above, which cannot throw past libjpeg itself.
  if (info.output_width == 0 || info.output_height == 0 ||
      info.output_width > TdxGPImageHandle::MaxSide ||
      info.output_height > TdxGPImageHandle::MaxSide ||
      uint64_t(info.output_width) * info.output_height > uint64_t(TdxGPImageHandle::MaxPixels))
    std::longjmp(error.Jump, 1);
  jpeg_start_decompress(&info);
  const int64_t stride = TdxGPImageHandle::RowBytes(info.output_width, format);
  bits.resize(static_cast<size_t>(stride * info.output_height));
  // jpeg_read_scanlines advances output_scanline itself, so the row's address is worked out anew
  // each time.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = bits.data() + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  auto image = std::make_unique<TdxGPImageHandle>(
      width, height, format, std::move(bits),
      format == gipf8bppIndexed ? GrayPalette(256) : std::vector<TdxAlphaColor>());
  image->SetColorSpace(colorSpace);
  // The JPEG's own bytes go along as its source, while the PNG and TIFF readers pass none.
  image->SetSource(dxImageJpeg, data);
  return image;
}

// TIFF

struct TTIFFInput {
  const TBytes* Data;
  toff_t Position;
};

tsize_t ReadTIFF(thandle_t handle, tdata_t out, tsize_t count) {
  auto* input = static_cast<TTIFFInput*>(handle);
  const toff_t size = input->Data->size();
  // SeekTIFF may leave the position past the end, where the subtraction below would wrap. At the
  // end 0 is returned, and near it fewer bytes than asked.
  if (input->Position >= size || count <= 0) return 0;
  const toff_t n = std::min<toff_t>(toff_t(count), size - input->Position);
  std::memcpy(out, input->Data->data() + input->Position, n);
  input->Position += n;
  return tsize_t(n);
}
tsize_t WriteTIFF(thandle_t, tdata_t, tsize_t) {
  return 0;
}
toff_t SeekTIFF(thandle_t handle, toff_t offset, int whence) {
  auto* input = static_cast<TTIFFInput*>(handle);
  toff_t base = whence == SEEK_CUR ? input->Position : whence == SEEK_END ? input->Data->size() : 0;
  // The offset is unsigned, so a step back arrives wrapped, and the addition wraps it back: from
  // 100, an offset of -10 gives 90. Positions past the end are accepted.
  input->Position = base + offset;
  return input->Position;
}
// The input lives on ReadTIFFImage's stack, so there is nothing to release.
int CloseTIFF(thandle_t) {
  return 0;
}
toff_t SizeTIFF(thandle_t handle) {
  return static_cast<TTIFFInput*>(handle)->Data->size();
}
// 0 says that no mapping is available, and libtiff reads through ReadTIFF instead.
int MapTIFF(thandle_t, tdata_t*, toff_t*) {
  return 0;
}
void UnmapTIFF(thandle_t, tdata_t, toff_t) {}

std::unique_ptr<TdxGPImageHandle> ReadTIFFImage(const TBytes& data) {
  TTIFFInput input{&data, 0};
  // Both handlers are process-wide settings of libtiff; null silences its messages.
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* tiff = TIFFClientOpen("picture", "rm", &input, ReadTIFF, WriteTIFF, SeekTIFF, CloseTIFF,
                              SizeTIFF, MapTIFF, UnmapTIFF);
  if (!tiff) throw EdxGdipException("The TIFF file does not decode");
  // A missing tag leaves its 0, which CheckSize refuses.
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  try {
    CheckSize(width, height);
  } catch (...) {
    // The TIFF is a plain C handle that no destructor closes, so it is closed before the exception
    // goes on.
    TIFFClose(tiff);
    throw;
  }
  std::vector<uint32_t> raster(size_t(width) * height);
  // Asks for the top row first, where libtiff's plain call starts at the bottom. The final 0 lets
  // it carry on after a read error where it can.
  const int ok =
      TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0);
  TIFFClose(tiff);
  if (!ok) throw EdxGdipException("The TIFF file does not decode");
  TBytes bits(raster.size() * 4);
  for (size_t i = 0; i < raster.size(); ++i) {
    // libtiff packs red in the lowest byte and alpha in the highest: 0xFF332211 is stored as the
    // bytes 33 22 11 FF, blue first.
    const uint32_t p = raster[i];
    bits[i * 4] = uint8_t(TIFFGetB(p));
    bits[i * 4 + 1] = uint8_t(TIFFGetG(p));
    bits[i * 4 + 2] = uint8_t(TIFFGetR(p));
    bits[i * 4 + 3] = uint8_t(TIFFGetA(p));
  }
  auto image =
      std::make_unique<TdxGPImageHandle>(int(width), int(height), gipf32bppARGB, std::move(bits));
  image->SetSource(dxImageTiff, {});
  return image;
}

bool StartsWith(const TBytes& data, std::initializer_list<uint8_t> prefix) {
  // The length is tested first, so a shorter file is never read past its end.
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

}  // namespace

std::unique_ptr<TdxGPImageHandle> TdxGPImageHandle::LoadFromBytes(const TBytes& data) {
  // The reader is chosen by the leading bytes, never by a file name.
  if (StartsWith(data, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ReadPNG(data);
  if (StartsWith(data, {0xFF, 0xD8, 0xFF})) return ReadJPEG(data);
  // TIFF's two byte orders: "II" with 42 low byte first, "MM" with it high byte first.
  if (StartsWith(data, {'I', 'I', 42, 0}) || StartsWith(data, {'M', 'M', 0, 42}))
    return ReadTIFFImage(data);
  throw EdxGdipException("The file is not a PNG, JPEG or TIFF picture");
}

std::unique_ptr<TdxGPImageHandle> TdxGPImageHandle::LoadFromFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw EdxGdipException("The picture file cannot be read");
  // Reads the whole file into memory. An empty one matches no signature and is refused by
  // LoadFromBytes.
  TBytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return LoadFromBytes(data);
}
