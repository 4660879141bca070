// Images the program makes and how they are written: the image dictionary
// from the model's values, then the stored, still encoded bytes.
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"

// The bytes in data must already be encoded by the filters the image is given, since both writers
// emit them unchanged. The stream gets an empty dictionary and FDictionary is not set here, so
// Write builds the entries from the fields. The sizes are stored unchecked; the writers test them.
RefPtr<TdxPDFDocumentImage> TdxPDFDocumentImage::Create(TBytes data, int64_t bitsPerComponent,
                                                        int64_t width, int64_t height,
                                                        TdxPDFObject* parent) {
  RefPtr<TdxPDFDocumentImage> image = TdxPDFObject::Create<TdxPDFDocumentImage>(parent);
  image->FStream =
      MakeRef<TdxPDFStream>(TSharedBytes(std::move(data)), MakeRef<TdxPDFDictionary>());
  image->FBitsPerComponent = bitsPerComponent;
  image->FWidth = width;
  image->FHeight = height;
  return image;
}

void TdxPDFDocumentImage::SetColorSpace(TdxPDFCustomColorSpace* colorSpace) {
  FColorSpace = RefPtr<TdxPDFObject>(colorSpace);
}

namespace {

// Flattens the ranges to one list in their order, without sorting the ends: {0, 1} and {1, 0}
// become [0 1 1 0], so an inverted Decode range stays inverted.
RefPtr<TdxPDFArray> RangesToArray(const std::vector<TdxDoubleRange>& ranges) {
  auto array = MakeRef<TdxPDFArray>();
  for (const TdxDoubleRange& range : ranges) {
    array->Add(range.Min);
    array->Add(range.Max);
  }
  return array;
}

// The "Filter" and "DecodeParms" values of the filters: one name and its
// parameters (null when it has none), or arrays of both; names short for
// inline images.
struct TFilterEntries {
  RefPtr<TdxPDFBase> Names;
  RefPtr<TdxPDFBase> Parameters;
};

// No filter leaves both members null, and the callers then skip the two entries. One filter gives
// a bare name; two or more give arrays in the order of the filters.
TFilterEntries FilterEntries(const TdxPDFStreamFilters& filters, bool shortNames) {
  TFilterEntries result;
  auto names = MakeRef<TdxPDFArray>();
  auto parameterList = MakeRef<TdxPDFArray>();
  for (const auto& filter : filters.Items()) {
    auto parameters = MakeRef<TdxPDFDictionary>();
    filter->Write(parameters.get());
    names->Add(MakeRef<TdxPDFName>(shortNames ? filter->GetShortName() : filter->GetName()));
    // Added even when empty, so that with several filters the parameters at an index belong to the
    // name at the same index.
    parameterList->Add(parameters);
  }
  if (filters.Count() == 1) {
    result.Names.reset(names->GetElement(0));
    auto* parameters = PDFCast<TdxPDFDictionary>(parameterList->GetElement(0));
    if (parameters->Count() > 0) result.Parameters.reset(parameters);
  } else if (filters.Count() > 1) {
    result.Names = names;
    result.Parameters = parameterList;
  }
  return result;
}

}  // namespace

