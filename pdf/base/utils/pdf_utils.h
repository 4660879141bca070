#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "platform/bytes.h"
#include "platform/color.h"
#include "platform/geometry.h"

class TdxPDFArray;
class TStream;
struct TdxPDFColor;
struct TdxPDFRectangle;
struct TdxPDFTransformationMatrix;

// Stateless helpers of the engine: conversions, texts, geometry and failing.
class TdxPDFUtils {
 public:
  // Failing.
  [[noreturn]] static void Abort();
  // The one guard of optional work (a command, an object, a member the model
  // can do without): runs the step and returns true, or false when it failed
  // with an error of the engine or the platform, and the caller takes its
  // fallback. Out of memory and cancellation pass on: no skip may swallow them.
  template <class F>
  static bool RunOptional(F&& step) {
    try {
      std::forward<F>(step)();
      return true;
    } catch (...) {
      if (IsFatal(std::current_exception())) throw;
      return false;
    }
  }
  // True for the errors that RunOptional lets pass.
  static bool IsFatal(const std::exception_ptr& error);
  // Raises T (EdxPDFException by default); an empty message gives the invalid-format text.
  template <class T = EdxPDFException>
  [[noreturn]] static void RaiseException(const std::string& message = {}) {
    throw T(message.empty() ? InvalidFormatMessage() : message);
  }
  [[noreturn]] static void RaiseNotImplementedException();
  // Diagnostic hook for tolerated conditions: does nothing.
  static void RaiseTestException(const std::string&) {}

  // Conversions from PDF objects. Numbers of the wrong kind give the undefined
  // value; results that do not fit 32 bits are clamped.
  static double ConvertToDouble(const TdxPDFBase* object);
  // The default when the object is not a PDF object (null included).
  static double ConvertToDouble(const TdxPDFReferencedObject* object, double defaultValue);
  // -2147483648 for null and for a null object.
  static float ConvertToSingle(const TdxPDFBase* object);
  // A real rounded half to even, or an integer's value.
  static int32_t ConvertToInt(const TdxPDFBase* object);
  // An integer object's value, else the default.
  static int32_t ConvertToInt(const TdxPDFBase* object, int32_t defaultValue);
  // The value plus 0.5, truncated toward zero.
  static int32_t ConvertToInt(double value);
  static bool ConvertToBoolean(const TdxPDFBase* object, bool defaultValue);
  // A string's or name's value (its bytes); empty for anything else.
  static std::string ConvertToStr(const TdxPDFBase* object);
  static std::string ConvertToStr(const TdxPDFReferencedObject* object);
  static std::string ConvertToStr(std::nullptr_t) { return {}; }
  // The low byte of the value rounded half to even (wraps, not clamped).
  static uint8_t ConvertToByte(double value);
  static int ConvertToDigit(uint8_t value) { return IsDigit(value) ? value - '0' : 0; }
  static bool IsReference(const TdxPDFBase* object);
  static std::vector<double> ArrayToDoubleArray(const TdxPDFArray* array);
  // A copy of the texts; empty for null.
  static std::vector<std::string> ToArray(const std::vector<std::string>* list);

  // Texts and bytes. Decoded texts are UTF-8; "string" values are raw bytes.
  // UTF-16BE after FE FF, else Windows-1252.
  static std::string ConvertToStr(const TBytes& bytes);
  // UTF-16BE after FE FF, else PDFDocEncoding: a PDF text string.
  static std::string ConvertToText(const TBytes& bytes);
  static std::string ConvertToUnicode(const TBytes& bytes);
  // The first length bytes as UTF-16BE without their first character (the
  // byte-order mark, whatever it is); empty when they are not UTF-16BE.
  static std::string ConvertToStr(const TBytes& bytes, int length);
  // Empty for no bytes, a range outside the bytes, or invalid data.
  static std::string ConvertToBigEndianUnicode(const TBytes& bytes);
  static std::string ConvertToBigEndianUnicode(const TBytes& bytes, int index, int count);
  static std::string ConvertToASCIIString(const TBytes& bytes);
  static std::string ConvertToUTF8String(const TBytes& bytes);
  // UTF-8 when valid and not plain ASCII, else Windows-1252.
  static std::string ConvertToString(const TBytes& bytes);
  static std::string BytesToStr(const TBytes& bytes) { return BytesToString(bytes); }
  static TBytes StrToByteArray(std::string_view text) { return ToBytes(text); }
  static bool IsUnicode(const TBytes& bytes) {
    return bytes.size() > 1 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  }
  // Some character above 126.
  static bool IsUnicodeString(std::string_view text);
  // Case-sensitive; false for an empty prefix or suffix.
  static bool StartsWith(std::string_view text, std::string_view prefix);
  static bool EndsWith(std::string_view text, std::string_view suffix);
  // One delimiter character: all parts. Several: split at any of them and keep
  // the first count parts (all for a negative count). Empty parts are kept.
  static std::vector<std::string> Split(std::string_view text, std::string_view delimiters,
                                        int count = -1);
  static std::vector<std::string> SplitFieldName(std::string_view fullName);
  // At most count parts; the last one keeps its delimiters.
  static std::vector<std::string> CustomSplitFieldName(std::string_view text,
                                                       std::string_view delimiter, int count);
  // 31 upper-case hexadecimal digits of a new random GUID.
  static std::string GenerateGUID();
  // The bytes up to CR or LF, which is consumed (the LF after a CR is left);
  // empty when the stream ends first.
  static std::string ReadLine(TStream& stream);
  // Sizes with their unit; "." and "," are the invariant separators.
  static std::string FormatFileSize(int64_t size, bool automatic);

