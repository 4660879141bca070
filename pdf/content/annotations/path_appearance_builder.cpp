/*
 * Draws polygons, polylines and lines in page coordinates, with cloudy sides or line endings where
 * asked for. GetBBox asks the virtual GetPathBBox for the extent, and DrawContent sets the pen and
 * colours, builds the path and leaves the painting to the subclass's Paint. CloudArc selects
 * between straight and cloudy sides. TdxPDFAnnotationCapPainter uses the same points and matrix
 * for measuring and for drawing, so the box follows the drawn endings.
 */
#include "pdf/content/annotations/path_appearance_builder.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/content/content_limits.h"
#include "pdf/document/model/path_annotation.h"

namespace {

// A bounding box that grows point by point. Right below Left marks it as empty, so a box around a
// single point, with both equal, still counts as filled.
struct TBox {
  double Left = 0, Bottom = 0, Right = -1, Top = -1;
  bool IsEmpty() const { return Right < Left; }
  void Add(TdxPointF p) {
    if (IsEmpty()) {
      Left = Right = p.X;
      Bottom = Top = p.Y;
      return;
    }
    Left = std::min<double>(Left, p.X);
    Right = std::max<double>(Right, p.X);
    Bottom = std::min<double>(Bottom, p.Y);
    Top = std::max<double>(Top, p.Y);
  }
  void Add(const TdxPDFRectangle& rect) {
    // A null rectangle adds nothing, which lets callers merge in a part that may be absent.
    if (rect.IsNull()) return;
    Add(TdxPointF(rect.FLeft, rect.FBottom));
    Add(TdxPointF(rect.FRight, rect.FTop));
  }
  TdxPDFRectangle Rectangle(double margin = 0) const {
    // An empty box must not turn its marker values into a real rectangle; GetBBox checks the
    // result for null.
    if (IsEmpty()) return TdxPDFRectangle();
    return TdxPDFRectangle::Create(
        static_cast<float>(Left - margin), static_cast<float>(Bottom - margin),
        static_cast<float>(Right + margin), static_cast<float>(Top + margin));
  }
};

TdxPointF Offset(TdxPointF p, double dx, double dy) {
  return TdxPointF(static_cast<float>(p.X + dx), static_cast<float>(p.Y + dy));
}

// Whether the vertices turn clockwise (the arcs then bulge to the left of each side).
bool TurnsClockwise(const std::vector<TdxPointF>& vertices) {
  // The sum is twice the signed area, positive for clockwise with y upwards: (0, 0), (0, 10), (10,
  // 0) gives 100. Two points, or points on one line, give 0 and so false.
  double sum = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    const TdxPointF& v = vertices[i];
    // The previous vertex of the first is the last, which closes the outline.
    const TdxPointF& previous = vertices[(i + vertices.size() - 1) % vertices.size()];
    sum += static_cast<double>(v.X) * previous.Y - static_cast<double>(v.Y) * previous.X;
  }
  return sum > 0;
}

}  // namespace

// Paths

std::vector<TdxPointF> TdxPDFPathAnnotationAppearanceBuilder::GetCloudPoints(TdxPointF p1,
                                                                             TdxPointF p2,
                                                                             double arc, bool ccw) {
  // The result holds three points per arc, two Bezier controls and the end point; the start is
  // where the path already stands. It is empty for a side of no length or an arc too small.
  std::vector<TdxPointF> points;
  const double dx = static_cast<double>(p2.X) - p1.X, dy = static_cast<double>(p2.Y) - p1.Y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0) || !(arc > MinCloudArc)) return points;
  double k = std::ceil(d / arc);
  // A side of more arcs than the limit gets the limit's longer ones.
  if (!(k <= TdxPDFContentLimits::MaxCloudArcsPerSide)) {
    k = static_cast<double>(TdxPDFContentLimits::MaxCloudArcsPerSide);
    arc = d / k;
  }
  const double ux = dx / d, uy = dy / d;
  // The normal points left of the direction of travel when ccw is true. BuildPath passes true for
  // clockwise vertices, whose inside is on the right, so the arcs bulge outwards.
  const double nx = ccw ? -uy : uy, ny = ccw ? ux : -ux;
  for (int64_t c = 1; c < static_cast<int64_t>(k); ++c) {
    // Both ends are measured from p1 rather than from the arc before, so rounding errors do not
    // add up. For a side along x with arcs of 10 and ccw true, the first triple is (0, 10), (10,
    // 10), (10, 0).
    const TdxPointF a = Offset(p1, arc * (c - 1) * ux, arc * (c - 1) * uy);
    const TdxPointF b = Offset(p1, arc * c * ux, arc * c * uy);
    points.push_back(Offset(a, arc * nx, arc * ny));
    points.push_back(Offset(b, arc * nx, arc * ny));
    points.push_back(b);
  }
  return points;
}