void TdxPDFDocumentImage::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  // Images read from a file (and inline ones) keep the entries they were read with.
  if (FDictionary || FIsInline) {
    TdxPDFXObject::Write(helper, dictionary);
    return;
  }
  dictionary.Add("Type", MakeRef<TdxPDFName>("XObject"));
  dictionary.Add("Subtype", MakeRef<TdxPDFName>("Image"));
  TFilterEntries filters = FilterEntries(FFilters, false);
  if (filters.Names) dictionary.Add("Filter", filters.Names);
  if (filters.Parameters) dictionary.Add("DecodeParms", filters.Parameters);
  // A value that IsIntegerValid rejects leaves its entry out instead of going through the
  // narrowing cast.
  if (TdxPDFUtils::IsIntegerValid(FHeight)) dictionary.Add("Height", static_cast<int32_t>(FHeight));
  if (TdxPDFUtils::IsIntegerValid(FWidth)) dictionary.Add("Width", static_cast<int32_t>(FWidth));
  if (TdxPDFUtils::IsIntegerValid(FBitsPerComponent))
    dictionary.Add("BitsPerComponent", static_cast<int32_t>(FBitsPerComponent));
  // A stencil mask paints with the current colour, so it gets neither ColorSpace nor Mask. Decode,
  // further down, applies to both kinds of image.
  if (FImageMask) {
    dictionary.Add("ImageMask", true);
  } else {
    if (RefPtr<TdxPDFBase> colorSpace = helper.PrepareToWrite(FColorSpace.get()))
      dictionary.Add("ColorSpace", colorSpace);
    // Both kinds of mask use the key Mask, so one has to win: the stencil image, written as a
    // reference, goes before the colour key ranges, written as an array.
    if (FStencilMask)
      dictionary.AddReference("Mask", static_cast<TdxPDFObject*>(FStencilMask.get()));
    else if (!FColorKeyMask.empty())
      dictionary.Add("Mask", RangesToArray(FColorKeyMask));
  }
  if (!FDecodeRanges.empty()) dictionary.Add("Decode", RangesToArray(FDecodeRanges));
  if (!FMatte.empty()) {
    auto matte = MakeRef<TdxPDFArray>();
    for (double value : FMatte) matte->Add(value);
    dictionary.Add("Matte", matte);
  }
  if (FSoftMask) dictionary.AddReference("SMask", static_cast<TdxPDFObject*>(FSoftMask.get()));
  dictionary.Add("Interpolate", FInterpolate);
  // 0 is the default of the format and is left out.
  if (FSMaskInData != 0) dictionary.Add("SMaskInData", static_cast<int32_t>(FSMaskInData));
  // The bytes are encoded already: their filters are the ones named above.
  dictionary.SetStreamData(FStream ? FStream->DecryptedData() : TSharedBytes(), false, true);
}

// Writes the whole BI ... ID ... EI sequence into a content stream, with the abbreviated keys. The
// colour space goes first, by name or by value, then the remaining pairs, then the encoded bytes.
void TdxPDFDocumentImage::WriteBuiltInlineImage(TdxPDFWriter& writer, TdxPDFResources* resources,
                                                const std::string& colorSpaceName) const {
  writer.WriteString(" BI", true);
  if (TdxPDFCustomColorSpace* colorSpace = ColorSpace()) {
    writer.WriteName("CS");
    writer.WriteSpace();
    // The argument just selects writing by name. The name itself is looked up in the resources,
    // with the short type name as the fallback when there are no resources or they do not hold the
    // colour space.
    if (!colorSpaceName.empty()) {
      std::string name;
      if (!resources || !resources->TryGetColorSpaceName(colorSpace, name))
        name = colorSpace->GetShortTypeName();
      writer.WriteName(name);
    } else {
      TdxPDFWriterHelper helper;
      // CreateWriterObject has to run between these two calls, which switch the colour space to
      // its inline form and back.
      colorSpace->BeginInlineWriting();
      RefPtr<TdxPDFBase> value = colorSpace->CreateWriterObject(helper);
      colorSpace->EndInlineWriting();
      auto* array = PDFCast<TdxPDFArray>(value.get());
      // A colour space without parameters comes as an array of one element; the bare element is
      // written in its place.
      if (array && array->Count() == 1) value.reset(array->GetElement(0));
      if (value) value->Write(writer);
    }
    writer.WriteSpace();
  }
  // The entries as name-value pairs without the dictionary's delimiters.
  bool first = true;
  // The space goes before each pair but the first, so nothing trails the last one; the operator
  // below brings its own leading space.
  auto entry = [&](std::string_view key, const TdxPDFBase& value) {
    if (!first) writer.WriteSpace();
    first = false;
    writer.WriteName(key);
    writer.WriteSpace();
    value.Write(writer);
  };
  auto integer = [&](std::string_view key, int64_t value) {
    if (TdxPDFUtils::IsIntegerValid(value)) entry(key, TdxPDFInteger(value));
  };
  integer("W", FWidth);
  integer("H", FHeight);
  integer("BPC", FBitsPerComponent);
  if (!FDecodeRanges.empty()) entry("D", *RangesToArray(FDecodeRanges));
  entry("IM", TdxPDFBoolean(FImageMask));
  entry("I", TdxPDFBoolean(FInterpolate));
  // The names must be the short ones here, to match the abbreviated keys F and DP.
  TFilterEntries filters = FilterEntries(FFilters, true);
  if (filters.Names) entry("F", *filters.Names);
  if (filters.Parameters) entry("DP", *filters.Parameters);
  // The single space after ID ends the operator; the image data starts at the very next byte.
  writer.WriteString(" ID ");
  if (FStream) {
    TSharedBytes data = FStream->DecryptedData();
    writer.WriteBytes(data.data(), static_cast<int64_t>(data.size()));
  }
  writer.WriteString("EI");
}
