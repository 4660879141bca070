/*
 * Reads an image from its dictionary or from inline content and makes rows of pixels from its
 * stream at a requested size. DoRead or CreateInlineImage fills the fields; GetImageData then
 * calls CreateScanlineTransformation on the image and, with the same parameters, on its mask, and
 * joins the two. That call runs the filters, then applies the colour space and the scaling. Small
 * enough decoded samples are kept under a lock for the next drawing until ReleaseStoredSamples
 * drops them. A decode range set to undefined while reading marks the image as one not to draw.
 */
#include <algorithm>
#include <cmath>

#include "imaging/image_data_sources.h"
#include "imaging/image_scanline_links.h"
#include "imaging/image_scanline_source_factory.h"
#include "imaging/imaging_limits.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/device_color_spaces.h"
#include "pdf/document/resources/image_color_transform.h"
#include "pdf/document/resources/xobject.h"

namespace {

// Masks name images that may name masks again; a loop of them must end.
thread_local int MaskReadDepth = 0;
// An image read at depth 0 reads its masks, these read theirs at depth 1, and an image reached at
// depth 2 reads none.
constexpr int kMaxMaskReadDepth = 2;

// Counts down in the destructor, so the depth is restored on every way out of the scope, an
// exception included.
struct TMaskDepthGuard {
  TMaskDepthGuard() { ++MaskReadDepth; }
  ~TMaskDepthGuard() { --MaskReadDepth; }
};

// Gives the undefined marker rather than 0 for anything that is not a number, so that a bad entry
// is not taken for a real bound.
double NumberOrUndefined(TdxPDFBase* object) {
  auto* number = PDFCast<TdxPDFNumericObject>(object);
  return number ? number->AsDouble() : double(dxPDFUndefinedNumber);
}

// Both names are needed: a raw colour space reports the family name as it was read, which may be
// the short one.
bool IsIndexed(TdxPDFCustomColorSpace* colorSpace) {
  return colorSpace && (colorSpace->GetTypeName() == "Indexed" || colorSpace->GetTypeName() == "I");
}

// A size to decode at, and the width of the rows made (a part's, when only a
// part is made: its rows are all that are held).
bool ValidSize(TdxSize size, int rowWidth) {
  // The casts make the products 64-bit: 100000 × 100000 pixels would overflow an int before it
  // could be compared with the limit.
  return size.Width > 0 && size.Height > 0 &&
         int64_t(size.Width) * size.Height <= TdxImagingLimits::MaxImagePixels &&
         int64_t(rowWidth) * 5 * 2 <= TdxImagingLimits::MaxImageRowBytes;
}

bool ValidSize(TdxSize size) {
  return ValidSize(size, size.Width);
}

// The pixel limit is checked against the whole size, the row limit against the width of the part
// that is made.
bool ValidSize(const TdxPDFImageParameters& parameters) {
  return ValidSize(parameters.FSize, parameters.OutputSize().Width);
}

}  // namespace

TdxPDFDocumentImage::~TdxPDFDocumentImage() {
  // The list is taken out under the lock but called without it. A listener may take its owner's
  // lock, and an owner may hold that lock while it calls AddListener, so calling under
  // FListenersLock could deadlock.
  std::vector<std::pair<void*, TdxPDFDestroyListener>> listeners;
  {
    std::lock_guard lock(FListenersLock);
    listeners.swap(FListeners);
  }
  for (auto& [owner, listener] : listeners) listener(owner, this);
}

// An owner is entered once; a second call for it changes nothing, even with another listener.
void TdxPDFDocumentImage::AddListener(void* owner, TdxPDFDestroyListener listener) {
  std::lock_guard lock(FListenersLock);
  for (auto& entry : FListeners)
    if (entry.first == owner) return;
  FListeners.push_back({owner, listener});
}

void TdxPDFDocumentImage::RemoveListener(void* owner) {
  std::lock_guard lock(FListenersLock);
  std::erase_if(FListeners, [owner](const auto& entry) { return entry.first == owner; });
}

