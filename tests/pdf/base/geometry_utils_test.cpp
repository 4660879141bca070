/*
 * Checks the TdxPDFUtils geometry helpers: arrays to matrices, points and rectangles and back,
 * angle normalization, distances and containment. Converted arrays are compared as PDF text, which
 * Written gets by serializing them into a memory stream. Rectangles occur in two orientations,
 * screen with Top as the smaller y and PDF with Top as the larger, and a helper must be given the
 * one it expects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A null array becomes "nil", so a converter that returns no array can be told from one that
// returns an empty array.
std::string Written(const RefPtr<TdxPDFArray>& array) {
  if (!array) return "nil";
  auto* stream = new TdxPDFMemoryStream();
  TdxPDFWriter writer(stream, true);
  array->Write(writer);
  return BytesToString(stream->Data());
}

TEST(GeometryUtils, ArraysToRecordsAndBack) {
  // The first six numbers fill the matrix and the 99 is ignored; fewer than six, as in the next
  // array, give the identity.
  auto array = MakeRef<TdxPDFArray>(std::vector<double>{2, 0, 0, 3, 10, 20, 99});
  auto matrix = TdxPDFUtils::ArrayToMatrix(array.get());
  EXPECT_TRUE(matrix.Equals(TdxPDFTransformationMatrix::Create(2, 0, 0, 3, 10, 20)));
  EXPECT_EQ(Written(TdxPDFUtils::MatrixToArray(matrix)), "[2 0 0 3 10 20]");
  EXPECT_EQ(Written(TdxPDFUtils::MatrixToArray(TdxPDFTransformationMatrix::Null())),
            "[0 0 0 0 0 0]");
  auto five = MakeRef<TdxPDFArray>(std::vector<int>{1, 2, 3, 4, 5});
  EXPECT_TRUE(TdxPDFUtils::ArrayToMatrix(five.get()).IsIdentity());
  EXPECT_TRUE(TdxPDFUtils::ArrayToMatrix(nullptr).IsIdentity());

  auto points = TdxPDFUtils::ArrayToPoints(five.get());
  EXPECT_TRUE(points.empty());  // odd count
  auto mixed = MakeRef<TdxPDFArray>();
  mixed->Add(1);
  mixed->Add(2.5);
  // The name keeps its slot instead of being skipped: the pairs are (1, 2.5) and (name, 4), and
  // the non-numeric X becomes the undefined number.
  mixed->AddName("x");
  mixed->Add(4);
  points = TdxPDFUtils::ArrayToPoints(mixed.get());
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], TdxPointF(1, 2.5f));
  EXPECT_FLOAT_EQ(points[1].X, static_cast<float>(dxPDFUndefinedNumber));
  EXPECT_EQ(TdxPDFUtils::ArrayToPointF(mixed.get(), 0), TdxPointF(1, 2.5f));
  // The index counts elements, not points, so 3 takes the last element as X and leaves nothing for
  // Y.
  EXPECT_FLOAT_EQ(TdxPDFUtils::ArrayToPointF(mixed.get(), 3).Y,
                  static_cast<float>(dxPDFUndefinedNumber));  // past the end
  EXPECT_EQ(TdxPDFUtils::ArrayToPointF(nullptr, 0), TdxPointF());

  EXPECT_EQ(Written(TdxPDFUtils::PointsToArray({{1, 2}, {3.5f, -4}})), "[1 2 3.5 -4]");
  EXPECT_EQ(Written(TdxPDFUtils::PointsToArray({})), "nil");
  EXPECT_EQ(Written(TdxPDFUtils::PointToArray({7, 8})), "[7 8]");

  TdxRectF screen(1, 2, 3, 9);  // Top 2 below Bottom 9
  EXPECT_EQ(Written(TdxPDFUtils::RectToArray(screen, false)), "[1 9 3 2]");
  EXPECT_EQ(Written(TdxPDFUtils::RectToArray(screen, true)), "[1 2 3 9]");
  // The array lists left, bottom, right, top but the constructor takes left, top, right, bottom;
  // the fifth number is ignored.
  EXPECT_EQ(TdxPDFUtils::ArrayToRectF(five.get()), TdxRectF(1, 4, 3, 2));
  EXPECT_EQ(TdxPDFUtils::ArrayToRectF(MakeRef<TdxPDFArray>(std::vector<int>{1, 2, 3}).get()),
            TdxRectF());
}

TEST(GeometryUtils, AnglesAndRotations) {
  // A positive remainder above 270 turns negative, while a negative input is lifted by 360 and
  // stays there: 631 leaves 271 and gives -89, yet -1 gives 359.
  struct Case {
    int degrees, normalized;
  } rotations[] = {{-90, 270}, {720, 0},          {360, 0},        {450, 90},
                   {300, -60}, {270, 270},        {-360, 0},       {-1, 359},
                   {631, -89}, {2000000000, 200}, {INT32_MIN, 232}};
  for (const auto& c : rotations)
    EXPECT_EQ(TdxPDFUtils::NormalizeRotate(c.degrees), c.normalized) << c.degrees;

  struct AngleCase {
    int degrees;
    TcxRotationAngle angle;
  } angles[] = {{90, raPlus90}, {-270, raPlus90}, {270, raMinus90}, {-90, raMinus90}, {180, ra180},
                {-180, ra180},  {0, ra0},         {45, ra0},        {360, ra0}};
  for (const auto& c : angles) EXPECT_EQ(TdxPDFUtils::ConvertToRotationAngle(c.degrees), c.angle);
  // 270 is left out because it shares raMinus90 with -90 and would come back as -90.
  for (int degrees : {0, 90, -90, 180})
    EXPECT_EQ(TdxPDFUtils::ConvertToIntEx(TdxPDFUtils::ConvertToRotationAngle(degrees)), degrees);

  EXPECT_NEAR(TdxPDFUtils::NormalizeAngle(-kPi / 2), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(TdxPDFUtils::NormalizeAngle(7 * kPi), kPi, 1e-12);
  double huge = TdxPDFUtils::NormalizeAngle(1e300);
  EXPECT_TRUE(huge >= 0 && huge < 2 * kPi);

  TdxPointF turned = TdxPDFUtils::RotatePoint({1, 0}, kPi / 2);
  EXPECT_NEAR(turned.X, 0, 1e-6);
  EXPECT_NEAR(turned.Y, 1, 1e-6);
  // The distance is measured along the given direction: at angle 0 the x difference 4 - 1 counts
  // and the y difference does not.
  EXPECT_DOUBLE_EQ(TdxPDFUtils::OrientedDistance({1, 1}, {4, 5}, 0), 3);
  EXPECT_NEAR(TdxPDFUtils::OrientedDistance({0, 0}, {0, 2}, kPi / 2), 2, 1e-6);
  EXPECT_EQ(TdxPDFUtils::ConvertToGpPixelFormat(pfUnknown), 0x21808);
  EXPECT_EQ(TdxPDFUtils::ConvertToGpPixelFormat(pfArgb32bpp), 0x26200A);
}

TEST(GeometryUtils, PointsAndScreenRectangles) {
  TdxRectF r(0, 0, 10, 5);  // screen orientation
  // The rectangle is half-open, so (10, 5) lies on the border at distance 0 yet is not inside.
  // Inside points measure to the nearest edge; (13, 9) measures to the corner, offsets 3 and 4
  // giving 5.
  struct Case {
    TdxPointF point;
    double distance;
    bool inRect;
  } cases[] = {{{5, 1}, 1, true},   {{0, 0}, 0, true},   {{10, 5}, 0, false},
               {{13, 9}, 5, false}, {{-2, 2}, 2, false}, {{9.5f, 2.5f}, 0.5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.X << "," << c.point.Y);
    EXPECT_NEAR(TdxPDFUtils::DistanceToRect(c.point, r), c.distance, 1e-6);
    EXPECT_EQ(TdxPDFUtils::PtInRect(r, c.point), c.inRect);
  }
  EXPECT_DOUBLE_EQ(TdxPDFUtils::DistanceToSegment({5, 5}, {2, 2}, {2, 2}), std::hypot(3, 3));
  // The projection falls before the segment's start, so the distance runs to the endpoint (0, 0).
  EXPECT_DOUBLE_EQ(TdxPDFUtils::DistanceToSegment({-1, 3}, {0, 0}, {4, 0}), std::hypot(1, 3));
  EXPECT_DOUBLE_EQ(TdxPDFUtils::DistanceToSegment({2, 3}, {0, 0}, {4, 0}), 3);
  EXPECT_EQ(TdxPDFUtils::Lerp({0, 10}, {10, 20}, 0.25), TdxPointF(2.5f, 12.5f));

  TdxRectF overlap;
  EXPECT_TRUE(TdxPDFUtils::Intersects(r, TdxRectF(8, 4, 20, 9), overlap));
  EXPECT_EQ(overlap, TdxRectF(8, 4, 10, 5));
  EXPECT_FALSE(TdxPDFUtils::Intersects(r, TdxRectF(10, 0, 20, 5)));  // touching only
  EXPECT_TRUE(TdxPDFUtils::RectContain(r, TdxRectF(0, 1, 10, 5)));
  EXPECT_FALSE(TdxPDFUtils::RectContain(r, TdxRectF(0, -1, 10, 5)));

  TdxRectF pdf(0, 10, 10, 0);  // PDF orientation: Bottom 0 below Top 10
  EXPECT_TRUE(TdxPDFUtils::Contains(pdf, TdxRectF(0, 10, 5, 2)));
  EXPECT_FALSE(TdxPDFUtils::Contains(pdf, TdxRectF(0, 11, 5, 2)));
  // With Top as the larger y, trimming takes the smaller Top, 10 of 10 and 20, and the larger
  // Bottom, 5 of 0 and 5.
  EXPECT_EQ(TdxPDFUtils::TrimRect(pdf, TdxRectF(5, 20, 15, 5)), TdxRectF(5, 10, 10, 5));
  EXPECT_EQ(TdxPDFUtils::NormalizeRectF(pdf), TdxRectF(0, 0, 10, 10));
  EXPECT_EQ(TdxPDFUtils::RectRotate(TdxRectF(1, 2, 3, 4)), TdxRectF(2, 1, 4, 3));
  EXPECT_TRUE(TdxPDFUtils::IsRectEmpty(TdxRectF()));

  EXPECT_EQ(TdxPDFUtils::MinMax(5, 0, 3), 3);
  EXPECT_EQ(TdxPDFUtils::MinMax(-1, 0, 3), 0);
  EXPECT_EQ(TdxPDFUtils::MinMax(1, 4, 2), 2);  // inverted range: the maximum
  // The limits have a tolerance: 0.999 is already opaque and 0.0019 still transparent.
  EXPECT_TRUE(TdxPDFUtils::IsOpaqueValue(0.999));
  EXPECT_TRUE(TdxPDFUtils::IsSemiTransparentValue(0.998));
  EXPECT_TRUE(TdxPDFUtils::IsTransparentValue(0.0019));
}

}  // namespace
