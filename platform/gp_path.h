#pragma once

#include <optional>
#include <vector>

#include "platform/geometry.h"

typedef struct _cairo cairo_t;

// How overlapping figures of a path fill: winding is the nonzero rule,
// alternate the even-odd rule.
enum TdxGPFillMode { gfmAlternate, gfmWinding };

// An affine transform of canvas space: x' = M11 x + M21 y + Dx,
// y' = M12 x + M22 y + Dy.
struct TdxGPMatrix {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  TdxPointF Transform(TdxPointF p) const {
    return TdxPointF(static_cast<float>(M11 * p.X + M21 * p.Y + Dx),
                     static_cast<float>(M12 * p.X + M22 * p.Y + Dy));
  }
  bool IsIdentity() const {
    return M11 == 1 && M12 == 0 && M21 == 0 && M22 == 1 && Dx == 0 && Dy == 0;
  }
  // This transform applied after the other.
  TdxGPMatrix Multiply(const TdxGPMatrix& first) const;
  double Determinant() const { return M11 * M22 - M12 * M21; }
};

class TdxGPPen;

// A path of figures made of lines and cubic Beziers, in the coordinates of
// the canvas it is drawn on (before the canvas's world transform).
class TdxGPPath {
 public:
  // Device coordinates beyond this are cut before they reach the graphics
  // library, whose fixed-point numbers hold less (24.8 bits).
  static constexpr float MaxDeviceCoordinate = 4194304;

  TdxGPPath() = default;
  explicit TdxGPPath(TdxGPFillMode mode) : FFillMode(mode) {}

  TdxGPFillMode FillMode() const { return FFillMode; }
  void SetFillMode(TdxGPFillMode mode) { FFillMode = mode; }

  // A line joins the figure's last point; a figure's first line starts it.
  void AddLine(TdxPointF p1, TdxPointF p2);
  void AddBezier(TdxPointF p1, TdxPointF c1, TdxPointF c2, TdxPointF p2);
  // A closed figure of its own.
  void AddRectangle(const TdxRectF& rect);
  // An elliptic arc of the ellipse inscribed in the rectangle, angles in
  // degrees clockwise from the x axis (y down), as Beziers.
  void AddArc(const TdxRectF& rect, float startAngle, float sweepAngle);
  void AddPath(const TdxGPPath& other);
  void StartFigure();
  void CloseFigure();

  bool IsEmpty() const { return FPoints.empty(); }
  int PointCount() const { return static_cast<int>(FPoints.size()); }
  // True, with its ends, when the path is one open straight segment.
  bool IsSingleLine(TdxPointF& p1, TdxPointF& p2) const;
  // The bounds of the points after the transform; with a pen, grown by its
  // half-width (miters counted). Empty optional for an empty path.
  std::optional<TdxRectF> GetBounds(const TdxGPMatrix& matrix, const TdxGPPen* pen = nullptr) const;

  // Puts the path into Cairo (whose matrix is the identity) through the
  // transform; device points beyond MaxDeviceCoordinate are cut first:
  // figures as polygons when filling, open figures as polylines when stroking.
  void Replay(cairo_t* cairo, const TdxGPMatrix& matrix, bool filling) const;

 private:
  enum TKind : unsigned char { pkStart, pkLine, pkBezier };
  struct TFigure {
    size_t First = 0;
    bool Closed = false;
  };
  void LineTo(TdxPointF p);
  void EnsureFigure(TdxPointF p);

  TdxGPFillMode FFillMode = gfmAlternate;
  std::vector<TdxPointF> FPoints;
  std::vector<TKind> FKinds;
  std::vector<TFigure> FFigures;
  bool FFigureOpen = false;
};