// Fills the fields that DoRead would read for an image object, from values the caller has already
// parsed. The colour space and the bits must be set before ReadDecodeRanges, which derives the
// default ranges from them.
RefPtr<TdxPDFDocumentImage> TdxPDFDocumentImage::CreateInlineImage(
    TBytes data, bool imageMask, TdxPDFStreamFilters filters, TdxPDFCustomColorSpace* colorSpace,
    TdxPDFDictionary* dictionary, int64_t bitsPerComponent, int64_t width, int64_t height) {
  RefPtr<TdxPDFDocumentImage> image = TdxPDFObject::Create<TdxPDFDocumentImage>(nullptr);
  image->FIsInline = true;
  image->FData = std::move(data);
  image->FImageMask = imageMask;
  image->FFilters = std::move(filters);
  image->FColorSpace = colorSpace;
  if (imageMask && !colorSpace)
    image->FColorSpace = TdxPDFObject::Create<TdxPDFGrayDeviceColorSpace>(nullptr);
  image->FDictionary = dictionary;
  // A mask has one bit per sample whatever the caller passes.
  image->FBitsPerComponent = imageMask ? 1 : bitsPerComponent;
  image->FWidth = width;
  image->FHeight = height;
  if (dictionary) {
    // Inline images may use short keys; the short one wins when both are present.
    TdxPDFBase* decode = dictionary->GetValue("D");
    image->ReadDecodeRanges(decode ? decode : dictionary->GetValue("Decode"));
    TdxPDFBase* interpolate = dictionary->GetValue("I");
    if (!interpolate) interpolate = dictionary->GetValue("Interpolate");
    image->FInterpolate = TdxPDFUtils::ConvertToBoolean(interpolate, false);
  } else {
    image->ReadDecodeRanges(nullptr);
  }
  return image;
}

TdxPDFCustomColorSpace* TdxPDFDocumentImage::ColorSpace() const {
  return static_cast<TdxPDFCustomColorSpace*>(FColorSpace.get());
}

// Writes the dictionary entries in their own order and then the data as it is held, still encoded,
// so the filter entries among them stay true.
void TdxPDFDocumentImage::WriteInlineImage(TdxPDFWriter& writer, TdxPDFResources* resources,
                                           const std::string& colorSpaceName) const {
  // An image read inline writes back the entries it was read with.
  if (!FDictionary && !FIsInline) {
    WriteBuiltInlineImage(writer, resources, colorSpaceName);
    return;
  }
  writer.WriteString(" BI", true);
  bool first = true;
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries()) {
      if (!first) writer.WriteSpace();
      first = false;
      writer.WriteName(key);
      writer.WriteSpace();
      value->Write(writer);
    }
  writer.WriteString(" ID ");
  writer.WriteBytes(FData);
  writer.WriteString("EI");
}

// The order matters: the decode ranges need the colour space and the bits, and ReadMasks may
// replace the ranges with an undefined one, so it must come after them.
void TdxPDFDocumentImage::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFXObject::DoRead(dictionary);
  TdxPDFDocumentRepository* repository = GetRepository();
  auto resolve = [&](std::string_view key) {
    return TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key));
  };
  // Anything but an integer object counts as absent, so a Width of another type becomes 0 and
  // IsDecodable refuses the image.
  auto integer = [&](std::string_view key, int64_t defaultValue) {
    auto* value = PDFCast<TdxPDFInteger>(resolve(key));
    return value ? value->Value() : defaultValue;
  };
  FBitsPerComponent = integer("BitsPerComponent", dxPDFUndefinedNumber);
  FWidth = integer("Width", 0);
  FHeight = integer("Height", 0);
  FImageMask = TdxPDFUtils::ConvertToBoolean(resolve("ImageMask"), false);
  FInterpolate = TdxPDFUtils::ConvertToBoolean(resolve("Interpolate"), false);
  // Clamped before it is narrowed: 256 becomes 255, where a bare cast would give 0.
  FSMaskInData = static_cast<uint8_t>(std::clamp<int64_t>(integer("SMaskInData", 0), 0, 255));
  FColorSpace = TdxPDFRepositoryObjects::CreateColorSpace(
      repository, dictionary->GetValue("ColorSpace"), nullptr, this);
  // Fills in what a mask may leave out, so that it goes through the same colour path as any other
  // image. Bits given in the dictionary are kept.
  if (FImageMask) {
    if (!TdxPDFUtils::IsIntegerValid(FBitsPerComponent)) FBitsPerComponent = 1;
    if (!FColorSpace) FColorSpace = TdxPDFObject::Create<TdxPDFGrayDeviceColorSpace>(this);
  }
  ReadDecodeRanges(resolve("Decode"));
  if (!FImageMask)
    if (auto* matte = PDFCast<TdxPDFArray>(resolve("Matte"))) {
      FMatte.clear();
      for (int i = 0; i < matte->Count(); ++i)
        FMatte.push_back(
            NumberOrUndefined(TdxPDFRepositoryObjects::Resolve(repository, matte->GetElement(i))));
    }
  FFilters = TdxPDFStreamFilters::Create(dictionary);
  // Beyond the limit the image is still read, just without masks.
  if (MaskReadDepth < kMaxMaskReadDepth) {
    TMaskDepthGuard guard;
    ReadMasks(dictionary);
  }
}

