/*
 * Converts PDF subpaths into device-space drawing paths for filling and stroking. Points pass
 * through the interpreter's ToDevice, and rectangles take a shortcut when the interpreter allows
 * it. For fills, a second path collects parts that run forth and back over themselves, since they
 * enclose no area and a fill alone would not show them. For strokes, straight ends can be
 * lengthened by a given extension.
 */
#include "pdf/content/graphics_path_builder.h"

#include <cmath>
#include <vector>

#include "pdf/content/command_interpreter_base.h"

namespace {

// Rounded as reals: no integer conversion to overflow on far points.
bool SamePixel(TdxPointF a, TdxPointF b) {
  // 9.6 and 10.4 both round to 10 and match, while 10.4 and 10.6 do not, although they are closer
  // together.
  return std::round(a.X) == std::round(b.X) && std::round(a.Y) == std::round(b.Y);
}

}  // namespace

TdxPDFGraphicsPathBuilder::TdxPDFGraphicsPathBuilder(
    const TdxPDFCustomCommandInterpreter& interpreter)
    : FInterpreter(interpreter),
      FUseRectangularGraphicsPath(interpreter.CanUseRectangularGraphicsPath()) {}

TdxPointF TdxPDFGraphicsPathBuilder::ToDevice(TdxPointF p) const {
  return FInterpreter.ToDevice(p);
}

TdxRectF TdxPDFGraphicsPathBuilder::CreateRectangle(const TdxPDFGraphicsPath& path) const {
  // An empty rectangle tells AppendPath to go through the segments instead.
  if (!FUseRectangularGraphicsPath || !path.IsRectangular()) return {};
  const TdxPDFRectangle& r = static_cast<const TdxPDFRectangularGraphicsPath&>(path).Rectangle();
  TdxPointF a = ToDevice({r.FLeft, r.FBottom}), b = ToDevice({r.FRight, r.FTop});
  // Conversion to device space may swap the corners, hence the minimum and maximum. A side of 0.2
  // pixels is widened to 1 so that thin rectangles stay visible.
  float left = std::fmin(a.X, b.X), top = std::fmin(a.Y, b.Y);
  float width = std::fmax(1.0f, std::fmax(a.X, b.X) - left);
  float height = std::fmax(1.0f, std::fmax(a.Y, b.Y) - top);
  return TdxRectF(left, top, left + width, top + height);
}

void TdxPDFGraphicsPathBuilder::AppendPath(TdxGPPath& target, const TdxPDFGraphicsPath& path,
                                           TdxGPPath* strokes) {
  TdxRectF rect = CreateRectangle(path);
  if (rect.Width() > 0 && rect.Height() > 0) {
    // A rectangle adds nothing to strokes, as the minimum size already keeps it visible.
    target.AddRectangle(rect);
    return;
  }
  int count = path.SegmentCount();
  if (count == 1) {
    const TdxPDFGraphicsPathSegment* segment = path.GetSegment(0);
    TdxPointF start = ToDevice(path.StartPoint()), end = ToDevice(segment->EndPoint());
    // Starts a new figure so that this segment is not joined to whatever the target already holds.
    target.StartFigure();
    if (!segment->IsFlat()) {
      const auto* bezier = static_cast<const TdxPDFBezierGraphicsPathSegment*>(segment);
      TdxPointF c1 = ToDevice(bezier->ControlPoint1()), c2 = ToDevice(bezier->ControlPoint2());
      target.AddBezier(start, c1, c2, end);
      if (strokes) {
        strokes->StartFigure();
        strokes->AddBezier(start, c1, c2, end);
      }
    } else {
      // A dot still shows: one pixel along the page's x axis.
      if (start == end) {
        // On a page turned by 90 or 270 degrees the page's x axis runs along device y, so the
        // extra pixel goes there.
        int angle = FInterpreter.Angle();
        end = angle == 90 || angle == 270 ? TdxPointF(start.X, start.Y + 1)
                                          : TdxPointF(start.X + 1, start.Y);
      }
      target.AddLine(start, end);
      if (strokes) {
        strokes->StartFigure();
        strokes->AddLine(start, end);
      }
    }
  } else {
    struct TEntry {
      TdxPointF Start;
      const TdxPDFGraphicsPathSegment* Segment;
    };
    // Holds the segments not yet retraced, each with its device start point. For A-B-C-B-A, the
    // third segment removes B-C and the fourth then removes A-B, so nested retraces are found as
    // well.
    std::vector<TEntry> stack;
    TdxPointF previous = ToDevice(path.StartPoint());
    target.StartFigure();
    for (int i = 0; i < count; ++i) {
      const TdxPDFGraphicsPathSegment* segment = path.GetSegment(i);
      TdxPointF p = previous, q = ToDevice(segment->EndPoint());
      TdxPointF c1, c2;
      if (segment->IsFlat()) {
        target.AddLine(p, q);
      } else {
        const auto* bezier = static_cast<const TdxPDFBezierGraphicsPathSegment*>(segment);
        c1 = ToDevice(bezier->ControlPoint1());
        c2 = ToDevice(bezier->ControlPoint2());
        target.AddBezier(p, c1, c2, q);
      }
      if (strokes) {
        // Ending where the latest remaining segment began means the pair goes out and comes back.
        // Both leave the stack even if one is a line and the other a curve, but then nothing is
        // added to strokes.
        if (!stack.empty() && SamePixel(stack.back().Start, q)) {
          // This segment retraces the one before it: nothing is enclosed.
          TEntry top = stack.back();
          stack.pop_back();
          if (segment->IsFlat() && top.Segment->IsFlat()) {
            strokes->StartFigure();
            strokes->AddLine(p, q);
          } else if (!segment->IsFlat() && !top.Segment->IsFlat()) {
            const auto* other = static_cast<const TdxPDFBezierGraphicsPathSegment*>(top.Segment);
            // A curve drawn backwards has its control points in reverse order, so the first is
            // compared with the other's second. Curves that differ there enclose an area and need
            // no stroke.
            if (SamePixel(c1, ToDevice(other->ControlPoint2())) &&
                SamePixel(c2, ToDevice(other->ControlPoint1()))) {
              strokes->StartFigure();
              strokes->AddBezier(p, c1, c2, q);
            }
          }
        } else if (!SamePixel(p, q)) {
          // Segments that start and end on the same pixel are not remembered, since they have no
          // length to retrace.
          stack.push_back({p, segment});
        }
      }
      previous = q;
    }
  }
  if (path.IsClosed())
    target.CloseFigure();
  else
    target.StartFigure();
}

