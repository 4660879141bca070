/*
 * Decodes DCT, JPX and JBIG2 image streams into scanline sources for the image code.
 * ReadDecodeParameters takes a filter's settings from its dictionary before decoding, and Write
 * puts them back. For DCT and JPX, CreateScanlineSource forwards to CreateReducedScanlineSource
 * with an empty wanted size, and the result carries the pixel format and the size made. JBIG2 is
 * decoded whole, with the global segments read earlier. A null result means that no source came
 * about, while unacceptable input ends in Abort.
 */
#include "imaging/image_filters.h"

#include "imaging/dct_decoder.h"
#include "imaging/imaging_limits.h"
#include "imaging/jbig2_image.h"
#include "imaging/jpx_image.h"
#include "pdf/base/filters/filter_parameters.h"
#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"

using namespace TdxPDFFilterParameters;

void TdxPDFDCTDecodeFilter::ReadDecodeParameters(const TdxPDFDictionary* parameters) {
  TdxPDFCustomStreamFilter::ReadDecodeParameters(parameters);
  // Cleared first, so a filter whose parameters are read again does not keep the earlier value.
  FColorTransform = false;
  int32_t value = GetInteger(parameters, "ColorTransform", dxPDFUndefinedNumber);
  if (!TdxPDFUtils::IsIntegerValid(value)) return;
  // A missing entry has already returned with false; a present one must be 0 or 1.
  if (value != 0 && value != 1) TdxPDFUtils::Abort();
  FColorTransform = value == 1;
}

TdxPDFScanlineTransformationResult TdxPDFDCTDecodeFilter::CreateScanlineSource(
    IdxPDFDocumentImage* image, int componentCount, TByteSpan data) {
  return CreateReducedScanlineSource(image, componentCount, data, {});
}

TdxPDFScanlineTransformationResult TdxPDFDCTDecodeFilter::CreateReducedScanlineSource(
    IdxPDFDocumentImage* image, int componentCount, TByteSpan data, TdxSize wanted) {
  // Skips PDF white space in front of the JPEG, which has to begin with its own marker: for the
  // bytes 13, 10, 255, 216 the data starts at 2. Data of nothing but white space leaves an empty
  // span.
  size_t start = 0;
  while (start < data.size() && (data[start] == 0 || data[start] == 9 || data[start] == 10 ||
                                 data[start] == 12 || data[start] == 13 || data[start] == 32))
    ++start;
  const TByteSpan jpeg = data.subspan(start);
  TdxSize made;
  auto source = TdxPDFDCTDecoder::CreateScanlineSource(jpeg, image, componentCount, wanted, made);
  if (!source) return TdxPDFScanlineTransformationResult::Null();
  // Without a colour space the format is what the JPEG holds.
  bool gray = source->GetComponentCount() - (source->HasAlpha() ? 1 : 0) == 1;
  // Alpha is not counted, so gray with alpha (2 - 1 = 1) is still pfGray8bit; any other count
  // gives pfArgb24bpp.
  return TdxPDFScanlineTransformationResult::Create(std::move(source),
                                                    gray ? pfGray8bit : pfArgb24bpp, made);
}

void TdxPDFDCTDecodeFilter::Write(TdxPDFDictionary* parameters) const {
  // False is left out because ReadDecodeParameters takes a missing entry as false, so the setting
  // survives writing and reading.
  if (FColorTransform) AddInteger(parameters, "ColorTransform", 1);
}

TBytes TdxPDFJPXDecodeFilter::DoDecode(TByteSpan) {
  // JPX data is not available as plain bytes; it is delivered as rows through
  // CreateReducedScanlineSource.
  TdxPDFUtils::Abort();
}

TdxPDFScanlineTransformationResult TdxPDFJPXDecodeFilter::CreateScanlineSource(
    IdxPDFDocumentImage* image, int componentCount, TByteSpan data) {
  return CreateReducedScanlineSource(image, componentCount, data, {});
}