// Takes one {min, max} pair for each component from the array, or makes the default ranges when
// there is none. Three components need six numbers; further ones are ignored.
void TdxPDFDocumentImage::ReadDecodeRanges(TdxPDFBase* decode) {
  TdxPDFCustomColorSpace* colorSpace = ColorSpace();
  const int bits = int(FBitsPerComponent);
  FDecodeRanges.clear();
  if (auto* array = PDFCast<TdxPDFArray>(decode)) {
    const int count = colorSpace ? int(colorSpace->ComponentCount()) : 1;
    TdxPDFDocumentRepository* repository = GetRepository();
    for (int i = 0; i < count; ++i) {
      // Too short an array leaves the image without ranges: it is not drawn.
      if (2 * i + 1 >= array->Count()) {
        FDecodeRanges.clear();
        FDecodeRanges.push_back(TdxPDFUtils::CreateUndefinedRange());
        return;
      }
      FDecodeRanges.push_back({NumberOrUndefined(TdxPDFRepositoryObjects::Resolve(
                                   repository, array->GetElement(2 * i))),
                               NumberOrUndefined(TdxPDFRepositoryObjects::Resolve(
                                   repository, array->GetElement(2 * i + 1)))});
    }
    return;
  }
  // Indexed samples are palette positions, so their range is the sample's own and not 0..1: 4 bits
  // give 0..15. Bits outside 1..16 would make the shift meaningless and give 0..255.
  if (IsIndexed(colorSpace))
    FDecodeRanges = {{0, bits >= 1 && bits <= 16 ? double((1 << bits) - 1) : 255.0}};
  else if (colorSpace)
    FDecodeRanges = colorSpace->CreateDefaultDecodeArray(bits);
  else
    FDecodeRanges = {{0, 1}};
}

// Reads the soft mask first, then /Mask, which is either an array of colour key ranges or an
// image. An image mask takes no /Mask of its own.
void TdxPDFDocumentImage::ReadMasks(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  auto image = [&](TdxPDFBase* value) -> RefPtr<TdxPDFDocumentImage> {
    TdxPDFDictionary* streamDictionary =
        TdxPDFRepositoryObjects::ResolveDictionary(repository, value);
    if (!streamDictionary || !streamDictionary->StreamRef()) return nullptr;
    // An image that names itself as its mask gets none, which also keeps it from holding a
    // reference to itself.
    if (streamDictionary == dictionary) return nullptr;
    RefPtr<TdxPDFXObject> xobject =
        TdxPDFRepositoryObjects::CreateXObject(repository, streamDictionary, "Image");
    // An object of another kind gives null here and so counts as no mask.
    return RefPtr<TdxPDFDocumentImage>(dynamic_cast<TdxPDFDocumentImage*>(xobject.get()));
  };
  if (TdxPDFBase* softMask = dictionary->GetValue("SMask")) FSoftMask = image(softMask);
  if (FImageMask) return;
  TdxPDFBase* mask = dictionary->GetValue("Mask");
  if (!mask) return;
  if (auto* ranges = PDFCast<TdxPDFArray>(TdxPDFRepositoryObjects::Resolve(repository, mask))) {
    // GetComponentCount gives 0 without a colour space or valid bits; one range is then still
    // expected.
    const int count = std::max(GetComponentCount(), 1);
    const double largest = FBitsPerComponent >= 1 && FBitsPerComponent <= 16
                               ? double((1 << FBitsPerComponent) - 1)
                               : 255.0;
    FColorKeyMask.clear();
    for (int i = 0; i < count; ++i) {
      if (2 * i + 1 >= ranges->Count()) {
        // Too short a key leaves the image undrawable, as a failed read would.
        FDecodeRanges = {TdxPDFUtils::CreateUndefinedRange()};
        FColorKeyMask.clear();
        return;
      }
      // The key is compared in sample values, so each end is held to what the bits can give, and
      // swapped ends are put in order. With 8 bits, 250 300 becomes 250..255, and 200 100 becomes
      // 100..200.
      double low = std::max(0.0, NumberOrUndefined(TdxPDFRepositoryObjects::Resolve(
                                     repository, ranges->GetElement(2 * i))));
      double high = std::min(largest, NumberOrUndefined(TdxPDFRepositoryObjects::Resolve(
                                          repository, ranges->GetElement(2 * i + 1))));
      FColorKeyMask.push_back({std::min(low, high), std::max(low, high)});
    }
  } else {
    FStencilMask = image(mask);
  }
}

