#pragma once

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/content/graphics_path.h"

// The points of one clipped polygon; a point equal to the last one added is
// not added again.
class TdxPDFPolygon {
 public:
  void AddPoint(float x, float y);
  const std::vector<TdxPointF>& Points() const { return FPoints; }

 private:
  std::vector<TdxPointF> FPoints;
  TdxPointF FLastPoint{-INFINITY, -INFINITY};
};

// Cuts clip paths to the page before they become pixel regions
// (Sutherland-Hodgman): rectangles by intersection, polygons edge by edge;
// paths with curves stay as they are.
class TdxPDFPolygonClipper {
 public:
  explicit TdxPDFPolygonClipper(const TdxPDFRectangle& bounds) : FBounds(bounds) {}

  const TdxPDFRectangle& Bounds() const { return FBounds; }
  void SetBounds(const TdxPDFRectangle& bounds) {
    FBounds = bounds;
    FPointEdges.clear();
  }
  // A new path, or null when the path is kept as it is.
  std::unique_ptr<TdxPDFGraphicsPath> Clip(const TdxPDFGraphicsPath& path);
  static std::unique_ptr<TdxPDFGraphicsPath> Clip(const TdxPDFRectangle& bounds,
                                                  const TdxPDFGraphicsPath& path);
  // Edge codes: 1 left, 2 right, 4 bottom, 8 top.
  bool IsInside(TdxPointF point, int edge);

 private:
  int Outcode(TdxPointF point);
  TdxPointF Intersection(TdxPointF s, TdxPointF p, int edge) const;
  void ClipEdge(int edge, bool sInside, TdxPointF p, TdxPointF s);

  struct THash {
    size_t operator()(const TdxPointF& p) const {
      return std::hash<float>()(p.X) * 31 + std::hash<float>()(p.Y);
    }
  };
  TdxPDFRectangle FBounds;
  std::unordered_map<TdxPointF, int, THash> FPointEdges;
  TdxPDFPolygon FPolygon;
};
