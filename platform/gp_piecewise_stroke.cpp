#include "platform/gp_piecewise_stroke.h"

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Device pixels of a cut segment that the next run strokes again.
constexpr double kOverlap = 2;
// Dash elements one stroke may make in runs: a pattern far finer than its
// path is left to Cairo, which draws it as a thinned solid line.
constexpr size_t kMaxDashElements = size_t(1) << 23;
// Pen lengths within which a dash ending counts as at the segment's end
// (Cairo's fixed-point rounding).
constexpr double kDashRounding = 1.0 / 512;

// Whether runs of the stroke, their coverage gathered in one mask, give the
// whole stroke.
bool MaySplit(cairo_t* cairo) {
  // Vector output keeps its one stroke; the cost is the raster's.
  if (cairo_surface_get_type(cairo_get_group_target(cairo)) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  return cairo_get_operator(cairo) == CAIRO_OPERATOR_OVER;
}

// Whether a run may end at a vertex: the cap there adds nothing (butt), or
// only what the round join covers anyway. Other caps are cut in the middle
// of a segment long enough to hide them.
bool CutsAtVertices(cairo_t* cairo) {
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
  if (cairo_get_line_cap(cairo) == CAIRO_LINE_CAP_SQUARE) reach *= std::sqrt(2.0);
  return reach + 2;
}

struct TElement {
  cairo_path_data_type_t Type;
  cairo_path_data_t Points[3];
};

TElement Element(cairo_path_data_type_t type, double x, double y) {
  TElement element{type, {}};
  element.Points[0].point.x = x;
  element.Points[0].point.y = y;
  return element;
}

std::vector<TElement> Elements(const cairo_path_t* path) {
  std::vector<TElement> elements;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* data = &path->data[i];
    TElement element{data->header.type, {}};
    const int points = data->header.length - 1;
    for (int p = 0; p < points && p < 3; ++p) element.Points[p] = data[p + 1];
    elements.push_back(element);
  }
  return elements;
}

// The point a figure stands at after the element.
cairo_path_data_t EndPoint(const TElement& element) {
  return element.Type == CAIRO_PATH_CURVE_TO ? element.Points[2] : element.Points[0];
}

// Lengths measured along the pen: a dash pattern and a line width are in
// the pen's space, the path in device pixels.
class TPenSpace {
 public:
  // False for a pen that flattens everything.
  bool Init(const cairo_matrix_t& pen, double width) {
    FInverse = pen;
    FInverse.x0 = FInverse.y0 = 0;
    FWidth = width;
    return cairo_matrix_invert(&FInverse) == CAIRO_STATUS_SUCCESS;
  }
  double Length(const cairo_path_data_t& from, const cairo_path_data_t& to) const {
    double dx = to.point.x - from.point.x, dy = to.point.y - from.point.y;
    cairo_matrix_transform_distance(&FInverse, &dx, &dy);
    return std::hypot(dx, dy);
  }
  // Where a segment long enough to hide caps is cut: the run before ends at
  // from + (to - from) * end, the run after starts at start; false when the
  // segment is too short. Their caps lie inside the segment's own stroke and
  // overlap by kOverlap device pixels.
  bool MiddleCut(const cairo_path_data_t& from, const cairo_path_data_t& to, bool square,
                 double& end, double& start) const {
    const double length = Length(from, to);
    const double device = std::hypot(to.point.x - from.point.x, to.point.y - from.point.y);
    if (!(length > 0) || !(device > 0)) return false;
    const double half = kOverlap / 2 * length / device;
    if (length < 2 * half + FWidth) return false;
    const double shift = (half - (square ? FWidth / 2 : 0)) / length;
    end = 0.5 + shift;
    start = 0.5 - shift;
    return true;
  }

 private:
  cairo_matrix_t FInverse;
  double FWidth = 0;
};

cairo_path_data_t Between(const cairo_path_data_t& from, const cairo_path_data_t& to, double t) {
  cairo_path_data_t point;
  point.point.x = from.point.x + (to.point.x - from.point.x) * t;
  point.point.y = from.point.y + (to.point.y - from.point.y) * t;
  return point;
}

