#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "platform/color.h"
#include "platform/geometry.h"

class TdxPDFArray;
struct TdxPDFColor;
struct TdxPDFRectangle;
struct TdxPDFTransformationMatrix;

// Stateless helpers of the engine: conversions, texts, geometry and failing.
class TdxPDFUtils {
 public:
  // Failing.
  [[noreturn]] static void Abort();
  // Raises T (EdxPDFException by default); an empty message gives the invalid-format text.
  template <class T = EdxPDFException>
  [[noreturn]] static void RaiseException(const std::string& message = {}) {
    throw T(message.empty() ? InvalidFormatMessage() : message);
  }
  [[noreturn]] static void RaiseNotImplementedException();
  // Diagnostic hook for tolerated conditions: does nothing.
  static void RaiseTestException(const std::string&) {}

  // Numbers.
  static bool IsDoubleValid(double value) { return std::fabs(value - dxPDFUndefinedNumber) >= 1.0; }
  static bool IsIntegerValid(int64_t value) { return value < dxPDFUndefinedNumber - 1 || value > dxPDFUndefinedNumber + 1; }
  // "0.######" with "." and never an exponent.
  static std::string FormatPDFNumber(double value);
  static double RoundToSixDecimals(double value);

  // Geometry and colour conversions.
  // Arrays and records: a non-number reads as the undefined value, in rectangles as 0.
  static TdxPDFRectangle ArrayToRectangle(const TdxPDFArray* array);
  // [Left Bottom Right Top]; the null rectangle for fewer than four elements.
  static TdxRectF ArrayToRectF(const TdxPDFArray* array);
  // Elements index and index + 1; an element past the end counts as missing.
  static TdxPointF ArrayToPointF(const TdxPDFArray* array, int index);
  // x, y pairs; none for an odd element count.
  static std::vector<TdxPointF> ArrayToPoints(const TdxPDFArray* array);
  // The first six elements; the identity for fewer.
  static TdxPDFTransformationMatrix ArrayToMatrix(const TdxPDFArray* array);
  static RefPtr<TdxPDFArray> MatrixToArray(const TdxPDFTransformationMatrix& matrix);
  static RefPtr<TdxPDFArray> PointToArray(TdxPointF point);
  // Null for no points.
  static RefPtr<TdxPDFArray> PointsToArray(const std::vector<TdxPointF>& points);
  // [Left Bottom Right Top]; with check, Bottom and Top in ascending order.
  static RefPtr<TdxPDFArray> RectToArray(const TdxRectF& rect, bool check);

  // Colours: channels are clamped to 0..255 when packed.
  static TColor ConvertToColor(const TdxPDFColor& color);
  static TdxPDFColor ConvertToColor(TColor color);
  // Opaque black for the null colour.
  static TdxAlphaColor ConvertToAlphaColor(const TdxPDFColor& color, double alpha);

  // Points and rectangles. Screen orientation: Top < Bottom; PDF orientation: Bottom < Top.
  static double Distance(TdxPointF p1, TdxPointF p2);
  static double DistanceToSegment(TdxPointF point, TdxPointF start, TdxPointF end);
  // The nearest of the four edges, also from inside.
  static double DistanceToRect(TdxPointF point, const TdxRectF& rect);
  static double DistanceToRect(TdxPoint point, const TdxRectF& rect);
  static double Dot(TdxPointF p1, TdxPointF p2);
  static TdxPointF Lerp(TdxPointF p1, TdxPointF p2, double t);
  static TdxPointF Subtract(TdxPointF p1, TdxPointF p2);
  static TdxPointF RotatePoint(TdxPointF point, double angle);
  static double OrientedDistance(TdxPointF start, TdxPointF finish, double angle);
  // Into [0, 2pi).
  static double NormalizeAngle(double radians);
  // Into [0, 360) when negative, else into (-90, 270].
  static int32_t NormalizeRotate(int32_t degrees);
  static TdxRectF NormalizeRectF(const TdxRectF& rect);
  // x and y exchanged.
  static TdxRectF RectRotate(const TdxRectF& rect);
  // Screen orientation; touching edges do not intersect.
  static bool Intersects(const TdxRectF& r1, const TdxRectF& r2);
  static bool Intersects(const TdxRectF& r1, const TdxRectF& r2, TdxRectF& intersection);
  // PDF orientation; the result may be empty.
  static TdxRectF TrimRect(const TdxRectF& r1, const TdxRectF& r2);
  // PDF orientation: r2 inside r1, edges included.
  static bool Contains(const TdxRectF& r1, const TdxRectF& r2);
  // Screen orientation: inner inside bounds, edges included.
  static bool RectContain(const TdxRectF& bounds, const TdxRectF& inner);
  // Left and Top included, Right and Bottom excluded.
  static bool PtInRect(const TdxRectF& rect, TdxPointF point);
  static bool RectIsEqual(const TdxRectF& r1, const TdxRectF& r2, float delta);
  static bool IsRectEmpty(const TdxRectF& rect) { return rect == TdxRectF(); }
  static double Max(double a, double b) { return a > b ? a : b; }
  static double Min(double a, double b) { return a < b ? a : b; }
  // The maximum when it is below the minimum, else the value clamped.
  static double MinMax(double value, double minimum, double maximum);

  static bool IsOpaqueValue(double alpha) { return alpha > 0.99808; }
  static bool IsTransparentValue(double alpha) { return alpha < 0.002; }
  static bool IsSemiTransparentValue(double alpha) {
    return !IsOpaqueValue(alpha) && !IsTransparentValue(alpha);
  }

  static TcxRotationAngle ConvertToRotationAngle(int32_t degrees);
  static int32_t ConvertToIntEx(TcxRotationAngle angle);
  // The canvas pixel-format codes.
  static int32_t ConvertToGpPixelFormat(TdxPDFPixelFormat format);

 private:
  static std::string InvalidFormatMessage();
};

inline bool IsPDFNumberValid(double value) {
  return TdxPDFUtils::IsDoubleValid(value);
}