// 0 means that the layout of a sample is not known.
int TdxPDFDocumentImage::GetComponentCount() const {
  if (FImageMask) return 1;
  TdxPDFCustomColorSpace* colorSpace = ColorSpace();
  if (colorSpace && TdxPDFUtils::IsIntegerValid(FBitsPerComponent))
    return int(colorSpace->ComponentCount());
  return 0;
}

// A stencil must have one bit and one component; any other image under /Mask is ignored when
// drawing.
bool TdxPDFDocumentImage::HasStencilMask() const {
  if (!FStencilMask || FStencilMask->FBitsPerComponent != 1) return false;
  TdxPDFCustomColorSpace* colorSpace = FStencilMask->ColorSpace();
  return !colorSpace || colorSpace->ComponentCount() == 1;
}

bool TdxPDFDocumentImage::IsDecodable() const {
  // Both sides are limited to 32 bits first, so that the product below fits in 64 bits and the
  // later casts to int lose nothing.
  if (FWidth <= 0 || FHeight <= 0 || FWidth > INT32_MAX || FHeight > INT32_MAX) return false;
  if (FWidth * FHeight > TdxImagingLimits::MaxImagePixels) return false;
  for (const TdxDoubleRange& range : FDecodeRanges)
    if (!TdxPDFUtils::IsDoubleValid(range.Min) || !TdxPDFUtils::IsDoubleValid(range.Max))
      return false;
  TdxPDFCustomColorSpace* colorSpace = ColorSpace();
  const int64_t components = colorSpace ? std::max<int64_t>(colorSpace->ComponentCount(), 1) : 1;
  // Undefined bits are clamped into 1..16, so the row estimate stays positive. A row of 1000
  // pixels with 3 components of 8 bits counts as 3000 bytes.
  const int64_t bits = std::clamp<int64_t>(FBitsPerComponent, 1, 16);
  return FWidth * components * bits / 8 <= TdxImagingLimits::MaxImageRowBytes;
}

