/*
 * Turns the decoded sample rows of a PDF image into rows a bitmap can take, by wrapping one
 * scanline source in another. Transform checks the component count, then strings together the
 * Decode step, palette look-up, resampling and colour conversion in an order that depends on the
 * space and the target size. ConvertRows picks the conversion by family name. Sources are moved
 * from link to link, so after each step only the newest one may be used. A Null result means no
 * image.
 */
#include "pdf/document/resources/image_color_transform.h"

#include <algorithm>
#include <cmath>

#include "imaging/image_scanline_links.h"
#include "imaging/image_scanline_source_factory.h"
#include "pdf/document/resources/color_space_scanline_sources.h"
#include "pdf/document/resources/device_color_spaces.h"

namespace {

bool IsRaw(TdxPDFCustomColorSpace* colorSpace) {
  return dynamic_cast<TdxPDFRawColorSpace*>(colorSpace) != nullptr;
}

bool IsIndexedFamily(const std::string& family) {
  return family == "Indexed" || family == "I";
}

// Alpha is not counted as colour: a source of 4 components with alpha has 3 here, which fits an
// RGB space and not a CMYK one.
int ColorComponents(const IdxPDFImageScanlineSource& source) {
  return source.GetComponentCount() - (source.HasAlpha() ? 1 : 0);
}

// The Decode step of an indexed image: indexes remapped through the ranges, in
// the scaled form the sample decoder delivers (index × 255 / (2^bpc − 1) below 8 bits).
TdxPDFImageScanlineSourcePtr AddIndexedDecode(TdxPDFImageScanlineSourcePtr source,
                                              IdxPDFDocumentImage* image, int width) {
  const std::vector<TdxDoubleRange> decode = image->GetDecodeRanges();
  const int bits = image->GetBitsPerComponent();
  const int largest = bits >= 1 && bits < 8 ? (1 << bits) - 1 : 255;
  if (decode.size() != 1 || (decode[0].Min == 0 && decode[0].Max == largest)) return source;
  // The distance between neighbouring indexes in the delivered samples. At 4 bits largest is 15
  // and factor 17: with Decode [15 0], sample 34 is index 2, becomes 15 + 2 × (−15) / 15 = 13 and
  // is stored as 221.
  const int factor = 255 / largest;
  std::vector<std::array<uint8_t, 256>> tables(1);
  for (int s = 0; s < 256; ++s) {
    double index = decode[0].Min + double(s / factor) * (decode[0].Max - decode[0].Min) / largest;
    // NaN is handled apart because clamp would let it through and converting it to int is
    // undefined. Other values are rounded and held to 0..largest, so the product with factor fits
    // a byte.
    double clamped =
        std::isnan(index) ? 0 : std::clamp(std::nearbyint(index), 0.0, double(largest));
    tables[0][size_t(s)] = static_cast<uint8_t>(int(clamped) * factor);
  }
  return std::make_shared<TdxPDFDecodeImageScanlineSource>(std::move(tables), width,
                                                           std::move(source));
}

// The Decode step: added only when the ranges are as many as the defaults and one differs.
TdxPDFImageScanlineSourcePtr AddDecode(TdxPDFCustomColorSpace* colorSpace,
                                       TdxPDFImageScanlineSourcePtr source,
                                       IdxPDFDocumentImage* image, int width) {
  const std::vector<TdxDoubleRange> decode = image->GetDecodeRanges();
  // Lab gets its source even when the ranges are the defaults, since ConvertRows adds no link of
  // its own for Lab.
  if (colorSpace->GetTypeName() == "Lab") {
    std::vector<TdxDoubleRange> ranges = decode;
    if (ranges.size() < 3) ranges = {{0, 100}, {-100, 100}, {-100, 100}};
    return std::make_shared<TdxPDFLabColorSpaceImageScanlineSource>(std::move(source), colorSpace,
                                                                    ranges, width);
  }
  const std::vector<TdxDoubleRange> defaults =
      colorSpace->CreateDefaultDecodeArray(image->GetBitsPerComponent());
  if (decode.size() != defaults.size() || decode == defaults) return source;
  return std::make_shared<TdxPDFDecodeImageScanlineSource>(decode, width, std::move(source));
}

}  // namespace

int TdxPDFImageColorTransform::SampleComponentCount(TdxPDFCustomColorSpace* colorSpace) {
  if (IsIndexedFamily(colorSpace->GetTypeName())) return 1;
  return int(colorSpace->ComponentCount());
}

// Returns true only for a palette that can be used; on false the fields may be partly set and must
// not be read. A base that is missing, is itself indexed or is the space itself is refused.
bool TdxPDFImageColorTransform::GetIndexed(TdxPDFCustomColorSpace* colorSpace, TIndexed& indexed) {
  if (!colorSpace->GetLookupTable(indexed.FLookupTable, indexed.FMaxIndex)) return false;
  indexed.FBase = colorSpace->AlternateColorSpace();
  if (!indexed.FBase || IsIndexedFamily(indexed.FBase->GetTypeName()) ||
      indexed.FBase.get() == colorSpace)
    return false;
  const std::string base = indexed.FBase->GetTypeName();
  if (base != TdxPDFGrayDeviceColorSpace::ClassTypeName &&
      base != TdxPDFRGBDeviceColorSpace::ClassTypeName &&
      base != TdxPDFCMYKDeviceColorSpace::ClassTypeName) {
    // A palette of another space (Lab, CalRGB, ICCBased, Separation) is
    // converted once, entry by entry, into an RGB palette.
    float indexes[256];
    // All 256 possible indexes go through the space as one row, giving 768 bytes. With device RGB
    // as the new base, ConvertRows needs no conversion per pixel.
    for (int i = 0; i < 256; ++i) indexes[i] = float(i);
    indexed.FLookupTable.assign(256 * 3, 0);
    colorSpace->TransformRowToRGB(indexes, 256, indexed.FLookupTable.data());
    indexed.FBase = TdxPDFObject::Create<TdxPDFRGBDeviceColorSpace>(nullptr);
  }
  return true;
}

