/*
 * Does the affine arithmetic on PDF matrices, treating points as row vectors: x' = a x + c y + e
 * and y' = b x + d y + f. Products and inverses are computed in double and rounded to float when
 * Assign stores them. Assign also marks the value as present, so a matrix computed here has a
 * value even when an operand was null and read as zeros. Rotations, translations and XFORMs are
 * combined through Multiply, where the operand order decides what a point meets first.
 */
#include "pdf/base/geometry/pdf_transformation_matrix.h"

#include <cmath>

#include "pdf/base/writer/pdf_writer.h"

namespace {

// 180 divided by pi, so 90 degrees becomes about 1.5708 radians.
constexpr double DegreesPerRadian = 57.295779513082320877;

}  // namespace

TdxPDFTransformationMatrix TdxPDFTransformationMatrix::Create() {
  return Create(1, 0, 0, 1, 0, 0);
}

TdxPDFTransformationMatrix TdxPDFTransformationMatrix::Create(const TdxPDFTransformationMatrix& m) {
  return Create(m.A(), m.B(), m.C(), m.D(), m.E(), m.F());
}

TdxPDFTransformationMatrix TdxPDFTransformationMatrix::Create(double a, double b, double c,
                                                              double d, double e, double f) {
  TdxPDFTransformationMatrix result;
  result.Assign(a, b, c, d, e, f);
  return result;
}

// Positive angles turn counterclockwise with y pointing up: 90 degrees gives about 0 1 -1 0 0 0,
// which takes (1, 0) to (0, 1).
TdxPDFTransformationMatrix TdxPDFTransformationMatrix::CreateRotate(double degrees) {
  double r = degrees / DegreesPerRadian;
  double cosine = std::cos(r), sine = std::sin(r);
  return Create(cosine, sine, -sine, cosine, 0, 0);
}

TdxPDFTransformationMatrix TdxPDFTransformationMatrix::CreateScale(double sx, double sy) {
  return Create(sx, 0, 0, sy, 0, 0);
}

void TdxPDFTransformationMatrix::Assign(double a, double b, double c, double d, double e,
                                        double f) {
  // IsNull looks at this flag alone, so six zeros assigned here are a value, unlike the null
  // matrix.
  FMatrix.FHasValue = true;
  float* m = FMatrix.FElements;
  m[0] = static_cast<float>(a);
  m[1] = static_cast<float>(b);
  m[2] = static_cast<float>(c);
  m[3] = static_cast<float>(d);
  m[4] = static_cast<float>(e);
  m[5] = static_cast<float>(f);
}

bool TdxPDFTransformationMatrix::IsIdentity() const {
  // The comparison is exact, so rounding residue, such as the sine left by a 360 degree rotation,
  // is enough to make this false.
  return FMatrix.FHasValue && A() == 1 && B() == 0 && C() == 0 && D() == 1 && E() == 0 && F() == 0;
}

bool TdxPDFTransformationMatrix::Equals(const TdxPDFTransformationMatrix& m) const {
  return A() == m.A() && B() == m.B() && C() == m.C() && D() == m.D() && E() == m.E() &&
         F() == m.F();
}

double TdxPDFTransformationMatrix::ScaleX() const {
  // The length of the transformed unit x vector, so rotation does not change it and a mirroring
  // sign is lost: a = 3, b = 4 gives 5. Squaring in double keeps large floats from overflowing.
  return std::sqrt(static_cast<double>(A()) * A() + static_cast<double>(B()) * B());
}

double TdxPDFTransformationMatrix::ScaleY() const {
  return std::sqrt(static_cast<double>(C()) * C() + static_cast<double>(D()) * D());
}

TdxPDFTransformationMatrix TdxPDFTransformationMatrix::Multiply(
    const TdxPDFTransformationMatrix& m1, const TdxPDFTransformationMatrix& m2) {
  double a1 = m1.A(), b1 = m1.B(), c1 = m1.C(), d1 = m1.D(), e1 = m1.E(), f1 = m1.F();
  double a2 = m2.A(), b2 = m2.B(), c2 = m2.C(), d2 = m2.D(), e2 = m2.E(), f2 = m2.F();
  // Order matters: scaling by 2 followed by a move of 10 leaves e = 10, while the move followed by
  // the scaling gives e = 10 * 2 = 20.
  return Create(a1 * a2 + b1 * c2, a1 * b2 + b1 * d2, c1 * a2 + d1 * c2, c1 * b2 + d1 * d2,
                e1 * a2 + f1 * c2 + e2, e1 * b2 + f1 * d2 + f2);
}

// The product is a finished new matrix before it is assigned, so m may be this very matrix.
void TdxPDFTransformationMatrix::Multiply(const TdxPDFTransformationMatrix& m,
                                          TdxTransformationOrder order) {
  *this = order == moPrepend ? Multiply(m, *this) : Multiply(*this, m);
}