// Chooses the size to decode at. A small image keeps its own size and is scaled later, a large one
// is reduced to the size requested, and one that is not reduced may grow to its mask's grid. A
// requested window survives only when the chosen size equals the requested one, since its
// coordinates belong to that size; otherwise the whole image is made.
TdxPDFImageParameters TdxPDFDocumentImage::GetImageParameters(
    const TdxPDFImageParameters& requested) {
  const int width = int(std::max<int64_t>(FWidth, 1)), height = int(std::max<int64_t>(FHeight, 1));
  // Never above the image's own size, and never below one pixel.
  const TdxSize reduced{std::clamp(requested.FSize.Width, 1, width),
                        std::clamp(requested.FSize.Height, 1, height)};
  const bool interpolate = requested.FShouldInterpolate;
  const bool scalable = int64_t(width) * height > TdxPDFDocumentLimits::ScalableImagePixels;
  TdxPDFImageParameters result = TdxPDFImageParameters::Create(
      scalable ? reduced : TdxSize{width, height}, interpolate, scalable);
  // A request for fewer pixels than the image has skips the mask's grid: its finer detail would
  // not be seen.
  if (reduced.Width == width && reduced.Height == height) {
    TdxSize mask;
    if (HasStencilMask())
      mask = {FStencilMask->GetWidth(), FStencilMask->GetHeight()};
    else if (FSoftMask)
      mask = {FSoftMask->GetWidth(), FSoftMask->GetHeight()};
    // A side of a large mask's grid finer than the device shows is taken at
    // the size drawn (but never below the image's own): a mask of 30000 ×
    // 4000 samples drawn on a few hundred device pixels is reduced as it is
    // read, not enlarged to with its image and shrunk afterwards. So is a
    // side longer than any bitmap (a thin mask millions of samples long).
    const bool large =
        int64_t(mask.Width) * mask.Height > TdxPDFDocumentLimits::ScalableImagePixels;
    // For a large mask side of 30000, shown at 500 with an image side of 800, this gives
    // min(30000, max(500, 800)) = 800. A side of a small mask stays as it is unless it exceeds the
    // bitmap limit.
    auto side = [large](int length, int shown, int own) {
      return large || length > TdxImagingLimits::MaxBitmapSide
                 ? std::min(length, std::max(shown, own))
                 : length;
    };
    mask = {side(mask.Width, requested.FSize.Width, width),
            side(mask.Height, requested.FSize.Height, height)};
    // Enlarged to its mask's finer grid, the image keeps its pixels sharp
    // unless it asks to be smoothed, as it does when drawn enlarged.
    if ((width < mask.Width || height < mask.Height) && ValidSize(mask))
      result = TdxPDFImageParameters::Create(mask, interpolate && FInterpolate, false);
  }
  // A part asked of the size it is decoded at stays asked.
  if (requested.HasWindow() && result.FSize.Width == requested.FSize.Width &&
      result.FSize.Height == requested.FSize.Height)
    result.FWindow = {std::max(requested.FWindow.Left, 0), std::max(requested.FWindow.Top, 0),
                      std::min(requested.FWindow.Right, result.FSize.Width),
                      std::min(requested.FWindow.Bottom, result.FSize.Height)};
  return result;
}

TdxPDFImageScanlineSourcePtr TdxPDFDocumentImage::CreateInterpolator(
    TdxPDFImageScanlineSourcePtr source, const TdxPDFImageParameters& parameters,
    TdxSize sourceSize) {
  // An empty source size means that the source has the image's own size. A filter that decoded to
  // a reduced size reports it, and scaling must start from there.
  const bool own = sourceSize.Width <= 0 || sourceSize.Height <= 0;
  const int width = own ? int(FWidth) : sourceSize.Width;
  const int height = own ? int(FHeight) : sourceSize.Height;
  // Nothing to scale or cut, so no link is added to the chain.
  if (parameters.FSize.Width == width && parameters.FSize.Height == height &&
      !parameters.HasWindow())
    return source;
  return TdxPDFImageScanlineSourceFactory::Instance().CreateInterpolator(
      std::move(source), parameters.FSize.Width, parameters.FSize.Height, width, height,
      parameters.FShouldInterpolate, parameters.FWindow);
}

TdxPDFScanlineTransformationResult TdxPDFDocumentImage::CreateFilterTransformation(
    int componentCount, TdxSize wanted) {
  // Held through the whole decoding: a second thread waits, and then finds the stored source if
  // one was kept.
  std::lock_guard lock(FTransformationLock);
  // Each caller gets a clone, as the position in the rows cannot be shared between drawings.
  if (FStoredSource)
    return TdxPDFScanlineTransformationResult::Create(FStoredSource->Clone(), FStoredFormat);
  if (!FIsInline && !FStream) return TdxPDFScanlineTransformationResult::Null();
  // The stream's bytes are read where they are (the file's, or the decrypted
  // copy); only the filters before the last make new ones.
  const TSharedBytes stored = FIsInline ? TSharedBytes() : FStream->DecryptedData();
  // A view of the bytes, not a copy; stored keeps them alive until the method returns.
  const TByteSpan source = FIsInline ? TByteSpan(FData) : stored.Span();
  TdxPDFScanlineTransformationResult result;
  if (FFilters.Count() == 0) {
    result = TdxPDFScanlineTransformationResult::Create(
        TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
            TBytes(source.begin(), source.end()), this, componentCount));
  } else {
    TBytes decoded;
    TByteSpan data = source;
    for (int i = 0; i + 1 < FFilters.Count(); ++i) {
      // Decode finishes reading the previous buffer through data before the assignment replaces
      // it, so one buffer serves the whole chain of filters.
      decoded = FFilters[i]->Decode(data);
      data = decoded;
    }
    // The last filter gives rows instead of bytes, so a picture format can be decoded as it is
    // read, and smaller where a size is wanted.
    TdxPDFCustomStreamFilter* last = FFilters[FFilters.Count() - 1];
    result = wanted.Width > 0 && wanted.Height > 0
                 ? last->CreateReducedScanlineSource(this, componentCount, data, wanted)
                 : last->CreateScanlineSource(this, componentCount, data);
  }
  if (result.IsNull() || !result.FScanlineSource) return TdxPDFScanlineTransformationResult::Null();
  // A rewindable source of moderate size is kept; every chain reads its own cursor over it.
  auto common = std::dynamic_pointer_cast<TdxPDFCommonImageScanlineSource>(result.FScanlineSource);
  // Larger or forward-only sources are not kept and are decoded again for the next drawing.
  if (common && common->DataSize() <= TdxPDFBaseLimits::MaxStoredImageSamples) {
    FStoredSource = common;
    FStoredFormat = result.FPixelFormat;
    result.FScanlineSource = common->Clone();
  }
  return result;
}