std::unique_ptr<TdxPDFGraphicsPath> TdxPDFPathAnnotationAppearanceBuilder::BuildPath(
    const std::vector<TdxPointF>& vertices, bool closed, double cloudArc) {
  // Needs at least one vertex; DrawContent returns early for fewer than two.
  auto result = std::make_unique<TdxPDFGraphicsPath>(vertices.front());
  TdxPDFGraphicsPath& path = *result;
  const bool cloudy = cloudArc > MinCloudArc;
  const bool ccw = cloudy && TurnsClockwise(vertices);
  auto side = [&](TdxPointF p1, TdxPointF p2) {
    if (!cloudy) {
      path.AppendLineSegment(p2);
      return;
    }
    const std::vector<TdxPointF> points = GetCloudPoints(p1, p2, cloudArc, ccw);
    for (size_t i = 0; i + 2 < points.size(); i += 3)
      path.AppendBezierSegment(points[i], points[i + 1], points[i + 2]);
  };
  for (size_t i = 0; i + 1 < vertices.size(); ++i) side(vertices[i], vertices[i + 1]);
  // A straight closing side comes from SetClosed, but a cloudy one has to be added as arcs.
  if (closed && cloudy) side(vertices.back(), vertices.front());
  path.SetClosed(closed);
  return result;
}

TdxPDFPathAnnotation* TdxPDFPathAnnotationAppearanceBuilder::Path() const {
  return static_cast<TdxPDFPathAnnotation*>(FAnnotation);
}

double TdxPDFPathAnnotationAppearanceBuilder::PenWidth() {
  TdxPDFAnnotationBorderStyle* style = Path()->DrawnBorderStyle();
  // The default of 1 matches the width DrawContent sets without a style, so the box and the
  // drawing agree.
  return style ? style->Width() : 1.0;
}

TdxPDFRectangle TdxPDFPathAnnotationAppearanceBuilder::GetPathBBox() {
  TBox box;
  for (const TdxPointF& vertex : Path()->Vertices()) box.Add(vertex);
  return box.Rectangle();
}

TdxPDFRectangle TdxPDFPathAnnotationAppearanceBuilder::GetBBox() {
  // The call is virtual, so cloud arcs and line endings are included. Without vertices the
  // annotation's own box is returned and its rectangle is left alone; otherwise this method
  // changes the annotation.
  const TdxPDFRectangle path = GetPathBBox();
  if (path.IsNull()) return FAnnotation->AppearanceBBox();
  TBox box;
  box.Add(path);
  // The margin covers the pen: vertices from 10 to 50 with a pen of 2 give a box from 5 to 55.
  const TdxPDFRectangle result = box.Rectangle(PenWidth() + 3);
  // Drawn in page coordinates: the rectangle is the box.
  FAnnotation->SetRect(result);
  return result;
}

void TdxPDFPathAnnotationAppearanceBuilder::DrawContent(
    TdxPDFXFormCommandConstructor& constructor) {
  TdxPDFCustomMarkupAnnotationAppearanceBuilder::DrawContent(constructor);
  const std::vector<TdxPointF>& vertices = Path()->Vertices();
  // This also protects BuildPath, which reads the first vertex, and the polyline's Paint, which
  // reads the first two and the last two.
  if (vertices.size() < 2) return;
  constructor.SetColorForStrokingOperations(Path()->Color());
  if (TdxPDFAnnotationBorderStyle* style = Path()->DrawnBorderStyle()) {
    constructor.SetLineWidth(style->Width());
    if (style->StyleName() == "D" && style->LineStyle())
      constructor.SetLineStyle(style->LineStyle());
  } else {
    constructor.SetLineWidth(1);
  }
  // Colours and line settings have to come before the path, as PDF does not allow them between
  // building a path and painting it.
  constructor.SetColorForNonStrokingOperations(Path()->InteriorColor());
  constructor.AppendPath(*BuildPath(vertices, IsClosed(), CloudArc()));
  Paint(constructor);
}

// Polygon