// The dash pattern's "on" parts of a flattened path, each an open figure of
// its own with its joins (a figure wholly on stays closed when it was, and a
// closed figure's last dash runs on into its first, as Cairo joins them).
// The pattern restarts at each figure. False when the pattern is unusable or
// would make too many elements.
bool Dash(cairo_t* cairo, const TPenSpace& pen, std::vector<TElement>& elements) {
  const int count = cairo_get_dash_count(cairo);
  std::vector<double> dashes(static_cast<size_t>(count));
  double offset = 0;
  cairo_get_dash(cairo, dashes.data(), &offset);
  // An odd pattern repeats with on and off swapped.
  if (count % 2) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  double period = 0;
  for (double dash : dashes) {
    if (!(dash >= 0)) return false;
    period += dash;
  }
  if (!(period > 0) || !std::isfinite(period)) return false;
  offset = std::fmod(offset, period);
  if (offset < 0) offset += period;

  // A pattern far finer than the path would make too many dashes.
  double total = 0;
  for (size_t i = 1; i < elements.size(); ++i)
    if (elements[i].Type == CAIRO_PATH_LINE_TO)
      total += pen.Length(EndPoint(elements[i - 1]), elements[i].Points[0]);
  if (!(total / period * static_cast<double>(dashes.size()) < double(kMaxDashElements)))
    return false;

  std::vector<TElement> result;
  std::vector<TElement> figure;  // the points of the figure being dashed
  bool closed = false;
  auto dashFigure = [&] {
    if (figure.size() < 2) {
      figure.clear();
      return;
    }
    if (closed)
      figure.push_back(
          Element(CAIRO_PATH_LINE_TO, figure[0].Points[0].point.x, figure[0].Points[0].point.y));
    size_t index = 0;
    bool on = true;
    double rest = offset;
    // As Cairo does, a dash of length 0 at the start is not skipped.
    while (rest > 0 && rest >= dashes[index]) {
      rest -= dashes[index];
      on = !on;
      index = (index + 1) % dashes.size();
    }
    double remain = dashes[index] - rest;
    const bool startsOn = on;
    bool toggled = false, finished = false;
    std::vector<TElement> dash, first;
    if (on) dash.push_back(figure[0]);
    // A dash of no extent draws nothing, as in Cairo's dashes.
    auto emit = [&](std::vector<TElement>& part) {
      if (part.size() >= 2) result.insert(result.end(), part.begin(), part.end());
      part.clear();
    };
    for (size_t i = 1; i < figure.size(); ++i) {
      const cairo_path_data_t from = figure[i - 1].Points[0], to = figure[i].Points[0];
      const double length = pen.Length(from, to);
      // Steps to the next dash end or the segment's end; a dash ending within
      // Cairo's rounding of the end ends there, as Cairo's does.
      for (double left = length; left > 0;) {
        const double step = std::max(0.0, std::min(remain, left));
        left -= step;
        remain -= step;
        const cairo_path_data_t point = left > 0 ? Between(from, to, (length - left) / length) : to;
        if (on && step > 0)
          dash.push_back(Element(CAIRO_PATH_LINE_TO, point.point.x, point.point.y));
        if (remain >= kDashRounding) continue;
        if (on) {
          // A closed figure's first dash waits for its last.
          if (closed && startsOn && !finished)
            first.swap(dash);
          else
            emit(dash);
          dash.clear();
          finished = true;
        } else {
          dash.push_back(Element(CAIRO_PATH_MOVE_TO, point.point.x, point.point.y));
        }
        on = !on;
        toggled = true;
        index = (index + 1) % dashes.size();
        remain += dashes[index];
        if (result.size() > kMaxDashElements) return;
      }
    }
    if (closed && !toggled) {
      // Wholly on (or off): the figure as it was, closed.
      if (on) {
        result.insert(result.end(), figure.begin(), figure.end() - 1);
        result.push_back(TElement{CAIRO_PATH_CLOSE_PATH, {}});
      }
    } else if (closed && on && !first.empty()) {
      // The last dash runs on through the start into the first.
      dash.insert(dash.end(), first.begin() + 1, first.end());
      emit(dash);
    } else {
      if (on) emit(dash);
      emit(first);
    }
    figure.clear();
  };
  cairo_path_data_t start{};
  for (const TElement& element : elements) {
    switch (element.Type) {
      case CAIRO_PATH_MOVE_TO:
        dashFigure();
        closed = false;
        start = element.Points[0];
        figure.push_back(element);
        break;
      case CAIRO_PATH_LINE_TO:
        // A line after a closing starts at the closed figure's start.
        if (figure.empty())
          figure.push_back(Element(CAIRO_PATH_MOVE_TO, start.point.x, start.point.y));
        figure.push_back(element);
        break;
      case CAIRO_PATH_CLOSE_PATH:
        closed = true;
        dashFigure();
        closed = false;
        break;
      case CAIRO_PATH_CURVE_TO:  // flattened away
        return false;
    }
    if (result.size() > kMaxDashElements) return false;
  }
  dashFigure();
  if (result.size() > kMaxDashElements) return false;
  elements.swap(result);
  return true;
}

