#include "platform/gp_piecewise_stroke.h"

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Device pixels of a cut segment that the next run strokes again.
constexpr double kOverlap = 2;

// Whether runs of the stroke, their coverage gathered in one mask, give the
// whole stroke.
bool MaySplit(cairo_t* cairo) {
  // Vector output keeps its one stroke; the cost is the raster's.
  if (cairo_surface_get_type(cairo_get_group_target(cairo)) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  // Dashes restart at every run's start.
  if (cairo_get_dash_count(cairo) != 0) return false;
  if (cairo_get_operator(cairo) != CAIRO_OPERATOR_OVER) return false;
  // A cut ends a run with a cap; a butt cap adds nothing there, a round one
  // only what the round join covers anyway.
  const cairo_line_cap_t cap = cairo_get_line_cap(cairo);
  return cap == CAIRO_LINE_CAP_BUTT ||
         (cap == CAIRO_LINE_CAP_ROUND && cairo_get_line_join(cairo) == CAIRO_LINE_JOIN_ROUND);
}

// How far the stroke reaches from its path, in device pixels.
double Reach(cairo_t* cairo, const cairo_matrix_t& pen) {
  // The matrix's norm bounds its largest stretch.
  const double stretch =
      std::sqrt(pen.xx * pen.xx + pen.xy * pen.xy + pen.yx * pen.yx + pen.yy * pen.yy);
  double reach = cairo_get_line_width(cairo) / 2 * stretch;
  if (cairo_get_line_join(cairo) == CAIRO_LINE_JOIN_MITER)
    reach *= std::fmax(1, cairo_get_miter_limit(cairo));
  return reach + 2;
}

struct TElement {
  cairo_path_data_type_t Type;
  cairo_path_data_t Points[3];
};

// The figures of the path, each a move and its lines and curves; a closing
// is spelled out as a line back to the start and the first segment again,
// so that a run can end anywhere and the join at the start is still drawn.
std::vector<std::vector<TElement>> Figures(const cairo_path_t* path) {
  std::vector<std::vector<TElement>> figures;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* data = &path->data[i];
    TElement element{data->header.type, {}};
    const int points = data->header.length - 1;
    for (int p = 0; p < points && p < 3; ++p) element.Points[p] = data[p + 1];
    if (element.Type == CAIRO_PATH_MOVE_TO || figures.empty()) figures.emplace_back();
    std::vector<TElement>& figure = figures.back();
    if (element.Type != CAIRO_PATH_CLOSE_PATH) {
      figure.push_back(element);
      continue;
    }
    if (figure.size() < 2 || figure.front().Type != CAIRO_PATH_MOVE_TO) {
      figure.push_back(element);
      continue;
    }
    TElement back{CAIRO_PATH_LINE_TO, {figure.front().Points[0]}};
    TElement again = figure[1];
    figure.push_back(back);
    figure.push_back(again);
    // Cairo starts a figure after a closing at the closed figure's start.
    figures.push_back({TElement{CAIRO_PATH_MOVE_TO, {figure.front().Points[0]}}});
  }
  return figures;
}

void Append(cairo_t* cairo, const TElement& element) {
  const cairo_path_data_t* p = element.Points;
  switch (element.Type) {
    case CAIRO_PATH_MOVE_TO:
      cairo_move_to(cairo, p[0].point.x, p[0].point.y);
      break;
    case CAIRO_PATH_LINE_TO:
      cairo_line_to(cairo, p[0].point.x, p[0].point.y);
      break;
    case CAIRO_PATH_CURVE_TO:
      cairo_curve_to(cairo, p[0].point.x, p[0].point.y, p[1].point.x, p[1].point.y, p[2].point.x,
                     p[2].point.y);
      break;
    case CAIRO_PATH_CLOSE_PATH:
      cairo_close_path(cairo);
      break;
  }
}

// The point a figure stands at after the element.
cairo_path_data_t EndPoint(const TElement& element) {
  return element.Type == CAIRO_PATH_CURVE_TO ? element.Points[2] : element.Points[0];
}

}  // namespace

bool TdxGPPiecewiseStroke::TryStroke(cairo_t* cairo) {
  if (!MaySplit(cairo)) return false;
  cairo_matrix_t penMatrix;
  cairo_get_matrix(cairo, &penMatrix);
  // The path as it lies in device space.
  cairo_identity_matrix(cairo);
  cairo_path_t* path = cairo_copy_path(cairo);
  if (path->status != CAIRO_STATUS_SUCCESS || path->num_data < 2 * RunLength) {
    cairo_path_destroy(path);
    cairo_set_matrix(cairo, &penMatrix);
    return false;
  }
  const std::vector<std::vector<TElement>> figures = Figures(path);
  cairo_path_destroy(path);
  // The runs' coverage goes into a mask the size of the stroke, through which
  // the source is painted once: a translucent or patterned source is not
  // painted twice where runs meet.
  double left, top, right, bottom;
  cairo_path_extents(cairo, &left, &top, &right, &bottom);
  const double reach = Reach(cairo, penMatrix);
  cairo_save(cairo);
  cairo_new_path(cairo);
  cairo_rectangle(cairo, left - reach, top - reach, right - left + 2 * reach,
                  bottom - top + 2 * reach);
  cairo_clip(cairo);
  cairo_push_group_with_content(cairo, CAIRO_CONTENT_ALPHA);
  cairo_set_source_rgba(cairo, 0, 0, 0, 1);

  int inRun = 0;
  auto strokeRun = [&] {
    cairo_set_matrix(cairo, &penMatrix);
    cairo_stroke(cairo);
    cairo_identity_matrix(cairo);
    inRun = 0;
  };
  cairo_new_path(cairo);
  for (const std::vector<TElement>& figure : figures) {
    for (size_t i = 0; i < figure.size(); ++i) {
      const TElement& element = figure[i];
      Append(cairo, element);
      if (element.Type == CAIRO_PATH_MOVE_TO || ++inRun < RunLength || i + 1 == figure.size())
        continue;
      // The run ends with this segment; the next starts with its last bit (a
      // whole curve), which gives the join its direction while covering little
      // twice: antialiased edges covered twice come out darker.
      strokeRun();
      const TElement* start = i > 0 ? &figure[i - 1] : nullptr;
      if (!start) continue;
      cairo_path_data_t from = EndPoint(*start);
      if (element.Type == CAIRO_PATH_LINE_TO) {
        const double dx = element.Points[0].point.x - from.point.x;
        const double dy = element.Points[0].point.y - from.point.y;
        const double length = std::hypot(dx, dy);
        if (length > kOverlap) {
          from.point.x = element.Points[0].point.x - dx * kOverlap / length;
          from.point.y = element.Points[0].point.y - dy * kOverlap / length;
        }
      }
      cairo_move_to(cairo, from.point.x, from.point.y);
      Append(cairo, element);
      inRun = 1;
    }
  }
  strokeRun();
  cairo_pattern_t* mask = cairo_pop_group(cairo);
  cairo_mask(cairo, mask);
  cairo_pattern_destroy(mask);
  cairo_restore(cairo);
  cairo_new_path(cairo);
  return true;
}
