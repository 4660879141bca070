#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/content/graphics_path.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

class TMemoryStream;
class TdxPDFCustomFont;
class TdxPDFGraphicsStateParameters;
class TdxPDFLineStyle;
class TdxPDFResources;
class TdxPDFWriter;
class TdxPDFXForm;
class TdxPDFXObject;

// Writes new content-stream text (appearance streams, flattened fields):
// each drawing operation becomes its operators, every resource it uses is
// registered in the resources given (under the names they make up), and the
// current matrix is followed across save and restore.
//
// An operation is written whole or not at all: a number that is not finite
// or lies beyond the range readers accept raises EdxPDFException and leaves
// the content as it was, so no stream ever holds "nan" or "inf". Saves left
// open are closed in what Commands gives, so the content is always balanced.
class TdxPDFCommandConstructor {
 public:
  // Not owned: the resources outlive the constructor.
  explicit TdxPDFCommandConstructor(TdxPDFResources* resources);
  virtual ~TdxPDFCommandConstructor();
  TdxPDFCommandConstructor(const TdxPDFCommandConstructor&) = delete;
  TdxPDFCommandConstructor& operator=(const TdxPDFCommandConstructor&) = delete;

  // Everything written so far, then " Q" for each save still open.
  TBytes Commands() const;
  TdxPDFResources* Resources() const { return FResources; }
  const TdxPDFTransformationMatrix& CurrentTransformationMatrix() const {
    return FCurrentTransformationMatrix;
  }
  // A null current matrix stays null.
  void SetCurrentTransformationMatrix(const TdxPDFTransformationMatrix& matrix);
  // Open saves.
  int SaveDepth() const { return static_cast<int>(FMatrixStack.size()); }
  // Content already written elsewhere, after a space; nothing when empty.
  void AddCommands(const TBytes& data);

  // Path construction.
  void AppendRectangle(const TdxPDFRectangle& rect);
  // Not closed; nothing for fewer than two points.
  void AppendPolygon(const std::vector<TdxPointF>& points);
  // Four curves counter-clockwise from the right-hand point; not closed.
  void AppendEllipse(const TdxPDFRectangle& rect);
  void AppendPath(const TdxPDFGraphicsPath& path);
  void ClosePath();

  // Painting and clipping.
  void StrokePath();
  void CloseAndStrokePath();
  void FillPath(bool nonZero);
  void FillPath(const TdxPDFGraphicsPath& path, bool nonZero);
  void FillPath(const TdxPDFGraphicsPaths& paths, bool nonZero);
  void FillAndStrokePath(bool nonZero);
  void IntersectClip(const TdxPDFRectangle& rect);
  void IntersectClip(const TdxPDFGraphicsPath& path, bool nonZero);
  void IntersectClip(const TdxPDFGraphicsPaths& paths, bool nonZero);
  void DrawLine(TdxPointF p1, TdxPointF p2);
  void DrawLines(const std::vector<TdxPointF>& points);
  void DrawPolygon(const std::vector<TdxPointF>& points);
  void DrawRectangle(const TdxPDFRectangle& rect);
  void FillRectangle(const TdxPDFRectangle& rect);
  void DrawEllipse(const TdxPDFRectangle& rect);
  void FillEllipse(const TdxPDFRectangle& rect);
  void FillPolygon(const std::vector<TdxPointF>& points, bool nonZero);

  // Graphics state.
  void SaveGraphicsState();
  // Without an open save the matrix stays; "Q" is written in any case.
  void RestoreGraphicsState();
  // The matrix applied first, then the current one.
  void ModifyTransformationMatrix(const TdxPDFTransformationMatrix& matrix);
  void SetLineWidth(double value);
  void SetMiterLimit(double value);
  void SetCharacterSpacing(double value);
  void SetWordSpacing(double value);
  void SetTextHorizontalScaling(double value);
  void SetLineCapStyle(TdxPDFLineCapStyle value);
  void SetLineJoinStyle(TdxPDFLineJoinStyle value);
  void SetTextRenderingMode(TdxPDFTextRenderingMode value);
  // Nothing for null.
  void SetLineStyle(const TdxPDFLineStyle* value);
  void SetGraphicsStateParameters(TdxPDFGraphicsStateParameters* parameters);