// The figures of the path, each a move and its lines and curves. A closing
// is spelled out so that a run can end anywhere: cut at vertices, as a line
// back to the start and the first segment again (the join at the start is
// drawn); cut in segments, as the figure turned to begin and end in the
// middle of a long segment, its ends overlapping as at a cut. A closed
// figure without such a segment stays closed (and whole in its run).
std::vector<std::vector<TElement>> Figures(const std::vector<TElement>& elements, bool vertices,
                                           const TPenSpace& pen, bool square) {
  std::vector<std::vector<TElement>> figures;
  for (const TElement& element : elements) {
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
    const cairo_path_data_t origin = figure.front().Points[0];
    if (vertices) {
      TElement again = figure[1];
      figure.push_back(Element(CAIRO_PATH_LINE_TO, origin.point.x, origin.point.y));
      figure.push_back(again);
    } else {
      figure.push_back(Element(CAIRO_PATH_LINE_TO, origin.point.x, origin.point.y));
      size_t cut = 0;
      double end = 0, start = 0;
      for (size_t i = 1; i < figure.size() && !cut; ++i)
        if (figure[i].Type == CAIRO_PATH_LINE_TO &&
            pen.MiddleCut(EndPoint(figure[i - 1]), figure[i].Points[0], square, end, start))
          cut = i;
      if (!cut) {
        figure.pop_back();
        figure.push_back(element);
      } else {
        const cairo_path_data_t from = EndPoint(figure[cut - 1]), to = figure[cut].Points[0];
        const cairo_path_data_t a = Between(from, to, start), b = Between(from, to, end);
        std::vector<TElement> turned{Element(CAIRO_PATH_MOVE_TO, a.point.x, a.point.y)};
        turned.insert(turned.end(), figure.begin() + static_cast<std::ptrdiff_t>(cut),
                      figure.end());
        turned.insert(turned.end(), figure.begin() + 1,
                      figure.begin() + static_cast<std::ptrdiff_t>(cut));
        turned.push_back(Element(CAIRO_PATH_LINE_TO, b.point.x, b.point.y));
        figure.swap(turned);
      }
    }
    // Cairo starts a figure after a closing at the closed figure's start.
    figures.push_back({Element(CAIRO_PATH_MOVE_TO, origin.point.x, origin.point.y)});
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

}  // namespace

bool TdxGPPiecewiseStroke::TryStroke(cairo_t* cairo) {
  if (!MaySplit(cairo)) return false;
  cairo_matrix_t penMatrix;
  cairo_get_matrix(cairo, &penMatrix);
  TPenSpace pen;
  if (!pen.Init(penMatrix, cairo_get_line_width(cairo))) return false;
  const bool dashed = cairo_get_dash_count(cairo) > 0;
  // The path as it lies in device space; dashes are laid along its flattening.
  cairo_identity_matrix(cairo);
  cairo_path_t* path = dashed ? cairo_copy_path_flat(cairo) : cairo_copy_path(cairo);
  std::vector<TElement> elements;
  if (path->status == CAIRO_STATUS_SUCCESS && path->num_data >= 2 * RunLength)
    elements = Elements(path);
  cairo_path_destroy(path);
  if (elements.empty() || (dashed && !Dash(cairo, pen, elements))) {
    cairo_set_matrix(cairo, &penMatrix);
    return false;
  }
  const bool vertices = CutsAtVertices(cairo);
  const bool square = cairo_get_line_cap(cairo) == CAIRO_LINE_CAP_SQUARE;
  const std::vector<std::vector<TElement>> figures = Figures(elements, vertices, pen, square);
  elements = {};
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
  // The dashes are figures of their own now.
  cairo_set_dash(cairo, nullptr, 0, 0);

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
      if (!vertices && inRun + 1 >= RunLength && i > 0 && i + 1 < figure.size() &&
          element.Type == CAIRO_PATH_LINE_TO) {
        // The run ends inside this segment, the next starts there: both
        // caps lie within the segment's stroke.
        const cairo_path_data_t from = EndPoint(figure[i - 1]), to = element.Points[0];
        double end = 0, start = 0;
        if (pen.MiddleCut(from, to, square, end, start)) {
          const cairo_path_data_t b = Between(from, to, end), a = Between(from, to, start);
          cairo_line_to(cairo, b.point.x, b.point.y);
          strokeRun();
          cairo_move_to(cairo, a.point.x, a.point.y);
          Append(cairo, element);
          inRun = 1;
          continue;
        }
      }
      Append(cairo, element);
      if (element.Type == CAIRO_PATH_MOVE_TO || ++inRun < RunLength || i + 1 == figure.size() ||
          !vertices)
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
    // Figures apart share no join: a run may end between them.
    if (inRun >= RunLength) strokeRun();
  }
  strokeRun();
  cairo_pattern_t* mask = cairo_pop_group(cairo);
  cairo_mask(cairo, mask);
  cairo_pattern_destroy(mask);
  cairo_restore(cairo);
  cairo_new_path(cairo);
  return true;
}