double TdxPDFPolygonAnnotationAppearanceBuilder::CloudArc() {
  TdxPDFAnnotationBorderEffect* effect =
      static_cast<TdxPDFPolygonAnnotation*>(FAnnotation)->BorderEffect();
  // Without a cloudy effect the arc is 0, which BuildPath takes as straight sides; an intensity of
  // 2 gives arcs of 10.
  if (!effect || effect->Style() != esCloudy) return 0;
  // An intensity of 0 (or none given) draws straight sides.
  return 5 * effect->Intensity();
}

TdxPDFRectangle TdxPDFPolygonAnnotationAppearanceBuilder::GetPathBBox() {
  TBox box;
  box.Add(TdxPDFPathAnnotationAppearanceBuilder::GetPathBBox());
  const double arc = CloudArc();
  const std::vector<TdxPointF>& vertices = Path()->Vertices();
  if (arc > MinCloudArc && vertices.size() >= 2) {
    // Uses the same orientation test as BuildPath, so the arcs measured bulge to the same side as
    // those drawn. A Bezier curve stays within the hull of its points, so adding the control
    // points covers it.
    const bool ccw = TurnsClockwise(vertices);
    for (size_t i = 0; i + 1 < vertices.size(); ++i)
      for (const TdxPointF& p : GetCloudPoints(vertices[i], vertices[i + 1], arc, ccw)) box.Add(p);
  }
  return box.Rectangle();
}

void TdxPDFPolygonAnnotationAppearanceBuilder::Paint(TdxPDFXFormCommandConstructor& constructor) {
  // Without an interior colour a fill would use whatever colour is current, so the outline alone
  // is drawn.
  if (!Path()->InteriorColor().IsNull())
    constructor.FillAndStrokePath(true);
  else
    constructor.StrokePath();
}

// PolyLine and Line

TdxPDFRectangle TdxPDFPolyLineAnnotationAppearanceBuilder::GetPathBBox() {
  TBox box;
  box.Add(TdxPDFPathAnnotationAppearanceBuilder::GetPathBBox());
  auto* path = static_cast<TdxPDFUnclosedPathAnnotation*>(FAnnotation);
  const std::vector<TdxPointF>& v = path->Vertices();
  if (v.size() >= 2) {
    const bool fill = !path->InteriorColor().IsNull();
    // Endings reach beyond the vertices and must widen the box. The end point goes first and its
    // neighbour second, which tells the painter the way into the line.
    box.Add(TdxPDFAnnotationCapPainter(path->StartLineEnding(), PenWidth(), fill)
                .CalculateBBox(v[0], v[1]));
    box.Add(TdxPDFAnnotationCapPainter(path->FinishLineEnding(), PenWidth(), fill)
                .CalculateBBox(v[v.size() - 1], v[v.size() - 2]));
  }
  return box.Rectangle();
}

void TdxPDFPolyLineAnnotationAppearanceBuilder::Paint(TdxPDFXFormCommandConstructor& constructor) {
  // The line has to be painted before the endings, as they start paths of their own. They still
  // use the pen and colours set in DrawContent.
  constructor.StrokePath();
  auto* path = static_cast<TdxPDFUnclosedPathAnnotation*>(FAnnotation);
  const std::vector<TdxPointF>& v = path->Vertices();
  const bool fill = !path->InteriorColor().IsNull();
  TdxPDFAnnotationCapPainter(path->StartLineEnding(), PenWidth(), fill)
      .Draw(constructor, v[0], v[1]);
  TdxPDFAnnotationCapPainter(path->FinishLineEnding(), PenWidth(), fill)
      .Draw(constructor, v[v.size() - 1], v[v.size() - 2]);
}

// Line endings

std::vector<TdxPointF> TdxPDFAnnotationCapPainter::CapPoints(bool& closed) const {
  // Points are in the ending's own system: the origin at the line's end, x towards the
  // neighbouring vertex, sizes in pen widths. A pen of 2 gives a square from -6 to 6.
  const float w = static_cast<float>(FPenWidth);
  closed = true;
  switch (FStyle) {
    case lesSquare:
      return {{-3 * w, -3 * w}, {3 * w, -3 * w}, {3 * w, 3 * w}, {-3 * w, 3 * w}};
    case lesCircle:
      // This is the square around the circle and serves the bounding box; Draw uses an ellipse
      // instead.
      return {{-3 * w, -3 * w}, {3 * w, -3 * w}, {3 * w, 3 * w}, {-3 * w, 3 * w}};
    case lesDiamond:
      return {{0, -3 * w}, {3 * w, 0}, {0, 3 * w}, {-3 * w, 0}};
    case lesOpenArrow:
      // Open and closed arrows share their points and differ in this flag. With a pen of 2 the tip
      // is at (0, 0) and the barbs at (14, -8) and (14, 8), back along the line.
      closed = false;
      [[fallthrough]];
    case lesClosedArrow:
      return {{7 * w, -4 * w}, {0, 0}, {7 * w, 4 * w}};
    case lesButt:
      closed = false;
      return {{0, -3 * w}, {0, 3 * w}};
    case lesROpenArrow:
      closed = false;
      [[fallthrough]];
    case lesRClosedArrow:
      // The barbs lie at negative x, so the arrow opens away from the line.
      return {{-7 * w, -4 * w}, {0, 0}, {-7 * w, 4 * w}};
    case lesSlash:
      closed = false;
      // With a pen of 1.6 the slash runs from (-7.5, -12) to (7.5, 12).
      return {{-7.5f * w / 1.6f, -7.5f * w}, {7.5f * w / 1.6f, 7.5f * w}};
    default:
      // Other styles have no shape; Draw then returns without output.
      return {};
  }
}