void TdxPDFDocumentImage::ReleaseStoredSamples() {
  {
    // The lock is released before a mask's lock is taken, so no two images' locks are held
    // together and masks that refer to each other cannot deadlock here.
    std::lock_guard lock(FTransformationLock);
    FStoredSource.reset();
  }
  // One level only: a mask's own masks are not drawn through it.
  for (TdxPDFDocumentImage* mask : {FSoftMask.get(), FStencilMask.get()}) {
    if (mask && mask != this) {
      std::lock_guard lock(mask->FTransformationLock);
      mask->FStoredSource.reset();
    }
  }
}

// Gives the rows of this image alone, without its masks, at the size in the parameters. Null means
// that it cannot be drawn, and callers must check for it.
TdxPDFScanlineTransformationResult TdxPDFDocumentImage::CreateScanlineTransformation(
    const TdxPDFImageParameters& parameters) {
  if (!IsDecodable() || !ValidSize(parameters)) return TdxPDFScanlineTransformationResult::Null();
  TdxPDFCustomColorSpace* colorSpace = ColorSpace();
  // Without a filter or a colour space nothing tells the pixel format.
  if (FFilters.Count() == 0 && !colorSpace) return TdxPDFScanlineTransformationResult::Null();
  const int componentCount = colorSpace ? int(colorSpace->ComponentCount()) : 1;
  // An image drawn smaller than it is may be decoded smaller, where its
  // format can; an indexed one keeps its samples (they are no colours).
  TdxSize wanted;
  // Neither side may be larger than the image's own and at least one must be smaller: 4000 × 3000
  // drawn at 1000 × 750 qualifies, at 1000 × 3500 it does not. Otherwise wanted stays empty and
  // the full size is decoded.
  if (parameters.FSize.Width <= FWidth && parameters.FSize.Height <= FHeight &&
      (parameters.FSize.Width < FWidth || parameters.FSize.Height < FHeight) &&
      !(colorSpace && IsIndexed(colorSpace)))
    wanted = parameters.FSize;
  TdxPDFScanlineTransformationResult result = CreateFilterTransformation(componentCount, wanted);
  if (result.IsNull()) return result;
  const TdxSize sourceSize = result.FSourceSize;
  // The colour transform also takes the parameters and the source size, so scaling is left to it;
  // without a colour space it is done here.
  if (colorSpace)
    return TdxPDFImageColorTransform::Transform(colorSpace, std::move(result.FScanlineSource), this,
                                                parameters, sourceSize);
  return TdxPDFScanlineTransformationResult::Create(
      CreateInterpolator(std::move(result.FScanlineSource), parameters, sourceSize),
      result.FPixelFormat);
}

