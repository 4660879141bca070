/*
 * Sets the boundary between parsed content and whatever consumes it: commands call these
 * operations in content order, and the implementation keeps the state they build up. Path
 * operations collect segments until a painting or clipping step uses them, state setters affect
 * what is drawn later, and text operations move a position that ShowText advances. Saves and
 * restores are expected to nest.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

// Used below by pointer and reference only, so declarations are enough and the headers that define
// these types need not be included here.
struct TdxPDFColor;
class TdxPDFCommandList;
class TdxPDFCustomColorSpace;
class TdxPDFCustomFont;
class TdxPDFCustomShading;
class TdxPDFDocumentImage;
class TdxPDFGraphicsStateParameters;
class TdxPDFLineStyle;
class TdxPDFXForm;

// What content commands do, as they see the interpreter: each command's
// Execute calls these operations. The command interpreter implements them;
// renderers and text recognition override what draws.
class IdxPDFCommandInterpreter {
 public:
  virtual ~IdxPDFCommandInterpreter() = default;

  virtual TdxSize ActualSize() const = 0;
  virtual TdxRectF Bounds() const = 0;
  // Not const: the base interpreter also stores the matrix it returns in the current graphics
  // state.
  virtual TdxPDFTransformationMatrix DeviceTransformMatrix() = 0;
  // Radians.
  virtual float RotationAngle() const = 0;
  virtual TdxPDFTransformationMatrix TransformMatrix() const = 0;
  virtual TdxSizeF CalculateDeviceSize(const TdxPDFTransformationMatrix& matrix,
                                       const TdxRectF& rect) = 0;
  virtual void ExecuteCommand(TdxPDFCommandList* commands) = 0;
  // The commands act on the interpreter passed in, while the object called supplies nesting depth,
  // budgets and cancellation; the two may differ.
  virtual void ExecuteCommandList(IdxPDFCommandInterpreter& interpreter,
                                  TdxPDFCommandList* commands) = 0;
  virtual void ExecuteUnknownCommand(const std::string& name) = 0;
  // The first control point is the end point of the current path, so without a path there is
  // nothing to append to.
  virtual void AppendBezierCurveFromCurrentPoint(TdxPointF p2, TdxPointF p3) = 0;
  virtual void AppendBezierCurve(TdxPointF p1, TdxPointF p2, TdxPointF p3) = 0;
  virtual void AppendLineSegment(TdxPointF point) = 0;
  virtual void AppendRectangle(double x, double y, double width, double height) = 0;
  virtual void BeginPath(TdxPointF point) = 0;
  // Records the winding rule only; the clip changes at ApplyPendingClip, so a painting operator in
  // between still works under the old clip.
  virtual void ModifyClippingPath(bool useNonzeroWindingRule) = 0;
  virtual void ClosePath() = 0;
  virtual void ApplyPendingClip() = 0;
  virtual void DrawImage(TdxPDFDocumentImage* image) = 0;
  virtual void DrawFormContent(TdxPDFXForm* form) = 0;
  virtual void DrawShading(TdxPDFCustomShading* shading) = 0;
  // The base interpreter passes this on to DrawFormContent, so an override can treat the form as a
  // whole and still have its content drawn.
  virtual void DrawForm(TdxPDFXForm* form) = 0;
  virtual void FillPaths(bool useNonzeroWindingRule) = 0;
  virtual void SetNonStrokingColor(const TdxPDFColor& color) = 0;
  virtual void SetStrokingColor(const TdxPDFColor& color) = 0;
  virtual void SetNonStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) = 0;
  virtual void SetStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) = 0;
  virtual void SetFlatnessTolerance(double value) = 0;
  virtual void SetLineCapStyle(TdxPDFLineCapStyle style) = 0;
  virtual void SetLineJoinStyle(TdxPDFLineJoinStyle style) = 0;
  virtual void SetLineStyle(TdxPDFLineStyle* lineStyle) = 0;
  virtual void SetLineWidth(double width) = 0;
  virtual void StrokePaths() = 0;
  virtual TdxPointF TransformToDevicePoint(TdxPointF point) = 0;
  virtual void BeginText() = 0;
  virtual void EndText() = 0;
  virtual void SetCharacterSpacing(double value) = 0;
  virtual void SetMiterLimit(double value) = 0;
  virtual void SetTextFont(TdxPDFCustomFont* font, double size) = 0;
  virtual void SetTextLeading(double value) = 0;
  // A percentage: 100 leaves widths as they are.
  virtual void SetTextHorizontalScaling(double value) = 0;
  // The offset counts from the start of the current line, not from where the last text ended.
  virtual void StartTextLineWithOffsets(TdxPointF offset) = 0;
  virtual void SetTextMatrix(const TdxPDFTransformationMatrix& matrix) = 0;
  virtual void SetTextRenderingMode(TdxPDFTextRenderingMode mode) = 0;
  virtual void SetTextRise(double value) = 0;
  virtual void SetWordSpacing(double value) = 0;
  // The positioning numbers: one per byte plus a trailing one; null for none.
  virtual void ShowText(const TBytes& text, const std::vector<double>* offsets) = 0;
  virtual void StartTextLine() = 0;
  virtual void SetGraphicsStateParameters(TdxPDFGraphicsStateParameters* parameters) = 0;
  virtual void TransformByCurrentMatrix(const TdxPDFTransformationMatrix& matrix) = 0;
  virtual void SaveGraphicsState() = 0;
  virtual void SetRenderingIntent(TdxPDFRenderingIntent intent) = 0;
  virtual void RestoreGraphicsState() = 0;
};
