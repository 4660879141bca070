/*
 * Checks the value types behind page geometry and colour, from rectangles and matrices to
 * fixed-point numbers, colours and line styles. Tables of inputs and expected results go through a
 * type's static Create and its operations, and the odd cases follow singly. Several types carry a
 * null state apart from their numbers, and the tests pin which operations keep it and which give a
 * value. Missing elements, zero determinants and out-of-range numbers have defined fallbacks,
 * while a non-number inside a dash pattern throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/geometry/pdf_blend_mode_dictionary.h"
#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/geometry/pdf_fixed_point_number.h"
#include "pdf/base/geometry/pdf_font_metrics_metadata.h"
#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/base/geometry/pdf_oriented_rect.h"
#include "pdf/base/geometry/pdf_page_geometry.h"
#include "pdf/base/geometry/pdf_quadrilateral.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"

namespace {

constexpr double Pi = std::numbers::pi;

// An array of numbers; NaN stands for a name element (not a number).
RefPtr<TdxPDFArray> Numbers(std::initializer_list<double> values) {
  auto array = MakeRef<TdxPDFArray>();
  for (double v : values)
    if (std::isnan(v))
      array->AddName("x");
    else
      array->Add(v);
  return array;
}

void ExpectRect(const TdxPDFRectangle& r, float left, float bottom, float right, float top) {
  EXPECT_FLOAT_EQ(r.FLeft, left);
  EXPECT_FLOAT_EQ(r.FBottom, bottom);
  EXPECT_FLOAT_EQ(r.FRight, right);
  EXPECT_FLOAT_EQ(r.FTop, top);
}

// The tolerance is absolute because rotations leave residues: the cosine of 90 degrees computes to
// about 6e-17, and EXPECT_FLOAT_EQ, which allows a few units in the last place, would reject that
// against 0.
void ExpectPoint(TdxPointF p, double x, double y, double tolerance = 1e-5) {
  EXPECT_NEAR(p.X, x, tolerance);
  EXPECT_NEAR(p.Y, y, tolerance);
}

TEST(PDFRectangle, CreateFromArraysNormalisesOnlyFourElements) {
  const double x = NAN;
  struct Case {
    RefPtr<TdxPDFArray> array;
    float left, bottom, right, top;
  } cases[] = {
      {Numbers({10, 20, 5, 0}), 5, 0, 10, 20},
      {Numbers({0, 0, 612, 792}), 0, 0, 612, 792},
      {Numbers({-3, 4, -8, -2}), -8, -2, -3, 4},
      {Numbers({1, 2, 3}), 0, 0, 0, 0},
      {Numbers({1, 2, 3, 4, 5}), 0, 0, 0, 0},
      {Numbers({}), 0, 0, 0, 0},
      {nullptr, 0, 0, 0, 0},
      {Numbers({x, 5, 7, 9}), 0, 5, 7, 9},  // a non-number reads as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.array ? c.array->Count() : -1);
    // Four elements are two opposite corners in either order, so 10 20 5 0 becomes left 5, bottom
    // 0, right 10, top 20. ArrayToRectangle is held to the same results, so the two must change
    // together.
    TdxPDFRectangle r = TdxPDFRectangle::Create(c.array.get());
    ExpectRect(r, c.left, c.bottom, c.right, c.top);
    ExpectRect(TdxPDFUtils::ArrayToRectangle(c.array.get()), c.left, c.bottom, c.right, c.top);
  }
  EXPECT_TRUE(TdxPDFRectangle::Create(Numbers({1, 2, 3}).get()).IsNull());
  // Null is judged with a small tolerance: coordinates of 0.00005 still count as null, 0.001 does
  // not.
  EXPECT_TRUE(TdxPDFRectangle::Create(0.00005f, 0, 0, -0.00005f).IsNull());
  EXPECT_FALSE(TdxPDFRectangle::Create(0.001f, 0, 0, 0).IsNull());
  ExpectRect(TdxPDFRectangle::Create({{3, 9}, {-1, 4}, {2, 12}}), -1, 4, 3, 12);
  EXPECT_TRUE(TdxPDFRectangle::Create(std::vector<TdxPointF>{}).IsNull());
}

TEST(PDFRectangle, InflateIntersectTrimUnion) {
  auto rect = [](float l, float b, float r, float t) {
    return TdxPDFRectangle::Create(l, b, r, t);
  };
  TdxPDFRectangle ten = rect(0, 0, 10, 10);
  // A positive amount moves the sides inwards, so 2 turns 0..10 into 2..8. An amount of 5 leaves a
  // single point, which is accepted, but 6 would make the sides cross. One short direction is
  // enough to leave everything unchanged: 100 by 4 with 3 fails in height (4 < 6) and keeps its
  // width too.
  ExpectRect(TdxPDFRectangle::Inflate(ten, 6), 0, 0, 10, 10);  // too small: unchanged
  ExpectRect(TdxPDFRectangle::Inflate(ten, 2), 2, 2, 8, 8);
  ExpectRect(TdxPDFRectangle::Inflate(ten, 5), 5, 5, 5, 5);
  ExpectRect(TdxPDFRectangle::Inflate(rect(0, 0, 100, 4), 3), 0, 0, 100, 4);

  struct Case {
    TdxPDFRectangle a, b;
    bool intersects;
    TdxPDFRectangle intersection, trimmed, united;
  } cases[] = {
      // Overlap.
      {ten, rect(5, 5, 15, 20), true, rect(5, 5, 10, 10), rect(5, 5, 10, 10), rect(0, 0, 15, 20)},
      // A shared edge intersects with width 0, which Trim still accepts.
      {ten, rect(10, 2, 20, 8), true, rect(10, 2, 10, 8), rect(10, 2, 10, 8), rect(0, 0, 20, 10)},
      // Apart.
      {ten, rect(11, 0, 20, 10), false, {}, {}, rect(0, 0, 20, 10)},
      // Union with the null rectangle gives the other one.
      {TdxPDFRectangle::Null(), rect(-5, -5, -1, -1), false, {}, {}, rect(-5, -5, -1, -1)},
      {rect(2, 3, 4, 5), TdxPDFRectangle::Null(), false, {}, {}, rect(2, 3, 4, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.FLeft << " " << c.b.FBottom);
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
    EXPECT_TRUE(TdxPDFRectangle::Intersect(c.a, c.b).Equals(c.intersection));
    EXPECT_TRUE(c.a.Trim(c.b).Equals(c.trimmed));
    EXPECT_TRUE(TdxPDFRectangle::Union(c.a, c.b).Equals(c.united));
  }
  EXPECT_FALSE(TdxPDFRectangle::Intersect(ten, rect(10, 2, 20, 8)).IsNull());
  EXPECT_TRUE(ten.Contains({10, 0}));
  EXPECT_FALSE(ten.Contains({10.01f, 5}));
  EXPECT_TRUE(TdxPDFRectangle::Equal(ten, rect(0.4f, 0, 10, 10), 0.5f));
  EXPECT_FALSE(ten.Equals(rect(0.01f, 0, 10, 10)));
  // TdxRectF takes left, top, right, bottom, so Top gets 4 and is larger than Bottom.
  // TdxPDFOrientedRect::ToRectF puts the smaller y first instead.
  EXPECT_EQ(rect(1, 2, 3, 4).ToRectF(), TdxRectF(1, 4, 3, 2));
}

TEST(TransformationMatrix, MultiplicationOrderAndInPlaceForms) {
  using M = TdxPDFTransformationMatrix;
  M scale = M::CreateScale(2, 2), move = M::Create(1, 0, 0, 1, 10, 0);
  // The left operand acts first. Scale then move takes (1, 1) to (2, 2) and on to (12, 2); move
  // then scale takes it to (11, 1) and on to (22, 2).
  ExpectPoint(M::Multiply(scale, move).Transform({1, 1}), 12, 2);
  ExpectPoint(M::Multiply(move, scale).Transform({1, 1}), 22, 2);

  M m = scale;
  m.Multiply(move, moAppend);  // scale, then move
  ExpectPoint(m.Transform({1, 1}), 12, 2);
  m = scale;
  m.Multiply(move, moPrepend);  // move, then scale
  ExpectPoint(m.Transform({1, 1}), 22, 2);
  m = scale;
  m.Translate(10, 0, moPrepend);
  ExpectPoint(m.Transform({1, 1}), 22, 2);
  TdxXForm xform;
  xform.eM11 = xform.eM22 = 1;
  xform.eDx = 10;
  m = scale;
  m.CombineWithXForm(xform, moAppend);
  ExpectPoint(m.Transform({1, 1}), 12, 2);

  ExpectPoint(M::CreateRotate(90).Transform({1, 0}), 0, 1);
  // Rotate applies the rotation first.
  ExpectPoint(M::Rotate(move, 90).Transform({1, 0}), 10, 1);
  // The static Translate adds its offset after the matrix: (1, 1) scales to (2, 2), then moves to
  // (5, 6). Rotate above puts its turn before the matrix.
  ExpectPoint(M::Translate(scale, {3, 4}).Transform({1, 1}), 5, 6);

  // The null matrix: no value, zeros, never the identity; combining gives a value.
  M null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(null.IsIdentity());
  EXPECT_TRUE(M::Create().IsIdentity());
  // Create copies the six zeros but not the null state. Equals compares the numbers alone, so copy
  // equals null although their IsNull results differ; code that cares has to ask IsNull.
  M copy = M::Create(null);
  EXPECT_FALSE(copy.IsNull());
  EXPECT_TRUE(copy.Equals(null));
  EXPECT_TRUE(copy.Equals(M::Create(0, 0, 0, 0, 0, 0)));
  m = null;
  // Null counts as all zeros, not as the identity, so the product is zeros and the scale is lost.
  m.Multiply(scale, moAppend);
  EXPECT_FALSE(m.IsNull());
  EXPECT_TRUE(m.Equals(M::Create(0, 0, 0, 0, 0, 0)));
  EXPECT_FALSE(M::Translate(null, {1, 2}).IsNull());

  M rotated = M::CreateRotate(30);
  TdxPDFRectangle box = rotated.TransformBoundingBox(TdxPDFRectangle::Create(0, 0, 2, 1));
  float c = std::cos(Pi / 6), s = std::sin(Pi / 6);
  // The turned corners are (0, 0), (2c, 2s), (-s, c) and (2c - s, 2s + c). The extremes come from
  // different corners, so transforming just two opposite ones would give too small a box.
  ExpectRect(box, -s, 0, 2 * c, 2 * s + c);

  auto* stream = new TdxPDFMemoryStream();
  TdxPDFWriter writer(stream, true);
  M::Create(1, 0, 0.5, 1, 10, -20.25).Write(writer);
  EXPECT_EQ(BytesToString(stream->Data()), " 1 0 0.5 1 10 -20.25");
}

TEST(TransformationMatrix, InversionInvertibilityAndObliqueness) {
  using M = TdxPDFTransformationMatrix;
  M m = M::Create(2, 1, -1, 3, 5, -7);
  ASSERT_TRUE(m.IsInvertible());
  M back = M::Multiply(m, M::Invert(m));
  for (float v : {back.A() - 1, back.B(), back.C(), back.D() - 1, back.E(), back.F()})
    EXPECT_NEAR(v, 0, 1e-5);
  ExpectPoint(M::Invert(m).Transform(m.Transform({3, 4})), 3, 4, 1e-4);

  // The determinant is weighed against the size of the elements, not a fixed limit: 1e-6 twice on
  // the diagonal gives 1e-12 and still counts as invertible, whereas 1 beside an element of 1e20
  // does not.
  struct Case {
    M matrix;
    bool invertible;
  } cases[] = {
      {M::Create(), true},
      {M::Create(1, 2, 2, 4, 0, 0), false},  // determinant 0
      {M::Null(), false},
      {M::Create(0, 0, 0, 0, 5, 5), false},
      // Determinant about 1 beside magnitudes of 1e17: lost in doubles, kept in extended precision.
      {M::Create(1e17, 0, 0, 1e-17, 0, 0), true},
      // Beside 1e20 it is negligible even there.
      {M::Create(1e20, 0, 0, 1e-20, 0, 0), false},
      {M::Create(1e-6, 0, 0, 1e-6, 0, 0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.matrix.A() << " " << c.matrix.D());
    EXPECT_EQ(c.matrix.IsInvertible(), c.invertible);
  }
  // A singular matrix inverts to the identity, not to an error, so a caller that must know the
  // difference asks IsInvertible first.
  EXPECT_TRUE(M::Invert(M::Create(1, 2, 2, 4, 0, 0)).IsIdentity());

  // A quarter turn leaves a cosine near 6e-17 instead of 0, so the check has to allow a small
  // error and still see 89 degrees as oblique.
  struct ObliqueCase {
    double degrees;
    bool oblique;
  } rotations[] = {{0, false},   {90, false}, {180, false}, {270, false},
                   {-90, false}, {30, true},  {45, true},   {89, true}};
  for (const auto& c : rotations)
    EXPECT_EQ(M::CreateRotate(c.degrees).IsOblique(), c.oblique) << c.degrees;
  EXPECT_TRUE(M::Create(1, 0, 0.5, 1, 0, 0).IsOblique());  // skew
  EXPECT_FALSE(M::CreateScale(3, -2).IsOblique());
  EXPECT_DOUBLE_EQ(M::Create(3, 4, 0, 2, 0, 0).ScaleX(), 5);
}

TEST(OrientedRect, CornersContainsAndNormalisedAngle) {
  using R = TdxPDFOrientedRect;
  // The point is the top-left corner, followed by width, height and an angle in radians. Here y
  // grows upwards, so a height of 2 reaches from 20 down to 18.
  R flat = R::Create(TdxPointF(10, 20), 4, 2, 0);
  EXPECT_EQ(flat.ToRectF(), TdxRectF(10, 18, 14, 20));
  EXPECT_EQ(flat.GetBoundingRectF(), TdxRectF(10, 18, 14, 20));
  ExpectRect(flat.GetBoundingRectangle(), 10, 18, 14, 20);

  // A quarter turn: the width runs up, the height to the right.
  R up = R::Create(TdxPointF(0, 0), 4, 2, Pi / 2);
  auto corners = up.GetCorners();
  ExpectPoint(corners[0], 0, 0);
  ExpectPoint(corners[1], 0, 4);
  ExpectPoint(corners[2], 2, 4);
  ExpectPoint(corners[3], 2, 0);
  ExpectPoint(up.TopRight(), 0, 4);
  // GetRight and GetBottom match corners[2], (2, 4); Left + Width would give 4 for the right side.
  EXPECT_NEAR(up.GetRight(), 2, 1e-5);
  EXPECT_NEAR(up.GetBottom(), 4, 1e-5);
  TdxRectF bounds = up.GetBoundingRectF();
  EXPECT_NEAR(bounds.Left, 0, 1e-5);
  EXPECT_NEAR(bounds.Bottom, 4, 1e-5);

  struct Case {
    TdxPointF point;
    float tolerance;
    bool inFlat, inUp;
  } cases[] = {
      {{12, 19}, 0, true, false},     {{10, 20}, 0, true, false},    {{14, 18}, 0, true, false},
      {{14.5f, 19}, 0, false, false}, {{14.5f, 19}, 1, true, false}, {{1, 2}, 0, false, true},
      {{1.9f, 3.9f}, 0, false, true}, {{1, 4.5f}, 0, false, false},  {{-0.5f, 1}, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.point.X << "," << c.point.Y << " tolerance " << c.tolerance);
    // A point is measured along the rectangle's own axes. For up, (1.9, 3.9) lies 3.9 along the
    // width of 4 and 1.9 along the height of 2, so it is inside. Tolerance moves the sides
    // outwards: (14.5, 19) is 0.5 beyond flat and passes with 1.
    EXPECT_EQ(flat.Contains(c.point, c.tolerance, c.tolerance), c.inFlat);
    EXPECT_EQ(up.Contains(c.point, c.tolerance, c.tolerance), c.inUp);
  }

  struct AngleCase {
    double given, stored;
  } angles[] = {{-Pi / 2, 3 * Pi / 2}, {5 * Pi, Pi}, {2 * Pi, 0}, {0, 0}, {1e30, -1}, {-1e-9, 0}};
  for (const auto& c : angles) {
    // Angles go into the range from 0 up to, but not including, 2 pi. Subtracting 2 pi in a loop
    // would never finish for 1e30, where such a step is below the precision of a double. For
    // -1e-9, adding 2 pi rounds in float to 2 pi itself, which is out of range, so 0 is expected.
    // A stored value of -1 means that just the range is checked.
    float angle = R::Create(TdxPointF(), 1, 1, c.given).Angle;  // must return, even for 1e30
    EXPECT_GE(angle, 0) << c.given;
    EXPECT_LT(angle, static_cast<float>(2 * Pi)) << c.given;
    if (c.stored >= 0) {
      EXPECT_NEAR(angle, c.stored, 1e-5) << c.given;
    }
  }
  EXPECT_FLOAT_EQ(R::Create(TdxRectF(5, 10, 1, 4), 7).Width, 4);
  EXPECT_FLOAT_EQ(R::Create(TdxRectF(5, 10, 1, 4), 7).Angle, 7);  // not normalised here

  EXPECT_FALSE(R::Empty().IsValid());
  EXPECT_TRUE(flat.IsValid());
  R near = flat;
  // A shift of 0.9 still compares equal and 1.1 does not, so IsEqual suits coarse comparison only.
  near.Left += 0.9f;
  EXPECT_TRUE(R::IsEqual(flat, near));
  near.Left += 0.2f;
  EXPECT_FALSE(R::IsEqual(flat, near));
}

TEST(Quadrilateral, ContainsIsStrictOnTwoSides) {
  // QuadPoints order: top-left, top-right, bottom-left, bottom-right.
  TdxPDFQuadrilateral q = TdxPDFQuadrilateral::Create({0, 10}, {10, 10}, {0, 0}, {10, 0});
  struct Case {
    TdxPointF point;
    bool inside;
  } cases[] = {// Inside, and on the bottom edge and the diagonal, which count.
               {{5, 5}, true},
               {{1, 9}, true},
               {{9.9f, 0.1f}, true},
               {{5, 0}, true},
               {{2, 2}, true},
               // No corner is inside, nor the left, top and right edges.
               {{0, 10}, false},
               {{10, 10}, false},
               {{0, 0}, false},
               {{10, 0}, false},
               {{0, 5}, false},
               {{5, 10}, false},
               {{10, 5}, false},
               // Outside.
               {{11, 5}, false},
               {{5, -1}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(q.Contains(c.point), c.inside) << c.point.X << "," << c.point.Y;

  // Without area nothing is inside, and nothing divides by zero.
  TdxPDFQuadrilateral line = TdxPDFQuadrilateral::Create({0, 0}, {5, 0}, {0, 0}, {5, 0});
  EXPECT_FALSE(line.Contains({2, 0}));
  EXPECT_FALSE(TdxPDFQuadrilateral().Contains({0, 0}));

  // From a turned rectangle: the turned corners.
  auto r = TdxPDFOrientedRect::Create(TdxPointF(0, 0), 4, 2, Pi / 2);
  auto values = TdxPDFQuadrilateral::Create(r).GetAsArray();
  // GetAsArray lists bottom-left before bottom-right, while the rectangle's GetCorners goes round,
  // so the last two points change places: (2, 0) comes before (2, 4).
  const double expected[] = {0, 0, 0, 4, 2, 0, 2, 4};
  ASSERT_EQ(values.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(values[i], expected[i], 1e-5) << i;
  EXPECT_TRUE(TdxPDFQuadrilateral::Create(r).Contains({0.5f, 1}));
}

TEST(FixedPointNumber, RoundToByteAndWrapping) {
  // Halves round upwards, so 0.5 gives 1 and -0.5 gives 0. A value that is negative after rounding
  // ends at 255, not 0: -1.0 does, and so does 600.0, which wraps to 600 - 1024 = -424.
  struct Case {
    float value;
    int byte;
  } cases[] = {{1.0f, 1},     {0, 0},       {0.5f, 1},  {0.49f, 0},  {254.6f, 255},
               {300.0f, 255}, {-1.0f, 255}, {-0.5f, 0}, {-0.25f, 0}, {600.0f, 255}};
  for (const auto& c : cases)
    EXPECT_EQ(TdxPDFFixedPointNumber::Create(c.value).RoundToByte(), c.byte) << c.value;
  // 1.0 is stored as 2^22, which leaves the 32-bit value a range from -512 to just below 512.
  EXPECT_EQ(TdxPDFFixedPointNumber::Create(1.0f).FValue, 4194304);
  EXPECT_EQ(TdxPDFFixedPointNumber::Create(0.5f / 4194304).FValue, 0);  // half to even
  EXPECT_EQ(TdxPDFFixedPointNumber::Create(1.5f / 4194304).FValue, 2);

  // Weighted sums as the resampler forms them.
  auto weight = TdxPDFFixedPointNumber::Create(0.25f);
  auto sum = weight * 200 + weight * 100 + TdxPDFFixedPointNumber::Create(0.5f) * 11;
  EXPECT_EQ(sum.RoundToByte(), 81);  // 50 + 25 + 5.5, rounded up
  // 512 and more wraps the 32 bits instead of overflowing.
  EXPECT_EQ((TdxPDFFixedPointNumber::Create(256.0f) * 2).FValue, INT32_MIN);
  EXPECT_EQ(TdxPDFFixedPointNumber::Create(512.0f).FValue, INT32_MIN);
  // Scaled by 2^22, this float is a multiple of 2^32, so its low 32 bits are zero. Casting a float
  // that doesn't fit is undefined in C++, so the wrap has to be worked out before the conversion.
  EXPECT_EQ(TdxPDFFixedPointNumber::Create(1e30f).FValue, 0);
}

TEST(PDFColor, TransferCurveComponentsAndSystemColours) {
  struct Case {
    double in, out;
  } curve[] = {{0.5, 0.7353569},        {0, 0},           {1, 1}, {-3, 0}, {2, 1}, {0.002, 0.02584},
               {0.0031308, 0.04044994}, {0.25, 0.5370987}};
  for (const auto& c : curve)
    EXPECT_NEAR(TdxPDFColor::ColorComponentTransferFunction(c.in), c.out, 1e-6) << c.in;

  // The overloads differ in more than form: plain numbers go through the transfer curve, while a
  // vector or an array is stored without it. The same 0.5 is held as 0.735 in one case and as 0.5
  // in the other.
  EXPECT_NEAR(TdxPDFColor::Create(0.5).FComponents.at(0), 0.7353569, 1e-6);
  EXPECT_DOUBLE_EQ(TdxPDFColor::Create(std::vector<double>{0.5}).FComponents.at(0), 0.5);
  EXPECT_NEAR(TdxPDFColor::Create(0.5, 0, 1).FComponents.at(0), 0.7353569, 1e-6);

  const double name = NAN;
  auto fromArray = TdxPDFColor::Create(Numbers({0.5, name, 2, -1}).get());
  EXPECT_EQ(fromArray.FComponents, (std::vector<double>{0.5, 0, 1, 0}));

  // The D65 white maps to white.
  for (double c : TdxPDFColor::GetComponents(0.9505, 1, 1.089, 1.089)) EXPECT_NEAR(c, 1, 2e-3);

  EXPECT_TRUE(TdxPDFColor::Create(clNone).IsNull());
  auto orange = TdxPDFColor::Create(dxRGB(255, 128, 0));
  EXPECT_NEAR(orange.FComponents.at(1), 128 / 255.0, 1e-12);
  EXPECT_EQ(orange.ToColor(), dxRGB(255, 128, 0));
  EXPECT_EQ(TdxPDFColor::Null().ToColor(), clNone);
  // As with the matrix, Create gives a value even from a null source. Assign copies the components
  // but leaves the target's null state alone, so assigned stays null with three components.
  EXPECT_FALSE(TdxPDFColor::Create(TdxPDFColor::Null()).IsNull());
  TdxPDFColor assigned = TdxPDFColor::Null();
  assigned.Assign(orange);
  EXPECT_TRUE(assigned.IsNull());
  EXPECT_EQ(assigned.FComponents.size(), 3u);

  // Unclamped operands of a colour operator saturate instead of wrapping around a byte.
  EXPECT_EQ(TdxPDFColor::Create(std::vector<double>{1.5, -0.5, 0.5}).ToColor(), dxRGB(255, 0, 128));
  // 2.0 saturates to 255 in all three channels, and 0.5 * 255 = 127.5 becomes alpha 128. A null
  // colour ignores the given alpha and comes out as opaque black.
  EXPECT_EQ(TdxPDFUtils::ConvertToAlphaColor(TdxPDFColor::Create(std::vector<double>{2.0}), 0.5),
            dxMakeAlphaColor(128, 255, 255, 255));
  EXPECT_EQ(TdxPDFUtils::ConvertToAlphaColor(TdxPDFColor::Null(), 0.2),
            dxMakeAlphaColor(255, 0, 0, 0));
  EXPECT_EQ(TdxPDFUtils::ConvertToColor(TdxPDFColor::Create(std::vector<double>{0.5})),
            dxRGB(128, 128, 128));
  EXPECT_TRUE(TdxPDFUtils::ConvertToColor(clNone).IsNull());
}

TEST(PDFColor, ARGBFromComponentCountsAndCMYKTable) {
  using A = TdxPDFARGBColor;
  // One component is grey, three are RGB and four are CMYK; two or none give black, not null. CMYK
  // is interpolated between 16 corners where each ink is 0 or 1. Cyan 0.5 lies halfway between
  // white and full cyan: red (1 + 0) / 2 = 0.5, green (1 + 0.6784) / 2 = 0.8392.
  struct Case {
    std::vector<double> components;
    double red, green, blue;
  } cases[] = {
      {{0.25}, 0.25, 0.25, 0.25},
      {{0.1, 0.2, 0.3}, 0.1, 0.2, 0.3},
      {{0, 0, 0, 0}, 1, 1, 1},
      {{0, 0, 0, 1}, 0.1373, 0.1216, 0.1255},
      {{1, 0, 0, 0}, 0, 0.6784, 0.9373},
      {{0, 1, 0, 0}, 0.9255, 0, 0.549},
      {{0, 0, 1, 0}, 1, 0.949, 0},
      {{1, 1, 0, 1}, 0, 0, 0.0078},
      {{1, 1, 1, 0}, 0.2118, 0.2119, 0.2235},
      {{1, 1, 1, 1}, 0, 0, 0},
      {{0.5, 0, 0, 0}, 0.5, 0.8392, 0.96865},
      {{0.5, 0.5, 0.5, 0.5}, 0.29804375, 0.259325, 0.25073125},  // all corners alike
      {{0.5, 0.5}, 0, 0, 0},
      {{}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.components));
    A argb = A::Create(TdxPDFColor::Create(c.components));
    EXPECT_FALSE(argb.IsNull());
    EXPECT_EQ(argb.FAlpha, 1);
    EXPECT_NEAR(argb.FRed, c.red, 1e-9);
    EXPECT_NEAR(argb.FGreen, c.green, 1e-9);
    EXPECT_NEAR(argb.FBlue, c.blue, 1e-9);
  }
  EXPECT_TRUE(A::Create(TdxPDFColor::Null()).IsNull());
  // Cyan at -1 weighs white by 2 and full cyan by -1, so red is 2 before the clamp.
  A beyond = A::CreateFromCMYK(-1, 0, 0, 0);  // extrapolates past white: clamped
  EXPECT_DOUBLE_EQ(beyond.FRed, 1);

  EXPECT_EQ(A::ConvertToBytes(0, 0, 0, 0), (std::array<uint8_t, 3>{255, 255, 255}));
  // Full K is a case of its own in bytes: it gives 0 0 0 here, while the table above has red
  // 0.1373 for K alone.
  EXPECT_EQ(A::ConvertToBytes(12, 200, 77, 255), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(A::ConvertToBytes(255, 0, 0, 0), (std::array<uint8_t, 3>{0, 173, 239}));

  EXPECT_EQ(A::ConvertToRGB({1, 2}, pfGray8bit), (TBytes{1, 1, 1, 2, 2, 2}));
  EXPECT_TRUE(A::ConvertToRGB({1, 2}, pfGray1bit).empty());
  EXPECT_EQ(A::ConvertToRGB({1, 2}, pfArgb32bpp), (TBytes{1, 2}));
  EXPECT_EQ(A::Create(0.1, 0.2, 0.3, 1).ToPDFColor().FComponents,
            (std::vector<double>{0.1, 0.2, 0.3}));
}

TEST(LineStyle, FromArrays) {
  const double name = NAN;
  // Builds the [pattern phase] form. A null phase is left out, and the array of one element that
  // remains is read as a solid line, its pattern dropped.
  auto nested = [](RefPtr<TdxPDFArray> pattern, RefPtr<TdxPDFBase> phase) {
    auto array = MakeRef<TdxPDFArray>();
    array->Add(pattern);
    if (phase) array->Add(phase);
    return array;
  };
  struct Case {
    RefPtr<TdxPDFArray> parameters;
    std::vector<double> pattern;
    double phase;
  } cases[] = {
      {nested(Numbers({3, 2}), MakeRef<TdxPDFInteger>(1)), {3, 2}, 1},
      {nested(Numbers({3, 2}), nullptr), {}, 0},  // one element: solid
      {nested(Numbers({}), MakeRef<TdxPDFDouble>(0.5)), {}, 0.5},
      {nested(Numbers({1.5}), MakeRef<TdxPDFName>("x")), {1.5}, 0},  // phase not a number
      {Numbers({4, 2}), {}, 2},                                      // pattern not an array
      {Numbers({}), {}, 0},
      {nullptr, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pattern));
    // Pattern and phase fall back separately: a bad phase becomes 0 beside a good pattern, and a
    // bad pattern becomes empty beside a good phase. IsDashed depends on the pattern alone. A
    // non-number inside the pattern isn't read as 0, as in a rectangle, but throws.
    auto style = TdxPDFLineStyle::Create(c.parameters.get());
    EXPECT_EQ(style->Pattern(), c.pattern);
    EXPECT_DOUBLE_EQ(style->Phase(), c.phase);
    EXPECT_EQ(style->IsDashed(), !c.pattern.empty());
  }
  EXPECT_THROW(TdxPDFLineStyle::Create(nested(Numbers({3, name}), MakeRef<TdxPDFInteger>(0)).get()),
               EInvalidCast);

  auto dashed = TdxPDFLineStyle::Create(Numbers({3, 2}).get(), nullptr);
  EXPECT_EQ(dashed->Pattern(), (std::vector<double>{3, 2}));
  EXPECT_EQ(dashed->Phase(), 0);
  auto* stream = new TdxPDFMemoryStream();
  TdxPDFWriter writer(stream, true);
  // The output has the same nested form that Create reads from an array. A solid style gives null
  // instead, so callers must check for it, and its phase of 4 is not carried over.
  dashed->CreateDashArray()->Write(writer);
  EXPECT_EQ(BytesToString(stream->Data()), "[[3 2] 0]");
  EXPECT_EQ(TdxPDFLineStyle::Create({}, 4)->CreateDashArray(), nullptr);
}

TEST(GeometryRecords, SmallRecordsAndNames) {
  // The spacings fit the largest of three values: the given spacing, the first argument minus the
  // second, and 1. So 800 - -200 = 1000 beats 0, 1 beats both 10 - 20 and 0.5, and 1150 beats
  // 1000.
  auto metrics = TdxPDFFontMetricsMetadata::Create(800, -200, 1000, 0);
  EXPECT_DOUBLE_EQ(metrics.FLineSpacing, 1000);
  EXPECT_DOUBLE_EQ(TdxPDFFontMetricsMetadata::Create(10, 20, 1000, 0.5).FLineSpacing, 1);
  EXPECT_DOUBLE_EQ(TdxPDFFontMetricsMetadata::Create(800, -200, 1000, 1150).FLineSpacing, 1150);
  EXPECT_TRUE(TdxPDFFontMetricsMetadata::Create().IsNull());

  EXPECT_FALSE(TdxPDFPagePoint::Create().IsValid());
  EXPECT_TRUE(TdxPDFPagePoint::Create(0, TdxPoint{3, 4}).IsValid());
  // The points may be any two opposite corners: x 10 and 4, y 1 and 7 are sorted into 4, 1, 10, 7.
  // Both must lie on the same page, or the result is invalid.
  auto spanned = TdxPDFPageRect::Create(TdxPDFPagePoint::Create(2, TdxPointF(10, 1)),
                                        TdxPDFPagePoint::Create(2, TdxPointF(4, 7)));
  EXPECT_EQ(spanned.FPageIndex, 2);
  EXPECT_EQ(spanned.FRect, TdxRectF(4, 1, 10, 7));
  EXPECT_FALSE(TdxPDFPageRect::Create(TdxPDFPagePoint::Create(1, TdxPointF()),
                                      TdxPDFPagePoint::Create(2, TdxPointF()))
                   .IsValid());

  // The loop relies on modes numbered without gaps, and one added after bmLuminosity would go
  // untested. A missing name shows up because unknown names read back as bmNormal.
  for (int i = bmNormal; i <= bmLuminosity; ++i) {
    auto mode = static_cast<TdxPDFBlendMode>(i);
    EXPECT_EQ(TdxPDFBlendModeDictionary::ToValue(TdxPDFBlendModeDictionary::ToString(mode)), mode);
  }
  EXPECT_EQ(TdxPDFBlendModeDictionary::ToString(bmColorDodge), "ColorDodge");
  TdxPDFBlendMode mode = bmScreen;
  // Lookup respects case, and TryGetValue reports the failure that ToValue turns into bmNormal.
  EXPECT_FALSE(TdxPDFBlendModeDictionary::TryGetValue("multiply", mode));
  EXPECT_EQ(TdxPDFBlendModeDictionary::ToValue("Unknown"), bmNormal);
}

}  // namespace