  // Colour: a pattern colour through the Pattern space, else by its
  // component count (1 gray, 4 CMYK, otherwise RGB). Nothing for null.
  void SetColorForNonStrokingOperations(const TdxPDFColor& color);
  void SetColorForStrokingOperations(const TdxPDFColor& color);
  // An alpha below 255 is set through a parameter set first.
  void SetColorForNonStrokingOperations(const TdxPDFARGBColor& color);
  // Alpha is not used.
  void SetColorForStrokingOperations(const TdxPDFARGBColor& color);

  // Text.
  void BeginText();
  void EndText();
  // The marked content of a text field's variable text.
  void BeginMarkedContent();
  void EndMarkedContent();
  void SetTextFont(TdxPDFCustomFont* font, double fontSize);
  void SetTextFont(const std::string& fontName, double fontSize);
  // A text matrix slanted for emulated italics, placed at the point.
  void SetObliqueTextMatrix(double x, double y);
  void StartTextLineWithOffsets(double x, double y);
  // Offsets: none, or one per byte and a trailing one (a glyph run's).
  void ShowText(std::string_view text, const std::vector<double>& glyphOffsets = {});

  // Images and forms.
  void DrawXObject(TdxPDFXObject* xobject, const TdxPDFTransformationMatrix& matrix);
  void DrawImage(TdxPDFXObject* image, const TdxPDFRectangle& rect);
  // A form without an object number gets the repository's next free one.
  void DrawForm(TdxPDFXForm* form, const TdxPDFTransformationMatrix& matrix);

  // The distance of a Bezier control point from the ellipse's box edge, as a
  // fraction of the box's side.
  static constexpr double EllipticFactor = 0.2238576250846033;

 private:
  class TOperation;

  void WriteOperator(std::string_view name);
  void WriteNumber(double value);
  void WritePoint(TdxPointF point);
  void WriteInteger(int value);
  void WriteResourceName(const std::string& name);
  void WriteColor(const TdxPDFColor& color, bool stroking);
  void DoAppendRectangle(const TdxPDFRectangle& rect);
  void DoAppendPolygon(const std::vector<TdxPointF>& points);
  void DoAppendEllipse(const TdxPDFRectangle& rect);
  void DoAppendPath(const TdxPDFGraphicsPath& path);
  void DoSaveGraphicsState();
  void DoRestoreGraphicsState();
  void DoModifyTransformationMatrix(const TdxPDFTransformationMatrix& matrix);
  void DoSetGraphicsStateParameters(TdxPDFGraphicsStateParameters* parameters);
  void DoDrawXObject(TdxPDFXObject* xobject, const TdxPDFTransformationMatrix& matrix);

  TdxPDFTransformationMatrix FCurrentTransformationMatrix;
  std::vector<TdxPDFTransformationMatrix> FMatrixStack;
  TdxPDFResources* FResources;
  TMemoryStream* FStream;
  std::unique_ptr<TdxPDFWriter> FWriter;
  int FOperationDepth = 0;
};

// The constructor of a form's own content: it writes into the form's
// resources (made when the form has none) and knows the form's box.
class TdxPDFXFormCommandConstructor : public TdxPDFCommandConstructor {
 public:
  explicit TdxPDFXFormCommandConstructor(TdxPDFXForm* form);

  const TdxPDFRectangle& BoundingBox() const;
  // The largest square centred in the box.
  const TdxPDFRectangle& ContentSquare() const { return FContentSquare; }
  TdxPDFXForm* Form() const { return FForm; }
  // The catalog of the document that holds the form; null outside one.
  class TdxPDFCatalog* Catalog() const;

 private:
  TdxPDFRectangle FContentSquare;
  TdxPDFXForm* FForm;
};
