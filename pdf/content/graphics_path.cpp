#include "pdf/content/graphics_path.h"

TdxPointF TdxPDFGraphicsPath::EndPoint() const {
  return FSegments.empty() ? FStartPoint : FSegments.back()->EndPoint();
}

void TdxPDFGraphicsPath::AppendLineSegment(TdxPointF endPoint) {
  FSegments.push_back(std::make_unique<TdxPDFLineGraphicsPathSegment>(endPoint));
}

void TdxPDFGraphicsPath::AppendBezierSegment(TdxPointF controlPoint1, TdxPointF controlPoint2,
                                             TdxPointF endPoint) {
  FSegments.push_back(
      std::make_unique<TdxPDFBezierGraphicsPathSegment>(controlPoint1, endPoint, controlPoint2));
}

TdxPDFRectangularGraphicsPath::TdxPDFRectangularGraphicsPath(double left, double bottom,
                                                             double width, double height)
    : TdxPDFGraphicsPath(TdxPointF(static_cast<float>(left), static_cast<float>(bottom))) {
  float x = static_cast<float>(left), y = static_cast<float>(bottom);
  float right = static_cast<float>(left + width), top = static_cast<float>(bottom + height);
  AppendLineSegment({right, y});
  AppendLineSegment({right, top});
  AppendLineSegment({x, top});
  AppendLineSegment({x, y});
  FRectangle = TdxPDFRectangle::Create(TdxPointF(x, y), TdxPointF(right, top));
  SetClosed(true);
}
