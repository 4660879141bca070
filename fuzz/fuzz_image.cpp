// An image of any size, depth, colour space, Decode, colour key and filter
// from the first bytes, its samples from the rest; decoded at a requested
// size through the document's image store and its cache.
#include "fuzz/fuzz_filter_support.h"
#include "imaging/image_raster.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/interactive/pdf_engine.h"

// libFuzzer calls this once, before the first input, so the decoded-size limit and the engine are
// in place for every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LimitDecodedSize();
  TdxPDFEngine::Initialize();
  return 0;
}

namespace {

RefPtr<TdxPDFBase> ColorSpaceObject(uint8_t choice, TFuzzInput& input) {
  static const char* const kNames[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "Pattern"};
  // Values 0 to 3 of the remainder give a plain name, 4 an Indexed space, 5 a Lab space. Bit 0x40
  // matters to Indexed alone: 4 has an RGB base, while 64 (also remainder 4) has a gray one.
  if (choice % 6 < 4) return MakeRef<TdxPDFName>(kNames[choice % 6]);
  auto array = MakeRef<TdxPDFArray>();
  if (choice % 6 == 4) {
    int maxIndex = input.Byte();
    std::string table;
    // The table stops at 64 bytes, so from maxIndex 21 on (66 bytes for an RGB base) it is shorter
    // than the index range asks for.
    for (int i = 0; i < (maxIndex + 1) * 3 && i < 64; ++i) table += char(input.Byte());
    array->Add(MakeRef<TdxPDFName>("Indexed"));
    array->Add(MakeRef<TdxPDFName>(choice & 0x40 ? "DeviceGray" : "DeviceRGB"));
    array->Add(MakeRef<TdxPDFInteger>(maxIndex));
    array->Add(MakeRef<TdxPDFString>(table));
  } else {
    auto dictionary = MakeRef<TdxPDFDictionary>();
    auto white = MakeRef<TdxPDFArray>();
    for (double v : {0.9505, 1.0, 1.089}) white->Add(MakeRef<TdxPDFDouble>(v));
    dictionary->Add("WhitePoint", white);
    array->Add(MakeRef<TdxPDFName>("Lab"));
    array->Add(dictionary);
  }
  return array;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInput input(data, size);
  const uint8_t options = input.Byte();
  // The last three depths are not ones PDF allows for image samples, so the decoder also meets
  // depths it has to refuse.
  static const int kBits[] = {1, 2, 4, 8, 16, 3, 0, 32};
  // The masks keep both sides within 0 to 1023, zero included, even if the 16-bit value is
  // negative.
  const int width = input.Int16() & 0x3FF, height = input.Int16() & 0x3FF;
  const int bits = kBits[options & 7];
  RefPtr<TdxPDFBase> colorSpaceObject = ColorSpaceObject(input.Byte(), input);
  RefPtr<TdxPDFCustomColorSpace> colorSpace =
      TdxPDFRepositoryObjects::CreateColorSpace(nullptr, colorSpaceObject.get(), nullptr, nullptr);
  auto dictionary = MakeRef<TdxPDFDictionary>();
  if (options & 0x08) {
    auto decode = MakeRef<TdxPDFArray>();
    // Four ranges of two signed bytes, enough for CMYK; spaces with fewer components get a Decode
    // array that is too long.
    for (int i = 0; i < 8; ++i) decode->Add(MakeRef<TdxPDFInteger>(int8_t(input.Byte())));
    dictionary->Add("D", decode);
  }
  if (options & 0x10) dictionary->Add("F", MakeRef<TdxPDFName>("DCT"));
  const bool imageMask = options & 0x20;
  const int requestedWidth = input.Int16() & 0x7FF, requestedHeight = input.Int16() & 0x7FF;
  RefPtr<TdxPDFDocumentImage> image = TdxPDFDocumentImage::CreateInlineImage(
      input.Rest(), imageMask, TdxPDFStreamFilters::Create(dictionary.get()), colorSpace.get(),
      dictionary.get(), bits, width, height);
  // Declared after the image, so the cache is destroyed before it. Both passes make the same
  // request, the second meeting whatever the first left in the cache, and a throw in the first
  // does not stop the second.
  TdxPDFImageDataCache cache(options & 0x40 ? 1000 : 0);
  for (int pass = 0; pass < 2; ++pass) {
    try {
      TdxPDFImageCacheItem item = cache.GetImage(
          image.get(),
          TdxPDFImageParameters::Create({requestedWidth, requestedHeight}, true, true));
      if (!item.IsNull()) TdxPDFImageRasterizer::CreateRaster(item.FData.get());
    } catch (const EdxPDFException&) {
    } catch (const EdxPDFAbortException&) {
    }
  }
  cache.RemoveItem(image.get());
  return 0;
}
