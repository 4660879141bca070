/*
 * Builds a signature field's appearance in two layers: the field's form only draws an inner form,
 * and the inner form holds the actual drawing. CreateAppearance runs the sequence and calls
 * DrawSignature for the content. The image builder implements that by computing a rectangle with
 * CalculateImageRect and drawing the image there, clipped in fill mode.
 */
#include "pdf/content/annotations/signature_appearance_builder.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"

// The inner form is given its commands before the outer one refers to it. It shares the outer box
// and is drawn with the identity matrix, so DrawSignature works in the field form's own
// coordinates.
void TdxPDFSignatureAppearanceBuilder::CreateAppearance(TdxPDFXForm* form) {
  RefPtr<TdxPDFXForm> inner = TdxPDFObject::Create<TdxPDFXForm>(form);
  inner->SetBBox(form->BBox());
  if (TdxPDFDocumentRepository* repository = form->GetRepository())
    repository->AddSlot(inner.get());
  {
    TdxPDFXFormCommandConstructor constructor(inner.get());
    DrawSignature(constructor);
    inner->ReplaceCommands(constructor.Commands());
  }
  TdxPDFXFormCommandConstructor outer(form);
  outer.DrawForm(inner.get(), TdxPDFTransformationMatrix::Create());
  form->ReplaceCommands(outer.Commands());
}

// For content from 10.3 to 109.8 across and 0 to 50 up, the whole points are 11 to 109, so 98 by
// 50. A 200 by 50 image has fit 0.49 and cover 1: ifmFit gives 98 by 24.5 with its bottom at
// 12.75, ifmFill gives 200 by 50 starting at -40.
TdxPDFRectangle TdxPDFImageSignatureAppearanceBuilder::CalculateImageRect(
    const TdxPDFRectangle& contentRect, TdxSize imageSize, TdxPDFImageFitMode fitMode) {
  // Whole points inside the rectangle, left <= right and bottom <= top.
  const double left = std::ceil(std::min(contentRect.FLeft, contentRect.FRight));
  const double right = std::floor(std::max(contentRect.FLeft, contentRect.FRight));
  const double bottom = std::ceil(std::min(contentRect.FBottom, contentRect.FTop));
  const double top = std::floor(std::max(contentRect.FBottom, contentRect.FTop));
  // Rounding inwards can cross the edges: 10.2 to 10.8 becomes 11 and 10. The maximum turns that
  // into a zero width.
  const double width = std::max(0.0, right - left), height = std::max(0.0, top - bottom);
  double w = imageSize.Width, h = imageSize.Height;
  // Avoids dividing by zero; the result is an empty rectangle, which DrawSignature skips.
  if (!(w > 0 && h > 0) || width == 0 || height == 0)
    return TdxPDFRectangle::Create(static_cast<float>(left), static_cast<float>(bottom),
                                   static_cast<float>(left), static_cast<float>(bottom));
  const double fit = std::min(width / w, height / h), cover = std::max(width / w, height / h);
  switch (fitMode) {
    case ifmStretch:
      w = width;
      h = height;
      break;
    case ifmProportionalStretch:
      w *= fit;
      h *= fit;
      break;
    case ifmFit:
      // Only shrinks; an image that already fits keeps its size.
      if (fit < 1) {
        w *= fit;
        h *= fit;
      }
      break;
    case ifmFill:
      w *= cover;
      h *= cover;
      break;
    default:
      break;
  }
  // The offset is negative when the image is larger than the area, so it overhangs equally on both
  // sides.
  const double x = left + (width - w) / 2, y = bottom + (height - h) / 2;
  return TdxPDFRectangle::Create(static_cast<float>(x), static_cast<float>(y),
                                 static_cast<float>(x + w), static_cast<float>(y + h));
}

void TdxPDFImageSignatureAppearanceBuilder::DrawSignature(
    TdxPDFXFormCommandConstructor& constructor) {
  if (!FContentMatrix.IsIdentity()) constructor.ModifyTransformationMatrix(FContentMatrix);
  if (!FObject) return;
  const TdxPDFRectangle rect = CalculateImageRect(FContentRect, FImageSize, FFitMode);
  if (rect.FRight <= rect.FLeft || rect.FTop <= rect.FBottom) return;
  // A clip can only be narrowed, never widened, so the saved state is what removes it afterwards.
  if (FFitMode == ifmFill) {
    // What lies outside the content rectangle is cut off.
    constructor.SaveGraphicsState();
    constructor.IntersectClip(FContentRect);
    constructor.DrawImage(FObject, rect);
    constructor.RestoreGraphicsState();
    return;
  }
  constructor.DrawImage(FObject, rect);
}