TdxPDFScanlineTransformationResult TdxPDFJPXDecodeFilter::CreateReducedScanlineSource(
    IdxPDFDocumentImage* image, int componentCount, TByteSpan data, TdxSize wanted) {
  try {
    std::unique_ptr<TdxJPXImage> decoded =
        TdxJPXImage::DecodeImage(TBytes(data.begin(), data.end()));
    if (!decoded) return TdxPDFScanlineTransformationResult::Null();
    // Kept in a variable because decoded is moved into the source further down.
    const int components = decoded->ComponentCount();
    // The rows are as wide as the PDF image says: a codestream of another
    // size, or with fewer components than its colour space needs, is refused.
    if (image && (decoded->Width() != image->GetWidth() || decoded->Height() != image->GetHeight()))
      TdxPDFUtils::Abort();
    // Each level left out halves the sides (see ChooseReduction). A
    // bi-level image (an image mask) is decoded whole: its reduction is the
    // average of its own samples, as the peers draw it.
    TdxSize made;
    if (auto* codestream = dynamic_cast<TdxJPXCodestreamImage*>(decoded.get());
        codestream && image && image->GetBitsPerComponent() != 1) {
      // The reduction must be set before the image moves into the source, and after the check
      // above, which compares full sizes.
      codestream->SetReduction(codestream->ChooseReduction(wanted));
      // The made size is filled in only for a real reduction: level 2 turns 1000 × 600 into 250 ×
      // 150.
      if (codestream->Reduction() > 0)
        made = {int(codestream->ReducedWidth()), int(codestream->ReducedHeight())};
    }
    // A component count above 0 is taken as the sign that the image has a colour space.
    const bool hasColorSpace = image && image->GetComponentCount() > 0;
    TdxPDFImageScanlineSourcePtr source;
    TdxPDFPixelFormat format;
    if (components == 4 && image && image->GetSMaskInData()) {
      // The fourth component becomes alpha, so a colour space, if there is one, must account for
      // exactly the other three.
      if (hasColorSpace && componentCount != 3) TdxPDFUtils::Abort();
      source = TdxJPXImage::CreateScanlineSource(std::move(decoded), true, 4);
      format = pfArgb32bpp;
    } else {
      // Without a colour space the rows are gray or RGB; extra components
      // (an alpha channel the PDF does not use) are left out.
      const int wanted = hasColorSpace ? componentCount : (components >= 3 ? 3 : 1);
      // Here wanted is a component count and hides the size parameter of that name. Four
      // components without a colour space give RGB from three of them; two components are refused
      // whatever is wanted.
      if (components < wanted || components == 2) TdxPDFUtils::Abort();
      source = TdxJPXImage::CreateScanlineSource(std::move(decoded), false, wanted);
      format = wanted == 1 ? pfGray8bit : pfArgb24bpp;
    }
    if (!source) return TdxPDFScanlineTransformationResult::Null();
    return TdxPDFScanlineTransformationResult::Create(std::move(source), format, made);
  } catch (...) {
    // Any other failure of the decoder is the silent abort.
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    // Aborts raised inside the try block also arrive here and are raised anew, so callers see one
    // kind of failure for corrupt data and for mismatched sizes.
    TdxPDFUtils::Abort();
  }
}

namespace {

// Globals are a stream that may itself name globals; a loop of them must end.
thread_local int GlobalsDepth = 0;
// Compared with a counter that each thread has for itself, so parallel decoding does not use up
// another thread's depth.
constexpr int kMaxGlobalsDepth = TdxImagingLimits::MaxGlobalsDepth;

// Counts one level of nesting for as long as it lives. When the constructor aborts, the counter
// has not been raised and the destructor does not run, so the count stays balanced.
struct TGlobalsDepthGuard {
  TGlobalsDepthGuard() {
    if (GlobalsDepth >= kMaxGlobalsDepth) TdxPDFUtils::Abort();
    ++GlobalsDepth;
  }
  ~TGlobalsDepthGuard() { --GlobalsDepth; }
};

}  // namespace