  // Character classes of bytes.
  static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
  static bool IsHexDigit(uint8_t c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  }
  static bool IsPeriod(uint8_t c) { return c == '.' || c == ','; }
  static bool IsSpace(uint8_t c) { return c == ' '; }
  static bool IsWhiteSpace(uint8_t c) {
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
  }
  // 0..15; Abort for a byte that is no hexadecimal digit.
  static int ByteToHexDigit(uint8_t c);

  // Names of enumerations.
  static std::string ConvertToStr(TdxPDFVersion version);
  static std::string ConvertToStr(TdxPDFRenderingIntent intent);
  // Unknown names give riAbsoluteColorimetric.
  static TdxPDFRenderingIntent ConvertToRenderingIntent(std::string_view name);

  // Array helpers.
  template <class T>
  static void AddValue(std::vector<T>& values, T value) {
    values.push_back(std::move(value));
  }
  template <class T>
  static void AddData(const std::vector<T>& source, std::vector<T>& destination) {
    destination.insert(destination.end(), source.begin(), source.end());
  }
  static void InsertFirst(double value, std::vector<double>& values) {
    values.insert(values.begin(), value);
  }
  // Copies count elements; indexes and count are in elements. Abort when a
  // range lies outside its array.
  static void CopyData(const std::vector<uint8_t>& source, int64_t sourceIndex,
                       std::vector<uint8_t>& destination, int64_t count, int64_t destinationIndex);
  static void CopyData(const std::vector<uint16_t>& source, int64_t sourceIndex,
                       std::vector<uint16_t>& destination, int64_t count, int64_t destinationIndex);
  static void CopyData(const std::vector<uint32_t>& source, int64_t sourceIndex,
                       std::vector<uint32_t>& destination, int64_t count, int64_t destinationIndex);
  static void CopyData(const std::vector<uint64_t>& source, int64_t sourceIndex,
                       std::vector<uint64_t>& destination, int64_t count, int64_t destinationIndex);
  // Removes count bytes at the index; Abort when the range lies outside.
  static void DeleteData(int64_t index, int64_t count, TBytes& bytes);
  // Sets every byte to 0.
  static void ClearData(TBytes& bytes);

  // Pages.
  static std::vector<int> ConvertToPageIndexes(int pageCount);
  static bool IsPageRangeValid(const std::vector<int>& pageNumbers, int pageCount, bool zeroBased);
  // Runs of step +1 or -1 as "first-last", parts joined by ",": 1 2 3 5 gives "1-3,5".
  static std::string ConvertToPageRanges(const std::vector<int>& pageNumbers);

  // Both bounds undefined.
  static TdxDoubleRange CreateUndefinedRange() {
    return {dxPDFUndefinedNumber, dxPDFUndefinedNumber};
  }

  // Files. Replaces the file in one step (temporary file, flush, rename); a
  // failure leaves an existing file untouched.
  static void SaveToFile(const std::string& fileName, const TBytes& bytes);

  // Numbers.
  static bool IsDoubleValid(double value) { return std::fabs(value - dxPDFUndefinedNumber) >= 1.0; }
  static bool IsIntegerValid(int64_t value) {
    return value < dxPDFUndefinedNumber - 1 || value > dxPDFUndefinedNumber + 1;
  }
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