TdxPDFScanlineTransformationResult TdxPDFImageColorTransform::ConvertRows(
    TdxPDFCustomColorSpace* colorSpace, TdxPDFImageScanlineSourcePtr source, int width) {
  if (!colorSpace || !source) return TdxPDFScanlineTransformationResult::Null();
  const std::string family = colorSpace->GetTypeName();
  const int count = int(colorSpace->ComponentCount());
  if (ColorComponents(*source) != count) return TdxPDFScanlineTransformationResult::Null();
  // The lambda moves source out of the enclosing call, so a path may call device once at most and
  // must return its result.
  auto device = [&](int components) {
    switch (components) {
      case 1:
        return TdxPDFScanlineTransformationResult::Create(std::move(source), pfGray8bit);
      case 3:
        return TdxPDFScanlineTransformationResult::Create(std::move(source), pfArgb24bpp);
      case 4:
        return TdxPDFScanlineTransformationResult::Create(
            std::make_shared<TdxPDFCMYKToRGBImageScanlineSource>(std::move(source), width));
      default:
        return TdxPDFScanlineTransformationResult::Null();
    }
  };
  if (family == TdxPDFGrayDeviceColorSpace::ClassTypeName) return device(1);
  if (family == TdxPDFRGBDeviceColorSpace::ClassTypeName) return device(3);
  if (family == TdxPDFCMYKDeviceColorSpace::ClassTypeName) return device(4);
  if (family == "Lab") return TdxPDFScanlineTransformationResult::Create(std::move(source));
  if (family == "Pattern" || IsIndexedFamily(family) || colorSpace->MarksNothing())
    return TdxPDFScanlineTransformationResult::Null();
  if (family == "ICCBased") {
    // The profile is not applied: its alternate (or the device space of its count) converts.
    TdxPDFCustomColorSpace* alternate = colorSpace->AlternateColorSpace();
    // The alternate must not be ICCBased, so the recursion goes one level deep at most. Without a
    // usable alternate, 1, 3 or 4 components are taken as gray, RGB or CMYK, and 2 gives Null.
    if (alternate && alternate != colorSpace && int(alternate->ComponentCount()) == count &&
        alternate->GetTypeName() != "ICCBased")
      return ConvertRows(alternate, std::move(source), width);
    return device(count);
  }
  // A malformed array kept as read: its components are taken as device ones.
  if (IsRaw(colorSpace)) return device(count);
  return TdxPDFScanlineTransformationResult::Create(
      std::make_shared<TdxPDFCIEBasedImageScanlineSource>(std::move(source), colorSpace, width,
                                                          count));
}

TdxPDFScanlineTransformationResult TdxPDFImageColorTransform::Transform(
    TdxPDFCustomColorSpace* colorSpace, TdxPDFImageScanlineSourcePtr source,
    IdxPDFDocumentImage* image, const TdxPDFImageParameters& parameters, TdxSize sourceSize) {
  if (!colorSpace || !source || !image) return TdxPDFScanlineTransformationResult::Null();
  if (ColorComponents(*source) != SampleComponentCount(colorSpace))
    return TdxPDFScanlineTransformationResult::Null();
  const int width = image->GetWidth(), height = image->GetHeight();
  const int targetWidth = parameters.OutputSize().Width;
  TIndexed indexed;
  if (GetIndexed(colorSpace, indexed)) {
    // Decode acts on indexes, so it comes before the look-up. Resampling comes after it: a blend
    // of indexes 2 and 10 would be index 6, whose colour need not lie between theirs.
    source = AddIndexedDecode(std::move(source), image, width);
    source = TdxPDFImageScanlineSourceFactory::Instance().CreateIndexedScanlineSource(
        std::move(source), width, height, image->GetBitsPerComponent(), indexed.FLookupTable,
        int(indexed.FBase->ComponentCount()));
    source = image->CreateInterpolator(std::move(source), parameters, sourceSize);
    return ConvertRows(indexed.FBase.get(), std::move(source), targetWidth);
  }
  if (IsIndexedFamily(colorSpace->GetTypeName())) return TdxPDFScanlineTransformationResult::Null();
  // Colour is converted first only when both sides grow: from 100 × 50 to 400 × 200 that is 5,000
  // pixels instead of 80,000. Otherwise, even when one side grows, resampling goes first and the
  // later links run at the output width.
  if (parameters.FSize.Width > width && parameters.FSize.Height > height) {
    source = AddDecode(colorSpace, std::move(source), image, width);
    TdxPDFScanlineTransformationResult result = ConvertRows(colorSpace, std::move(source), width);
    if (!result.IsNull())
      result.FScanlineSource =
          image->CreateInterpolator(std::move(result.FScanlineSource), parameters, sourceSize);
    return result;
  }
  source = image->CreateInterpolator(std::move(source), parameters, sourceSize);
  source = AddDecode(colorSpace, std::move(source), image, targetWidth);
  return ConvertRows(colorSpace, std::move(source), targetWidth);
}