std::unique_ptr<TdxPDFFillPathInfo> TdxPDFGraphicsPathBuilder::CreateFillPath(
    const TdxPDFGraphicsPaths& paths) {
  auto info = std::make_unique<TdxPDFFillPathInfo>();
  auto strokes = std::make_unique<TdxGPPath>();
  for (const auto& path : paths) {
    if (!path->IsClosed() && !(path->EndPoint() == path->StartPoint()) &&
        path->SegmentCount() > 0) {
      // Filling treats an open subpath as closed, so a closed copy is built. The original keeps
      // ownership of its segments, and the copy gets new ones from Transform.
      TdxPDFGraphicsPath closed(path->StartPoint());
      for (int i = 0; i < path->SegmentCount(); ++i) {
        const TdxPDFGraphicsPathSegment* s = path->GetSegment(i);
        closed.AddSegment(s->Transform(TdxPDFTransformationMatrix::Create()));
      }
      // The closing side is added as a real segment so that AppendPath can detect a retrace. A
      // lone line from A to B becomes A-B-A, which encloses nothing and so ends up in strokes.
      closed.AppendLineSegment(path->StartPoint());
      AppendPath(info->GraphicsPath, closed, strokes.get());
    } else {
      AppendPath(info->GraphicsPath, *path, strokes.get());
    }
  }
  // StrokePath is set only when some retraced part was found.
  if (!strokes->IsEmpty()) info->StrokePath = std::move(strokes);
  return info;
}

TdxGPPath TdxPDFGraphicsPathBuilder::CreatePath(const TdxPDFGraphicsPath& path, float extension) {
  TdxGPPath result;
  int count = path.SegmentCount();
  // Needed before the GetSegment calls below, which throw on an index out of range.
  if (count == 0) return result;
  // Adds a straight piece of the given length in device units, beyond one end and along the
  // segment's direction. For (0,0) to (30,40) and extension 5 the step is (3,4), so the pieces
  // reach (-3,-4) and (33,44).
  auto extend = [&](TdxPointF a, TdxPointF b, bool atStart) {
    TdxPointF da = ToDevice(a), db = ToDevice(b);
    double theta = std::atan2(static_cast<double>(db.Y) - da.Y, static_cast<double>(db.X) - da.X);
    TdxPointF v(static_cast<float>(extension * std::cos(theta)),
                static_cast<float>(extension * std::sin(theta)));
    if (atStart)
      result.AddLine(TdxPointF(da.X - v.X, da.Y - v.Y), da);
    else
      result.AddLine(db, TdxPointF(db.X + v.X, db.Y + v.Y));
  };
  // Only straight ends are extended; a path that starts or ends with a curve stays as it is at
  // that end.
  if (extension > 0 && path.GetSegment(0)->IsFlat())
    extend(path.StartPoint(), path.GetSegment(0)->EndPoint(), true);
  AppendPath(result, path, nullptr);
  if (extension > 0 && path.GetSegment(count - 1)->IsFlat()) {
    // The last segment starts at the previous segment's end, or at the path's start if it is the
    // only one.
    TdxPointF before = count > 1 ? path.GetSegment(count - 2)->EndPoint() : path.StartPoint();
    extend(before, path.GetSegment(count - 1)->EndPoint(), false);
  }
  return result;
}
