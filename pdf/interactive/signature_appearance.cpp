/*
 * Draws a signature field's image by building a form XObject around it. Apply converts the image,
 * stores it and the form in new repository slots and points the widget's normal appearance at the
 * form. The form's drawing operators come from Content, which works from plain numbers and touches
 * no document.
 */
#include "pdf/interactive/signature_appearance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/image_xobject_converter.h"
#include "pdf/document/resources/xobject.h"
#include "platform/gp_image_handle.h"

namespace {

std::string Number(double value) {
  // Values that would round to zero at four decimals are set to 0 first, so that a tiny negative
  // one is not written as "-0".
  if (std::fabs(value) < 5e-5) value = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string result = text;
  // The fixed format always has a decimal point, so trimming stops there and leaves whole digits
  // alone: "12.5000" becomes "12.5" and "100.0000" becomes "100".
  result.erase(result.find_last_not_of('0') + 1);
  if (result.back() == '.') result.pop_back();
  return result;
}

std::string Matrix(double a, double b, double c, double d, double e, double f) {
  return Number(a) + " " + Number(b) + " " + Number(c) + " " + Number(d) + " " + Number(e) + " " +
         Number(f) + " cm\n";
}

}  // namespace

TdxPDFImageSignatureAppearance::TdxPDFImageSignatureAppearance(
    int32_t pageIndex, const TdxPDFRectangle& bounds, std::shared_ptr<const TdxGPImageHandle> image,
    TdxPDFImageFitMode fitMode)
    : TdxPDFSignatureCustomAppearance(pageIndex, bounds),
      FImage(std::move(image)),
      FFitMode(fitMode) {}

std::string TdxPDFImageSignatureAppearance::Content(double width, double height,
                                                    int32_t rotationDegrees, int imageWidth,
                                                    int imageHeight, TdxPDFImageFitMode fitMode) {
  std::string content = "q\n";
  // The form's box stays (0, 0, w, h); the content is drawn turned into it.
  double contentWidth = width, contentHeight = height;
  // Angles are matched exactly, so a value such as -90 or 45 is drawn unturned.
  switch (rotationDegrees) {
    case 90:
      // Sends (x, y) to (width - y, x). In a box of 200 by 50 the content area is 50 by 200, and
      // its far corner (50, 200) lands on (0, 50), inside the box.
      content += Matrix(0, 1, -1, 0, width, 0);
      std::swap(contentWidth, contentHeight);
      break;
    case 270:
      content += Matrix(0, -1, 1, 0, 0, height);
      std::swap(contentWidth, contentHeight);
      break;
    case 180:
      content += Matrix(-1, 0, 0, -1, width, height);
      break;
    default:
      break;
  }
  const TdxPDFRectangle place = TdxPDFImageSignatureAppearanceBuilder::CalculateImageRect(
      TdxPDFRectangle::Create(0, 0, static_cast<float>(contentWidth),
                              static_cast<float>(contentHeight)),
      TdxSize{imageWidth, imageHeight}, fitMode);
  const double x = place.FLeft, y = place.FBottom;
  const double w = place.FRight - place.FLeft, h = place.FTop - place.FBottom;
  // Clips to the content area, so an image placed larger than the box is cut at its edge. It comes
  // before the image's matrix because the rectangle is in unscaled units.
  content += "0 0 " + Number(contentWidth) + " " + Number(contentHeight) + " re W n\n";
  // An image XObject is painted into the unit square, so this matrix stretches it to w by h and
  // moves it to its place.
  content += Matrix(w, 0, 0, h, x, y);
  content += "/Im0 Do\nQ\n";
  return content;
}

std::vector<RefPtr<TdxPDFBase>> TdxPDFImageSignatureAppearance::Apply(
    TdxPDFDocumentRepository& repository, TdxPDFDictionary& widget, int32_t rotationDegrees) {
  std::vector<RefPtr<TdxPDFBase>> added;
  if (!FImage) return added;
  const TdxPDFRectangle& bounds = Bounds();
  // Absolute differences give a positive size whichever way round the corners are.
  const double width = std::fabs(bounds.FRight - bounds.FLeft);
  const double height = std::fabs(bounds.FTop - bounds.FBottom);

  RefPtr<TdxPDFDocumentImage> image =
      TdxPDFImageToXObjectConverter::Convert(*FImage, repository.Parent());
  // The image gets its number first because the form's resources refer to it.
  const int32_t imageNumber = repository.AddSlot(image.get());
  added.emplace_back(image.get());

  RefPtr<TdxPDFDictionary> form(repository.CreateReaderDictionary());
  form->Add("Type", MakeRef<TdxPDFName>("XObject"));
  form->Add("Subtype", MakeRef<TdxPDFName>("Form"));
  RefPtr<TdxPDFArray> box = MakeRef<TdxPDFArray>();
  for (double value : {0.0, 0.0, width, height}) box->Add(MakeRef<TdxPDFDouble>(value));
  form->Add("BBox", box);
  RefPtr<TdxPDFDictionary> xobjects = MakeRef<TdxPDFDictionary>();
  // The name must stay the same as the one Content paints with "/Im0 Do".
  xobjects->Add("Im0", MakeRef<TdxPDFReference>(imageNumber, 0));
  RefPtr<TdxPDFDictionary> resources = MakeRef<TdxPDFDictionary>();
  resources->Add("XObject", xobjects);
  form->Add("Resources", resources);
  const std::string content =
      Content(width, height, rotationDegrees, FImage->Width(), FImage->Height(), FFitMode);
  RefPtr<TdxPDFStream> stream = MakeRef<TdxPDFStream>(TBytes(content.begin(), content.end()), form);
  const int32_t formNumber = repository.AddSlot(stream.get());
  added.emplace_back(stream.get());

  RefPtr<TdxPDFDictionary> appearance = MakeRef<TdxPDFDictionary>();
  appearance->Add("N", MakeRef<TdxPDFReference>(formNumber, 0));
  widget.Add("AP", appearance);
  return added;
}
