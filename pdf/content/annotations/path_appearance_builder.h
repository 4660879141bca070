#pragma once

#include <memory>
#include <vector>

#include "pdf/content/annotations/annotation_appearance_builder.h"
#include "pdf/content/graphics_path.h"
#include "pdf/document/model/custom_annotation.h"

class TdxPDFPathAnnotation;

// Polygon, PolyLine and Line: the path through the vertices (straight, or
// cloudy for a polygon with a cloudy border effect) and, for open paths, the
// line endings. Works in page coordinates: the annotation's rectangle becomes
// the drawing's box (grown by the pen and 3 points), used as the form's box
// with the identity matrix. Fewer than two vertices draw nothing.
class TdxPDFPathAnnotationAppearanceBuilder : public TdxPDFCustomMarkupAnnotationAppearanceBuilder {
 public:
  using TdxPDFCustomMarkupAnnotationAppearanceBuilder::
      TdxPDFCustomMarkupAnnotationAppearanceBuilder;
  // Cloud arcs shorter than this draw straight sides instead.
  static constexpr double MinCloudArc = 1e-3;

  // The path through the vertices: straight sides, or cloud arcs of the
  // length (arcs bulge outwards; at most TdxPDFContentLimits::MaxCloudArcsPerSide a side).
  static std::unique_ptr<TdxPDFGraphicsPath> BuildPath(const std::vector<TdxPointF>& vertices,
                                                       bool closed, double cloudArc);
  // The points of the arcs of one cloudy side: triples of two control points and an end.
  static std::vector<TdxPointF> GetCloudPoints(TdxPointF p1, TdxPointF p2, double arc, bool ccw);

 protected:
  TdxPDFRectangle GetBBox() override;
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;
  virtual bool IsClosed() const = 0;
  // The arc length of cloudy sides; 0 for straight ones.
  virtual double CloudArc() { return 0; }
  // The box the drawing covers before the pen and the margin.
  virtual TdxPDFRectangle GetPathBBox();
  virtual void Paint(TdxPDFXFormCommandConstructor& constructor) = 0;
  TdxPDFPathAnnotation* Path() const;
  double PenWidth();
};

class TdxPDFPolygonAnnotationAppearanceBuilder : public TdxPDFPathAnnotationAppearanceBuilder {
 public:
  using TdxPDFPathAnnotationAppearanceBuilder::TdxPDFPathAnnotationAppearanceBuilder;

 protected:
  bool IsClosed() const override { return true; }
  double CloudArc() override;
  TdxPDFRectangle GetPathBBox() override;
  void Paint(TdxPDFXFormCommandConstructor& constructor) override;
};

class TdxPDFPolyLineAnnotationAppearanceBuilder : public TdxPDFPathAnnotationAppearanceBuilder {
 public:
  using TdxPDFPathAnnotationAppearanceBuilder::TdxPDFPathAnnotationAppearanceBuilder;

 protected:
  bool IsClosed() const override { return false; }
  TdxPDFRectangle GetPathBBox() override;
  void Paint(TdxPDFXFormCommandConstructor& constructor) override;
};

// A line ending at the end point E facing its neighbour F, in the pen width.
class TdxPDFAnnotationCapPainter {
 public:
  TdxPDFAnnotationCapPainter(TdxPDFAnnotationLineEndingStyle style, double penWidth, bool fill)
      : FStyle(style), FPenWidth(penWidth), FFill(fill) {}
  // Draws unless the style draws only with distinct points and they coincide.
  void Draw(TdxPDFCommandConstructor& constructor, TdxPointF end, TdxPointF neighbour) const;
  // The box of the cap's points in page coordinates; null for no cap.
  TdxPDFRectangle CalculateBBox(TdxPointF end, TdxPointF neighbour) const;

 private:
  TdxPDFTransformationMatrix GetTransformationMatrix(TdxPointF end, TdxPointF neighbour) const;
  // The cap's points in its own frame, and whether they close.
  std::vector<TdxPointF> CapPoints(bool& closed) const;

  TdxPDFAnnotationLineEndingStyle FStyle;
  double FPenWidth;
  bool FFill;
};