void TdxPDFTransformationMatrix::Translate(double dx, double dy, TdxTransformationOrder order) {
  // With moPrepend the offset passes through the existing matrix: under a scale of 2, dx = 10
  // shifts the result by 20. With moAppend it shifts by 10.
  Multiply(Create(1, 0, 0, 1, dx, dy), order);
}

void TdxPDFTransformationMatrix::CombineWithXForm(const TdxXForm& xform,
                                                  TdxTransformationOrder order) {
  Multiply(Create(xform.eM11, xform.eM12, xform.eM21, xform.eM22, xform.eDx, xform.eDy), order);
}

TdxPDFTransformationMatrix TdxPDFTransformationMatrix::Rotate(const TdxPDFTransformationMatrix& m,
                                                              double degrees) {
  return Multiply(CreateRotate(degrees), m);
}

TdxPDFTransformationMatrix TdxPDFTransformationMatrix::Translate(
    const TdxPDFTransformationMatrix& m, TdxPointF offset) {
  // Same effect as moAppend: the offset is added after m, so the scale and rotation of m do not
  // touch it.
  return Create(m.A(), m.B(), m.C(), m.D(), static_cast<double>(m.E()) + offset.X,
                static_cast<double>(m.F()) + offset.Y);
}

TdxPDFTransformationMatrix TdxPDFTransformationMatrix::Invert(const TdxPDFTransformationMatrix& m) {
  double a = m.A(), b = m.B(), c = m.C(), d = m.D(), e = m.E(), f = m.F();
  double det = a * d - b * c;
  // Not invertible: the identity keeps callers away from infinities.
  if (det == 0) return Create();
  // For 2 0 0 4 10 20 the determinant is 8 and the inverse is 0.5 0 0 0.25 -5 -5, which takes (10,
  // 20) back to (0, 0).
  return Create(d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det);
}

bool TdxPDFTransformationMatrix::IsInvertible() const {
  // Extended precision (a 64-bit mantissa on x86-64) decides what counts as negligible.
  long double a = A(), b = B(), c = C(), d = D(), e = E(), f = F();
  long double det = a * d - b * c;
  // The largest numerator that Invert would divide by the determinant is the yardstick.
  long double largest = std::fabs(c * f - d * e);
  for (long double v :
       {std::fabs(b * e - a * f), std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)})
    if (v > largest) largest = v;
  // The determinant is negligible when adding it changes nothing: for 1 0 0 1e-25 0 0 a 64-bit
  // mantissa rounds 1 + 1e-25 back to 1, so the result is false. A null matrix compares 0 with 0
  // and is false as well.
  return largest + det != largest;
}

bool TdxPDFTransformationMatrix::IsOblique() const {
  // The tolerance absorbs the tiny cosine left by a 90 degree rotation. Near-zero a and d mean a
  // quarter turn, near-zero b and c an upright or half-turned matrix.
  auto nearZero = [](float v) { return std::fabs(v) <= 1e-6f; };
  if (nearZero(A()) && nearZero(D())) return false;
  if (nearZero(B()) && nearZero(C())) return false;
  return true;
}

TdxPointF TdxPDFTransformationMatrix::Transform(TdxPointF p) const {
  // A null matrix sends every point to (0, 0), since its elements read as 0.
  double x = p.X, y = p.Y;
  return TdxPointF(static_cast<float>(x * A() + y * C() + E()),
                   static_cast<float>(x * B() + y * D() + F()));
}

TdxPDFRectangle TdxPDFTransformationMatrix::TransformBoundingBox(
    const TdxPDFRectangle& rect) const {
  // After a rotation any corner can be the outermost, so all four are needed. The result encloses
  // the turned shape: a unit square turned by 45 degrees gives a box about 1.41 wide.
  return TdxPDFRectangle::Create(
      std::vector<TdxPointF>{Transform(rect.BottomLeft()), Transform(rect.BottomRight()),
                             Transform(rect.TopLeft()), Transform(rect.TopRight())});
}

std::vector<TdxPointF> TdxPDFTransformationMatrix::TransformPoints(
    const std::vector<TdxPointF>& points) const {
  std::vector<TdxPointF> result;
  result.reserve(points.size());
  for (const TdxPointF& p : points) result.push_back(Transform(p));
  return result;
}

TdxXForm TdxPDFTransformationMatrix::GetXForm() const {
  TdxXForm x;
  // A null matrix yields an all-zero XFORM here, not the identity.
  x.eM11 = A();
  x.eM12 = B();
  x.eM21 = C();
  x.eM22 = D();
  x.eDx = E();
  x.eDy = F();
  return x;
}

void TdxPDFTransformationMatrix::Write(TdxPDFWriter& writer) const {
  // The space comes before each number, which also separates the first one from whatever was
  // written earlier. A null matrix is written as six zeros.
  for (float element : {A(), B(), C(), D(), E(), F()}) {
    writer.WriteSpace();
    writer.WriteDouble(element);
  }
}