void TdxPDFJBIG2DecodeFilter::ReadDecodeParameters(const TdxPDFDictionary* parameters) {
  TdxPDFCustomStreamFilter::ReadDecodeParameters(parameters);
  // Globals of an earlier read must not be applied to data that comes without any.
  FGlobalSegments.reset();
  if (!parameters) return;
  TdxPDFBase* globals = parameters->GetObject("JBIG2Globals");
  if (!globals) return;
  // Lives to the end of the method, so it covers the UncompressedData calls below, which can lead
  // back here when the globals stream is itself JBIG2 coded.
  TGlobalsDepthGuard guard;
  // A plain dictionary cannot follow a reference; a reader dictionary has already resolved it.
  if (PDFCast<TdxPDFReference>(globals)) return;
  auto segments = std::make_unique<TdxJBIG2GlobalSegments>();
  if (auto* stream = PDFCast<TdxPDFStream>(globals)) {
    segments->FData = stream->UncompressedData();
  } else if (auto* dictionary = PDFCast<TdxPDFDictionary>(globals);
             dictionary && dictionary->StreamRef()) {
    segments->FData = dictionary->StreamRef()->UncompressedData();
  } else if (auto* string = PDFCast<TdxPDFString>(globals)) {
    // A string's bytes are taken as they are, with no stream filters applied.
    segments->FData.assign(string->Value().begin(), string->Value().end());
  } else {
    TdxPDFUtils::Abort();
  }
  // Stored only once the data is complete; a failure above leaves the filter without globals.
  FGlobalSegments = std::move(segments);
}

TBytes TdxPDFJBIG2DecodeFilter::DoDecode(TByteSpan data) {
  // A null pointer tells the decoder that there are no globals. No size is passed here, since only
  // CreateScanlineSource has an image to take it from.
  return TdxJBIG2Image::Decode(TBytes(data.begin(), data.end()),
                               FGlobalSegments ? &FGlobalSegments->FData : nullptr);
}

TdxPDFScanlineTransformationResult TdxPDFJBIG2DecodeFilter::CreateScanlineSource(
    IdxPDFDocumentImage* image, int componentCount, TByteSpan data) {
  // Without an image there is no width or height to pass on, so the base class takes over.
  if (!image) return TdxPDFCustomStreamFilter::CreateScanlineSource(image, componentCount, data);
  TBytes decoded = TdxJBIG2Image::Decode(TBytes(data.begin(), data.end()),
                                         FGlobalSegments ? &FGlobalSegments->FData : nullptr,
                                         TdxSize{image->GetWidth(), image->GetHeight()});
  // The decoded bytes are moved into the source, which hands out the rows from them.
  auto source = TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(std::move(decoded),
                                                                           image, componentCount);
  if (!source) return TdxPDFScanlineTransformationResult::Null();
  return TdxPDFScanlineTransformationResult::Create(std::move(source));
}

void TdxPDFJBIG2DecodeFilter::Write(TdxPDFDictionary* parameters) const {
  // Writes the uncompressed bytes held here, whichever form the globals were read from.
  if (FGlobalSegments) parameters->AddReference("JBIG2Globals", FGlobalSegments->FData);
}

// Has to run before streams with these filters are decoded, because the factory receives the three
// classes here.
void TdxPDFImageFilters::Register() {
  auto& factory = TdxPDFStreamFilterFactory::Instance();
  TdxPDFStreamFilterFactory::Register<TdxPDFDCTDecodeFilter>(factory);
  TdxPDFStreamFilterFactory::Register<TdxPDFJBIG2DecodeFilter>(factory);
  TdxPDFStreamFilterFactory::Register<TdxPDFJPXDecodeFilter>(factory);
}
