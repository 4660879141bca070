/*
 * Builds an image XObject from a picture: Convert gets a bitmap converter for the handle, and
 * CreateXObject carries what that converter holds into a new document image. The sample data is
 * handed over unchanged, so the filters set here have to name the coding the converter already
 * used. A soft mask becomes a second image of the same size, attached to the first.
 */
#include "pdf/document/resources/image_xobject_converter.h"

#include <string>

#include "imaging/bitmap_data_converters.h"
#include "imaging/image_filters.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/xobject.h"
#include "platform/gp_image_handle.h"

namespace {

// PNG Up rows of 8-bit samples.
RefPtr<TdxPDFCustomStreamFilter> PredictedFlate(int colors, int columns) {
  return RefPtr<TdxPDFCustomStreamFilter>(new TdxPDFFlateDecodeFilter(12, columns, 8, colors));
}

RefPtr<TdxPDFCustomStreamFilter> PlainFlate() {
  return TdxPDFCustomStreamFilter::Create<TdxPDFFlateDecodeFilter>(nullptr);
}

RefPtr<TdxPDFCustomColorSpace> CreateColorSpace(int code, TdxPDFObject* parent) {
  std::string family = TdxImageToBitmapDataConverter::ColorSpaceToString(code);
  // Indexed is refused because it needs a base and a table, which CreateIndexedColorSpace
  // supplies. A code without a name gives null too.
  if (family.empty() || code == TdxImageToBitmapDataConverter::csIndexed) return nullptr;
  return TdxPDFRepositoryObjects::CreateFamilyColorSpace(family, parent);
}

// [/Indexed base hival lookup], made through the colour-space registry.
RefPtr<TdxPDFCustomColorSpace> CreateIndexedColorSpace(
    const TdxIndexedImageBitmapConverter& converter, TdxPDFObject* parent) {
  auto array = MakeRef<TdxPDFArray>();
  array->Add(MakeRef<TdxPDFName>("Indexed"));
  array->Add(MakeRef<TdxPDFName>(
      TdxImageToBitmapDataConverter::ColorSpaceToString(converter.BaseColorSpace())));
  // hival is the largest index, not the number of entries: a MaxValue of 16 gives 15.
  array->Add(static_cast<int64_t>(converter.MaxValue() - 1));
  const TBytes& table = converter.LookupTable();
  // Built from an iterator range, so zero bytes in the table are kept and do not end the string.
  array->Add(MakeRef<TdxPDFString>(std::string(table.begin(), table.end())));
  return TdxPDFRepositoryObjects::CreateColorSpace(nullptr, array.get(), nullptr, parent);
}

}  // namespace

RefPtr<TdxPDFDocumentImage> TdxPDFImageToXObjectConverter::Convert(const TdxGPImageHandle& image,
                                                                   TdxPDFObject* parent) {
  std::unique_ptr<TdxImageToBitmapDataConverter> converter =
      TdxImageToBitmapDataConverter::CreateConverter(image, true, false, true, 0);
  if (!converter) TdxPDFUtils::RaiseNotImplementedException();
  return CreateXObject(*converter, parent);
}

RefPtr<TdxPDFDocumentImage> TdxPDFImageToXObjectConverter::CreateXObject(
    const TdxImageToBitmapDataConverter& converter, TdxPDFObject* parent) {
  const TdxSize size = converter.Size();
  RefPtr<TdxPDFDocumentImage> image = TdxPDFDocumentImage::Create(
      converter.ImageData(), converter.BitsPerComponent(), size.Width, size.Height, parent);
  auto* dct = dynamic_cast<const TdxImageToDCTImageConverter*>(&converter);
  auto* indexed = dynamic_cast<const TdxIndexedImageBitmapConverter*>(&converter);
  // The filter follows from the converter's class: DCT for JPEG data, Flate with a three-colour
  // predictor for TdxImageBitmapConverter, plain Flate for the rest. A filter that does not match
  // the data would make the samples unreadable.
  TdxPDFStreamFilters filters;
  if (dct)
    filters.Add(TdxPDFCustomStreamFilter::Create<TdxPDFDCTDecodeFilter>(nullptr));
  else if (dynamic_cast<const TdxImageBitmapConverter*>(&converter))
    filters.Add(PredictedFlate(3, size.Width));
  else
    filters.Add(PlainFlate());
  image->SetFilters(std::move(filters));
  if (indexed) {
    image->SetColorSpace(CreateIndexedColorSpace(*indexed, image.get()).get());
    image->SetColorKeyMask(indexed->ColorKeyMask());
  } else {
    image->SetColorSpace(CreateColorSpace(converter.ColorSpace(), image.get()).get());
  }
  image->SetDecodeRanges(converter.DecodeRanges());
  const TBytes& softMaskData = converter.SoftMaskData();
  // Empty mask data means that no soft mask is set.
  if (!softMaskData.empty()) {
    RefPtr<TdxPDFDocumentImage> softMask =
        TdxPDFDocumentImage::Create(softMaskData, 8, size.Width, size.Height, parent);
    TdxPDFStreamFilters maskFilters;
    // Only a JPEG converter that reports no predictor gets plain Flate for its mask. Otherwise the
    // mask rows are read with the predictor, as one 8-bit gray sample per pixel.
    if (dct && !dct->UseDecodePredictorForSoftMask())
      maskFilters.Add(PlainFlate());
    else
      maskFilters.Add(PredictedFlate(1, size.Width));
    softMask->SetFilters(std::move(maskFilters));
    softMask->SetColorSpace(
        CreateColorSpace(TdxImageToBitmapDataConverter::csGray, softMask.get()).get());
    softMask->SetDecodeRanges(TdxDecodeColorRanges::Gray());
    image->SetSoftMask(softMask.get());
  }
  return image;
}
