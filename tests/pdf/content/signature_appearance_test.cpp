// A signature field's appearance: an inner form drawn by the field's form,
// an image placed in the content rectangle by the fit mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/annotations/signature_appearance_builder.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "platform/bytes.h"
#include "tests/support/constructed_page.h"

namespace {

// Flattens a rectangle to left, bottom, right, top, the order of the Expected lists, so one vector
// comparison covers all four edges.
std::vector<float> SignatureAppearanceBox(const TdxPDFRectangle& rect) {
  return {rect.FLeft, rect.FBottom, rect.FRight, rect.FTop};
}

TEST(SignatureAppearance, ImageRectangleByFitMode) {
  struct TCase {
    TdxPDFImageFitMode Mode;
    TdxSize Image;
    std::vector<float> Expected;
  };
  // A content rectangle of 99 x 49 in whole points (1..100 by 1..50).
  const TdxPDFRectangle content = TdxPDFRectangle::Create(0.5f, 0.2f, 100.7f, 50.9f);
  // Both axes centre on (50.5, 25.5). Proportional stretch scales 20 x 10 by min(99/20, 49/10) =
  // 4.9 to 98 x 49, while fit leaves that image at its size and only shrinks: 400 x 100 becomes 99
  // x 24.75. Fill takes the larger ratio, 9.9, so its 99 x 99 result overruns the content
  // vertically. A zero width collapses to the lower-left corner.
  const TCase cases[] = {
      {ifmNormal, {20, 10}, {40.5f, 20.5f, 60.5f, 30.5f}},
      {ifmStretch, {20, 10}, {1, 1, 100, 50}},
      {ifmProportionalStretch, {20, 10}, {1.5f, 1, 99.5f, 50}},
      {ifmFit, {20, 10}, {40.5f, 20.5f, 60.5f, 30.5f}},
      {ifmFit, {400, 100}, {1, 13.125f, 100, 37.875f}},
      {ifmFill, {10, 10}, {1, -24, 100, 75}},
      {ifmNormal, {0, 10}, {1, 1, 1, 1}},
  };
  // The floats are compared exactly, which works because each expected edge is a multiple of 1/8.
  for (const TCase& c : cases)
    EXPECT_EQ(SignatureAppearanceBox(TdxPDFImageSignatureAppearanceBuilder::CalculateImageRect(
                  content, c.Image, c.Mode)),
              c.Expected)
        << c.Mode;
}

TEST(SignatureAppearance, TheFieldFormDrawsAnInnerFormWithTheImage) {
  TConstructedPage page;
  TdxPDFXForm* field = page.Constructor().Form();
  // This reference keeps the form alive while the builder works from the raw pointer.
  RefPtr<TdxPDFXForm> image = TdxPDFObject::Create<TdxPDFXForm>(field);
  image->SetBBox(TdxPDFRectangle::Create(0, 0, 1, 1));
  TdxPDFImageSignatureAppearanceBuilder builder(
      image.get(), ifmStretch, TdxPDFRectangle::Create(10, 10, 110, 60),
      TdxPDFTransformationMatrix::Create(1, 0, 0, 1, 5, 5), {20, 10});
  builder.CreateAppearance(field);
  // The operators are searched as text, so the data must be uncompressed.
  const std::string outer = BytesToString(field->Stream()->UncompressedData());
  EXPECT_NE(outer.find("1 0 0 1 0 0 cm"), std::string::npos) << outer;
  EXPECT_NE(outer.find(" Do"), std::string::npos) << outer;
  // The name given to Do is looked up in these resources.
  ASSERT_NE(field->Resources(), nullptr);
}

}  // namespace