TdxPDFTransformationMatrix TdxPDFAnnotationCapPainter::GetTransformationMatrix(
    TdxPointF end, TdxPointF neighbour) const {
  const double dx = static_cast<double>(neighbour.X) - end.X;
  const double dy = static_cast<double>(neighbour.Y) - end.Y;
  const double length = std::hypot(dx, dy);
  // Coinciding points give no direction and would divide by zero, so the ending is moved into
  // place without turning.
  if (!(length > 0)) return TdxPDFTransformationMatrix::Create(1, 0, 0, 1, end.X, end.Y);
  const double ux = dx / length, uy = dy / length;
  // Squares, circles, diamonds and the forward arrows sit one pen width into the line.
  const bool moved = FStyle == lesSquare || FStyle == lesCircle || FStyle == lesDiamond ||
                     FStyle == lesOpenArrow || FStyle == lesClosedArrow;
  const double ox = end.X + (moved ? FPenWidth * ux : 0);
  const double oy = end.Y + (moved ? FPenWidth * uy : 0);
  // Squares and diamonds stay upright whatever the slope of the line, but keep the shift.
  if (FStyle == lesSquare || FStyle == lesDiamond)
    return TdxPDFTransformationMatrix::Create(1, 0, 0, 1, ox, oy);
  // Turns the x axis to the line's direction. For an end at (0, 0), a neighbour at (0, 10) and a
  // pen of 2, the closed arrow's barb (14, 8) lands at (-8, 16).
  return TdxPDFTransformationMatrix::Create(ux, uy, -uy, ux, ox, oy);
}

TdxPDFRectangle TdxPDFAnnotationCapPainter::CalculateBBox(TdxPointF end,
                                                          TdxPointF neighbour) const {
  bool closed = false;
  const std::vector<TdxPointF> points = CapPoints(closed);
  TBox box;
  const TdxPDFTransformationMatrix matrix = GetTransformationMatrix(end, neighbour);
  // The thickness of the pen is left out here; GetBBox adds it with its margin.
  for (const TdxPointF& p : points) box.Add(matrix.Transform(p));
  return box.Rectangle();
}

void TdxPDFAnnotationCapPainter::Draw(TdxPDFCommandConstructor& constructor, TdxPointF end,
                                      TdxPointF neighbour) const {
  bool closed = false;
  std::vector<TdxPointF> points = CapPoints(closed);
  if (points.empty()) return;
  const TdxPDFTransformationMatrix matrix = GetTransformationMatrix(end, neighbour);
  if (FStyle == lesCircle) {
    // A circle has no direction to face when the points coincide.
    if (end.X == neighbour.X && end.Y == neighbour.Y) return;
    // The matrix would stay in force for the next ending, so it is undone by the restore. It turns
    // and shifts without scaling, so the pen keeps its width.
    constructor.SaveGraphicsState();
    constructor.ModifyTransformationMatrix(matrix);
    const float r = static_cast<float>(3 * FPenWidth);
    constructor.AppendEllipse(TdxPDFRectangle::Create(-r, -r, r, r));
    constructor.ClosePath();
    if (FFill)
      constructor.FillAndStrokePath(true);
    else
      constructor.StrokePath();
    constructor.RestoreGraphicsState();
    return;
  }
  for (TdxPointF& p : points) p = matrix.Transform(p);
  // An open ending is stroked as a polyline, whatever FFill says.
  if (!closed) {
    constructor.DrawLines(points);
    return;
  }
  constructor.AppendPolygon(points);
  constructor.ClosePath();
  if (FFill)
    constructor.FillAndStrokePath(true);
  else
    constructor.StrokePath();
}
