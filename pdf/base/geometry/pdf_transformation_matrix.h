#pragma once

#include <vector>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "platform/geometry.h"

class TdxPDFWriter;

// A PDF transformation matrix a b c d e f, in single precision. It may have no
// value at all (the null matrix, which is what a default-constructed one is):
// its elements then read as 0, and it is not the identity. Create() gives the identity.
struct TdxPDFTransformationMatrix {
  struct TNullableMatrix {
    bool FHasValue = false;
    float FElements[6] = {0, 0, 0, 0, 0, 0};
  };
  TNullableMatrix FMatrix;

  static TdxPDFTransformationMatrix Create();
  // A copy of the elements with a value, even when m has none.
  static TdxPDFTransformationMatrix Create(const TdxPDFTransformationMatrix& m);
  static TdxPDFTransformationMatrix Create(double a, double b, double c, double d, double e,
                                           double f);
  static TdxPDFTransformationMatrix CreateRotate(double degrees);
  static TdxPDFTransformationMatrix CreateScale(double sx, double sy);
  static TdxPDFTransformationMatrix Null() { return {}; }

  void Assign(double a, double b, double c, double d, double e, double f);
  void Assign(const TdxPDFTransformationMatrix& m) { FMatrix = m.FMatrix; }
  void Reset() { Assign(1, 0, 0, 1, 0, 0); }

  bool IsNull() const { return !FMatrix.FHasValue; }
  bool IsIdentity() const;
  // Element-wise; a null matrix counts as six zeros.
  bool Equals(const TdxPDFTransformationMatrix& m) const;

  float A() const { return Element(0); }
  float B() const { return Element(1); }
  float C() const { return Element(2); }
  float D() const { return Element(3); }
  float E() const { return Element(4); }
  float F() const { return Element(5); }
  double ScaleX() const;
  double ScaleY() const;

  // m1 followed by m2: a point goes through m1 first.
  static TdxPDFTransformationMatrix Multiply(const TdxPDFTransformationMatrix& m1,
                                             const TdxPDFTransformationMatrix& m2);
  // moPrepend: m followed by this; moAppend: this followed by m.
  void Multiply(const TdxPDFTransformationMatrix& m, TdxTransformationOrder order);
  void Translate(double dx, double dy, TdxTransformationOrder order);
  void CombineWithXForm(const TdxXForm& xform, TdxTransformationOrder order);
  // The rotation applied first, then m.
  static TdxPDFTransformationMatrix Rotate(const TdxPDFTransformationMatrix& m, double degrees);
  // A copy of m moved by the offset; always with a value.
  static TdxPDFTransformationMatrix Translate(const TdxPDFTransformationMatrix& m,
                                              TdxPointF offset);

  // The inverse; the identity for a matrix whose determinant is 0 (test IsInvertible first).
  static TdxPDFTransformationMatrix Invert(const TdxPDFTransformationMatrix& m);
  // The determinant is not negligible beside the matrix's magnitudes.
  bool IsInvertible() const;
  // Rotates or skews by other than a multiple of 90 degrees.
  bool IsOblique() const;

  TdxPointF Transform(TdxPointF p) const;
  TdxPDFRectangle Transform(const TdxPDFRectangle& rect) const {
    return TransformBoundingBox(rect);
  }
  TdxPDFRectangle TransformBoundingBox(const TdxPDFRectangle& rect) const;
  std::vector<TdxPointF> TransformPoints(const std::vector<TdxPointF>& points) const;

  TdxXForm GetXForm() const;
  // " a b c d e f", without brackets.
  void Write(TdxPDFWriter& writer) const;

 private:
  float Element(int index) const { return FMatrix.FHasValue ? FMatrix.FElements[index] : 0; }
};
