#pragma once

#include <array>
#include <memory>

#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "platform/geometry.h"

class TdxGPBitmap;
class TdxPDFCustomShading;

// An affine map in double precision: x' = a x + c y + e, y' = b x + d y + f.
struct TdxPDFShadingMatrix {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
  static TdxPDFShadingMatrix Create(const TdxPDFTransformationMatrix& m);
  // This map, then the other.
  TdxPDFShadingMatrix Then(const TdxPDFShadingMatrix& next) const;
  double Determinant() const { return A * D - B * C; }
  // The identity for a singular map (test Determinant first).
  TdxPDFShadingMatrix Inverse() const;
  TdxPointF Transform(double x, double y) const;
};

// What a shading is painted for: the device pixels of an area and how the
// shading's space maps onto them.
struct TdxPDFShadingInfo {
  TdxPDFCustomShading* Shading = nullptr;
  // Shading space to device pixels.
  TdxPDFShadingMatrix Matrix;
  // Device pixels painted; what lies outside is not computed.
  TdxRect Area;
  // Pattern fills only: the shading's Background where the gradient does
  // not reach (inside its bounding box). "sh" leaves that transparent.
  bool NeedDrawBackground = false;
};

// Paints axial and radial shadings pixel by pixel: each pixel's centre is
// taken back to shading space, its parameter found along the axis or on the
// family of circles (the largest one that passes through it, as the format
// defines), and its colour looked up in a table sampled from the functions.
// Pixels outside the bounding box, and where the gradient does not reach, are
// transparent. Function-based and other kinds paint nothing.
class TdxPDFShadingPainter {
 public:
  // The area's pixels, or null when the shading paints nothing there. An
  // area of more than TdxPDFContentLimits::MaxShadingPixels is painted smaller:
  // scale is the bitmap's pixels per device pixel (1 normally).
  static std::unique_ptr<TdxGPBitmap> CreateBitmap(const TdxPDFShadingInfo& info, double& scale);
  // Whether the kind is painted at all.
  static bool CanPaint(const TdxPDFCustomShading* shading);
};
