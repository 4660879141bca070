#pragma once

#include <memory>
#include <vector>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "platform/geometry.h"

// One piece of a subpath: a straight line or a cubic Bezier curve to its end point.
class TdxPDFGraphicsPathSegment {
 public:
  explicit TdxPDFGraphicsPathSegment(TdxPointF endPoint) : FEndPoint(endPoint) {}
  virtual ~TdxPDFGraphicsPathSegment() = default;
  virtual bool IsFlat() const = 0;
  TdxPointF EndPoint() const { return FEndPoint; }
  // A new segment of the same kind with every point through the matrix.
  virtual std::unique_ptr<TdxPDFGraphicsPathSegment> Transform(
      const TdxPDFTransformationMatrix& matrix) const = 0;
  // Same kind and the same points within single-precision tolerance.
  virtual bool Equal(const TdxPDFGraphicsPathSegment& other) const;

 protected:
  TdxPointF FEndPoint;
};

class TdxPDFLineGraphicsPathSegment : public TdxPDFGraphicsPathSegment {
 public:
  using TdxPDFGraphicsPathSegment::TdxPDFGraphicsPathSegment;
  bool IsFlat() const override { return true; }
  std::unique_ptr<TdxPDFGraphicsPathSegment> Transform(
      const TdxPDFTransformationMatrix& matrix) const override;
};

class TdxPDFBezierGraphicsPathSegment : public TdxPDFGraphicsPathSegment {
 public:
  TdxPDFBezierGraphicsPathSegment(TdxPointF controlPoint1, TdxPointF endPoint,
                                  TdxPointF controlPoint2)
      : TdxPDFGraphicsPathSegment(endPoint),
        FControlPoint1(controlPoint1),
        FControlPoint2(controlPoint2) {}
  bool IsFlat() const override { return false; }
  std::unique_ptr<TdxPDFGraphicsPathSegment> Transform(
      const TdxPDFTransformationMatrix& matrix) const override;
  bool Equal(const TdxPDFGraphicsPathSegment& other) const override;
  TdxPointF ControlPoint1() const { return FControlPoint1; }
  TdxPointF ControlPoint2() const { return FControlPoint2; }

 private:
  TdxPointF FControlPoint1;
  TdxPointF FControlPoint2;
};

// A subpath: a start point and its segments. One PDF path is a list of these.
class TdxPDFGraphicsPath {
 public:
  explicit TdxPDFGraphicsPath(TdxPointF startPoint) : FStartPoint(startPoint) {}
  virtual ~TdxPDFGraphicsPath() = default;

  TdxPointF StartPoint() const { return FStartPoint; }
  // The last segment's end point; the start point without segments.
  TdxPointF EndPoint() const;
  bool IsClosed() const { return FIsClosed; }
  void SetClosed(bool value) { FIsClosed = value; }
  int SegmentCount() const { return static_cast<int>(FSegments.size()); }
  const TdxPDFGraphicsPathSegment* GetSegment(int index) const {
    return FSegments.at(static_cast<size_t>(index)).get();
  }
  virtual bool IsRectangular() const { return false; }
  // Only horizontal and vertical lines (and, for filling, closed).
  virtual bool IsFlat(bool filling) const;
  virtual bool Equal(const TdxPDFGraphicsPath& other) const;
  void AddSegment(std::unique_ptr<TdxPDFGraphicsPathSegment> segment) {
    FSegments.push_back(std::move(segment));
  }

  // The paths through the matrix: one rectangular path stays rectangular
  // under a matrix that is not oblique; everything else becomes plain paths.
  static std::vector<std::unique_ptr<TdxPDFGraphicsPath>> Transform(
      const std::vector<std::unique_ptr<TdxPDFGraphicsPath>>& paths,
      const TdxPDFTransformationMatrix& matrix);

  void AppendLineSegment(TdxPointF endPoint);
  void AppendBezierSegment(TdxPointF controlPoint1, TdxPointF controlPoint2, TdxPointF endPoint);

 private:
  TdxPointF FStartPoint;
  std::vector<std::unique_ptr<TdxPDFGraphicsPathSegment>> FSegments;
  bool FIsClosed = false;
};

// "re": a closed subpath around the rectangle.
class TdxPDFRectangularGraphicsPath : public TdxPDFGraphicsPath {
 public:
  TdxPDFRectangularGraphicsPath(double left, double bottom, double width, double height);
  bool IsRectangular() const override { return true; }
  bool IsFlat(bool) const override { return true; }
  bool Equal(const TdxPDFGraphicsPath& other) const override;
  const TdxPDFRectangle& Rectangle() const { return FRectangle; }

 private:
  TdxPDFRectangle FRectangle;
};

using TdxPDFGraphicsPaths = std::vector<std::unique_ptr<TdxPDFGraphicsPath>>;