// Joins the image with at most one mask and wraps the rows in the layout a bitmap needs. A soft
// mask goes before a stencil mask, and a mask that cannot be decoded leaves the image drawn
// without it. The bgr flag matters for opaque images only; the results with alpha ignore it.
TdxPDFImageData TdxPDFDocumentImage::GetImageData(const TdxPDFImageParameters& parameters,
                                                  bool bgr) {
  const TdxSize size = parameters.OutputSize();
  if (!ValidSize(parameters)) return {};
  const int width = size.Width;
  auto masked = [&](TdxPDFScanlineTransformationResult main, TdxPDFImageScanlineSourcePtr mask,
                    std::vector<double> matte) {
    TdxPDFImageScanlineSourcePtr color = std::move(main.FScanlineSource);
    // Gray is widened to three channels first, as the result has 32 bits per pixel. Moving the
    // source out of main leaves its format readable.
    if (main.FPixelFormat == pfGray8bit)
      color = std::make_shared<TdxPDFGrayToRGBImageScanlineSource>(std::move(color), width);
    if (color->GetComponentCount() < 3) return TdxPDFImageData();
    TdxPDFImageScanlineSourcePtr source;
    // A matte is used only if it has one value for each colour channel; otherwise the mask is
    // applied as plain alpha.
    if (!matte.empty() && int(matte.size()) == color->GetComponentCount())
      source = std::make_shared<TdxPDFTransparentMatteImageDataSource>(
          std::move(color), std::move(mask), width, std::move(matte));
    else
      source = std::make_shared<TdxPDFTransparentImageDataSource>(std::move(color), std::move(mask),
                                                                  width);
    return TdxPDFImageData::Create(std::move(source), size, int64_t(width) * 4, pfArgb32bpp);
  };
  TdxPDFScanlineTransformationResult main = CreateScanlineTransformation(parameters);
  if (main.IsNull()) return {};
  if (FSoftMask) {
    // The same parameters give the mask the same size and window, so its rows match the image's
    // one for one.
    TdxPDFScanlineTransformationResult mask = FSoftMask->CreateScanlineTransformation(parameters);
    if (!mask.IsNull()) {
      std::vector<double> matte = FSoftMask->Matte();
      // The matte is given in the image's colour space, while the rows are already converted, so
      // it has to be converted too.
      if (TdxPDFCustomColorSpace* colorSpace = ColorSpace(); colorSpace && !matte.empty())
        matte = colorSpace->AlternateTransform(TdxPDFColor::Create(matte)).FComponents;
      return masked(std::move(main), std::move(mask.FScanlineSource), std::move(matte));
    }
  } else if (HasStencilMask()) {
    TdxPDFScanlineTransformationResult mask =
        FStencilMask->CreateScanlineTransformation(parameters);
    if (!mask.IsNull()) {
      // An image mask paints where its samples are 0. A gray image given as
      // the mask without /ImageMask is read as other readers read it: where
      // it is white the image shows.
      TdxPDFImageScanlineSourcePtr alpha = std::move(mask.FScanlineSource);
      if (FStencilMask->ImageMask())
        alpha = std::make_shared<TdxPDFInvertedImageScanlineSource>(std::move(alpha));
      return masked(std::move(main), std::move(alpha), {});
    }
  }
  TdxPDFImageScanlineSourcePtr source = std::move(main.FScanlineSource);
  // Without a mask image, alpha comes with the source itself, which must then give four channels:
  // the colour and its alpha.
  if (source->HasAlpha()) {
    if (main.FPixelFormat == pfGray8bit)
      source = std::make_shared<TdxPDFGrayToRGBImageScanlineSource>(std::move(source), width);
    if (source->GetComponentCount() != 4) return {};
    return TdxPDFImageData::Create(
        std::make_shared<TdxPDFColorKeyMaskedImageDataSource>(std::move(source), width), size,
        int64_t(width) * 4, pfArgb32bpp);
  }
  const bool gray = main.FPixelFormat == pfGray8bit;
  const int components = gray ? 1 : 3;
  if (source->GetComponentCount() != components) return {};
  // Rows are padded to a multiple of 4 bytes: 5 RGB pixels take 15 bytes and a stride of 16, 5
  // gray ones a stride of 8.
  const int64_t stride = (int64_t(width) * components + 3) / 4 * 4;
  std::vector<uint32_t> palette;
  // An 8-bit bitmap holds palette positions, so each gray level maps to its own opaque colour: 128
  // becomes 0xFF808080.
  if (gray)
    for (uint32_t i = 0; i < 256; ++i) palette.push_back(0xFF000000u | (i << 16) | (i << 8) | i);
  TdxPDFImageScanlineSourcePtr data;
  if (bgr)
    data = std::make_shared<TdxPDFBGRImageDataSource>(std::move(source), width, stride, components);
  else
    data = std::make_shared<TdxPDFRGBImageDataSource>(std::move(source), width, stride, components);
  return TdxPDFImageData::Create(std::move(data), size, stride, main.FPixelFormat,
                                 std::move(palette));
}
