/*
 * Builds a table of icon drawings as PDF content text and looks them up by name. Small helpers
 * turn points into closed subpaths without a painting operator, so shapes can be joined and filled
 * together. Icon then fills the body, ends the caller's save and adds each detail in a save of its
 * own. Holes come from the fill rule: even-odd where shapes are nested, nonzero with reversed
 * winding where parts overlap. The table is made on the first Find and does not change after that.
 */
#include "pdf/content/annotations/annotation_icons.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Coordinates in the icon square, with y pointing up as in PDF.
struct TPoint {
  double X, Y;
};

std::string Number(double value) {
  char text[32];
  // Four significant digits are enough at this size. Near-zero values are forced to 0 because
  // rounding residue from cos or sin, such as 1e-16, would otherwise print with an exponent, which
  // PDF numbers do not allow; this also avoids "-0".
  std::snprintf(text, sizeof(text), "%.4g", std::fabs(value) < 5e-5 ? 0.0 : value);
  return text;
}

std::string Point(TPoint p) {
  return Number(p.X) + " " + Number(p.Y);
}

std::string Polygon(const std::vector<TPoint>& points) {
  // Reads the first point unchecked, so the list must not be empty.
  std::string result = Point(points[0]) + " m";
  for (size_t i = 1; i < points.size(); ++i) {
    result += ' ';
    result += Point(points[i]);
    result += " l";
  }
  // The trailing space lets the next subpath or operator be appended directly.
  return result + " h ";
}

std::string Rectangle(double x0, double y0, double x1, double y1) {
  // Runs counterclockwise when x0 < x1 and y0 < y1, the same way as a default Circle, so the two
  // merge under the nonzero rule.
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Four curves; clockwise reverses the winding (a hole under the nonzero rule).
std::string Circle(double cx, double cy, double r, bool clockwise = false) {
  // Handle length with which a cubic curve closely follows a quarter circle; for r = 3.84 it is
  // about 2.12.
  const double k = 0.5523 * r;
  // Flips the vertical offsets: the path still starts at the rightmost point but goes down first
  // instead of up.
  const double s = clockwise ? -1 : 1;
  std::string result = Point({cx + r, cy}) + " m";
  const TPoint quarter[4][3] = {{{cx + r, cy + s * k}, {cx + k, cy + s * r}, {cx, cy + s * r}},
                                {{cx - k, cy + s * r}, {cx - r, cy + s * k}, {cx - r, cy}},
                                {{cx - r, cy - s * k}, {cx - k, cy - s * r}, {cx, cy - s * r}},
                                {{cx + k, cy - s * r}, {cx + r, cy - s * k}, {cx + r, cy}}};
  for (const auto& q : quarter) {
    // Two control points and an end point; each curve starts where the previous one ended.
    for (const TPoint& p : q) {
      result += ' ';
      result += Point(p);
    }
    result += " c";
  }
  return result + " h ";
}

// The polygon again, shrunk towards its centre by the band width: with the
// polygon itself, an even-odd fill gives its outline band.
std::string Inset(const std::vector<TPoint>& points, double band = 0.48) {
  double cx = 0, cy = 0, extent = 0;
  for (const TPoint& p : points) {
    // The centre is the mean of the vertices, not of the area.
    cx += p.X / points.size();
    cy += p.Y / points.size();
  }
  for (const TPoint& p : points) extent = std::max(extent, std::hypot(p.X - cx, p.Y - cy));
  // The farthest vertex moves inwards by exactly band, nearer ones by proportionally less. For the
  // star, with extent 3.84 and band 0.6, the scale is 0.84375, so its inner vertices move only
  // from 1.6 to 1.35. A shape no larger than the band collapses to its centre, which also avoids
  // dividing by zero.
  const double scale = extent > band ? (extent - band) / extent : 0;
  std::vector<TPoint> inner;
  for (const TPoint& p : points)
    inner.push_back({cx + (p.X - cx) * scale, cy + (p.Y - cy) * scale});
  return Polygon(inner);
}

// Opens a save, clips to the icon square and sets the detail colour and graphics state. Each use
// leaves one more "%s" in the text, so an icon with four details has four places to fill in.
const char kLayer[] = "q 0 0.32 7.68 7.68 re W n 0.0039216 0.0039216 0.0039216 rg /%s gs ";

// The body filled (even-odd), then detail layers.
std::string Icon(const std::string& body, const std::vector<std::string>& details) {
  // The Q here ends the save opened by the caller. Details are filled separately, so a bar lying
  // over another detail does not cancel it under the even-odd rule.
  std::string result = body + "f* Q";
  for (const std::string& detail : details) result += std::string(" ") + kLayer + detail + "f* Q";
  return result;
}

std::string Bars(const std::vector<double>& bottoms, double left,
                 const std::vector<double>& rights) {
  std::string result;
  // rights is read by the index of bottoms and must be at least as long.
  for (size_t i = 0; i < bottoms.size(); ++i)
    result += Rectangle(left, bottoms[i], rights[i], bottoms[i] + 0.48);
  return result;
}

std::vector<TPoint> Star() {
  std::vector<TPoint> points;
  for (int i = 0; i < 10; ++i) {
    // Starts at the top and turns 36 degrees a step, alternating tips and notches; i = 0 gives
    // (3.84, 8), the middle of the square's top edge.
    const double angle = 3.14159265358979 / 2 + i * 3.14159265358979 / 5;
    const double r = i % 2 == 0 ? 3.84 : 1.6;
    points.push_back({3.84 + r * std::cos(angle), 4.16 + r * std::sin(angle)});
  }
  return points;
}

// An arrow from the tail's centre to the tip: shaft and head widths.
std::vector<TPoint> Arrow(TPoint tail, TPoint tip, double shaft, double head, double headLength) {
  // Tail and tip must differ, or the divisions by length below fail.
  const double dx = tip.X - tail.X, dy = tip.Y - tail.Y, length = std::hypot(dx, dy);
  // u points along the arrow, n to its left; at() offsets a point sideways along n.
  const double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
  const TPoint base{tip.X - ux * headLength, tip.Y - uy * headLength};
  auto at = [&](TPoint p, double side) { return TPoint{p.X + nx * side, p.Y + ny * side}; };
  // Goes up the left side to the tip and back down the right side.
  return {at(tail, shaft / 2), at(base, shaft / 2),  at(base, head / 2),  tip,
          at(base, -head / 2), at(base, -shaft / 2), at(tail, -shaft / 2)};
}

std::map<std::string, std::string, std::less<>> MakeIcons() {
  std::map<std::string, std::string, std::less<>> icons;
  // This icon and the next are written out in full and repeat the text of kLayer, so a change
  // there has to be made here too. Their outlines use the nonzero f: inner and outer contours run
  // in opposite directions, which leaves the middle open.
  icons["Insert"] =
      "3.84 8 m 7.68 0.8 l 0 0.8 l h f* Q q 0 0.32 7.68 7.68 re W n 0.0039216 0.0039216 "
      "0.0039216 rg /%s gs 3.84 6.98 m 6.8808 1.28 l 0.7992 1.28 l 3.84 6.98 l 3.84 8 m 0 0.8 l "
      "7.68 0.8 l 3.84 8 l h f Q";
  icons["RightPointer"] =
      "7.68 4.16 m 0.48 0.32 l 1.92 4.16 l 0.48 8 l h f* Q q 0 0.32 7.68 7.68 re W n 0.0039216 "
      "0.0039216 0.0039216 rg /%s gs 1.3752 6.9776 m 6.66 4.16 l 1.38 1.3424 l 2.3736 3.9824 l "
      "2.4384 4.1504 l 2.3736 4.3184 l 1.38 6.9584 l 0.48 8 m 1.92 4.16 l 0.48 0.32 l 7.68 4.16 "
      "l 0.48 8 l h f Q";
  const std::vector<TPoint> check = {{3.21, 0.72}, {0, 3.29}, {1.21, 4.80},
                                     {2.84, 3.50}, {6.12, 8}, {7.68, 6.86}};
  icons["Check"] = Icon(Polygon(check), {Polygon(check) + Inset(check)});
  const std::vector<TPoint> bubble = {{0.48, 8},    {7.2, 8},    {7.68, 7.52}, {7.68, 2.24},
                                      {7.2, 1.76},  {2.4, 1.76}, {0.96, 0.32}, {0.96, 1.76},
                                      {0.48, 1.76}, {0, 2.24},   {0, 7.52}};
  icons["Comment"] =
      Icon(Polygon(bubble), {Polygon(bubble) + Inset(bubble), Bars({5.6}, 1.44, {5.76}),
                             Bars({4.64}, 1.44, {4.8}), Bars({3.68}, 1.44, {5.76})});
  const std::string plus = Polygon({{3.36, 1.92},
                                    {4.32, 1.92},
                                    {4.32, 3.68},
                                    {5.76, 3.68},
                                    {5.76, 4.64},
                                    {4.32, 4.64},
                                    {4.32, 6.4},
                                    {3.36, 6.4},
                                    {3.36, 4.64},
                                    {1.92, 4.64},
                                    {1.92, 3.68},
                                    {3.36, 3.68}});
  // The plus lies wholly inside the disc, so the even-odd fill cuts it out. The two circles of the
  // detail leave a ring 0.48 wide.
  icons["CrossHairs"] =
      Icon(Circle(3.84, 4.16, 3.84) + plus, {Circle(3.84, 4.16, 3.84) + Circle(3.84, 4.16, 3.36)});
  // c and cy are the centre of the icon square and s is half its side. d is both the cut at the
  // corners and the depth of the notches from the centre, which keeps the arms' edges at 45
  // degrees: (1.46, 0.32) to (3.84, 2.7).
  const double d = 1.46, c = 3.84, cy = 4.16, s = 3.84;
  const std::vector<TPoint> cross = {{c - s, cy - s + d}, {c - s + d, cy - s}, {c, cy - d},
                                     {c + s - d, cy - s}, {c + s, cy - s + d}, {c + d, cy},
                                     {c + s, cy + s - d}, {c + s - d, cy + s}, {c, cy + d},
                                     {c - s + d, cy + s}, {c - s, cy + s - d}, {c - d, cy}};
  icons["Cross"] = Icon(Polygon(cross), {Polygon(cross) + Inset(cross, 0.4)});
  // The body is a ring from 1.92 to 3.84. The four circles of the detail give two bands, 3.36 to
  // 3.84 and 1.92 to 2.4, one along each edge of it.
  icons["Circle"] =
      Icon(Circle(c, cy, 3.84) + Circle(c, cy, 1.92),
           {Circle(c, cy, 3.84) + Circle(c, cy, 3.36) + Circle(c, cy, 2.4) + Circle(c, cy, 1.92)});
  const std::string question = Polygon({{2.4, 5.28},
                                        {2.64, 6.24},
                                        {3.36, 6.72},
                                        {4.56, 6.72},
                                        {5.28, 6.0},
                                        {5.28, 5.04},
                                        {4.32, 4.32},
                                        {4.32, 3.36},
                                        {3.36, 3.36},
                                        {3.36, 4.56},
                                        {4.32, 5.28},
                                        {4.32, 5.76},
                                        {3.6, 5.76},
                                        {3.36, 5.28}}) +
                               Rectangle(3.36, 1.92, 4.32, 2.88);
  icons["Help"] = Icon(Circle(c, cy, 3.84) + question, {Circle(c, cy, 3.84) + Circle(c, cy, 3.36)});
  // The shaft reaches up to 4.0 while the large circle starts at 3.74, so an even-odd fill would
  // leave that overlap empty. The body therefore uses the nonzero f, and the small circle runs
  // clockwise to remain a hole.
  const std::string key = Circle(c, 5.84, 2.1) + Circle(c, 5.84, 0.48, true) +
                          Rectangle(3.36, 0.32, 4.32, 4.0) + Rectangle(4.32, 0.8, 5.28, 1.44) +
                          Rectangle(4.32, 1.92, 5.04, 2.56);
  icons["Key"] =
      std::string(key) + "f Q " + kLayer + Circle(c, 5.84, 2.1) + Circle(c, 5.84, 1.62) + "f* Q";
  const std::vector<TPoint> triangle = {{3.84, 8}, {6.24, 3.2}, {1.44, 3.2}};
  // The pieces touch along their edges but do not overlap, since the even-odd fill of the layer
  // would leave an overlap unpainted.
  const std::string letters = Rectangle(1.44, 0.48, 1.92, 2.4) + Rectangle(3.36, 0.48, 3.84, 2.4) +
                              Polygon({{1.92, 2.4}, {2.4, 2.4}, {3.36, 0.48}, {2.88, 0.48}}) +
                              Rectangle(4.32, 0.48, 4.8, 2.4) + Rectangle(4.8, 1.44, 5.76, 1.92) +
                              Rectangle(4.8, 2.4, 5.76, 2.88);
  icons["NewParagraph"] =
      Icon(Polygon(triangle), {Polygon(triangle) + Inset(triangle, 0.6), letters});
  const std::string pilcrow = Circle(2.88, 6.08, 1.92) + Rectangle(2.88, 7.04, 5.76, 8) +
                              Rectangle(2.4, 0.32, 3.84, 8) + Rectangle(4.32, 0.32, 5.76, 8);
  // Assembled without Icon because the body's parts overlap and need the nonzero f. Each detail
  // bar is 0.48 wide and centred in a stem 1.44 wide.
  icons["Paragraph"] = pilcrow + "f Q " + kLayer + Rectangle(2.88, 0.8, 3.36, 7.52) +
                       Rectangle(4.8, 0.8, 5.28, 7.52) + "f* Q";
  // The head starts at x = 4.32 and spans y from 2.24 to 6.08; the shaft spans 3.68 to 4.64. All
  // of it fits inside the disc, which it is cut out of.
  const std::vector<TPoint> right = Arrow({1.92, 4.16}, {5.76, 4.16}, 0.96, 3.84, 1.44);
  icons["RightArrow"] =
      Icon(Circle(c, cy, 3.84) + Polygon(right), {Circle(c, cy, 3.84) + Circle(c, cy, 3.36)});
  const std::vector<TPoint> star = Star();
  icons["Star"] = Icon(Polygon(star), {Polygon(star) + Inset(star, 0.6)});
  const std::vector<TPoint> up = {{3.852, 8},  {7.2, 3.68}, {5.28, 3.68}, {5.28, 0.32},
                                  {2.4, 0.32}, {2.4, 3.68}, {0.48, 3.68}};
  icons["UpArrow"] = Icon(Polygon(up), {Polygon(up) + Inset(up)});
  const std::vector<TPoint> upLeft = Arrow({6.72, 1.28}, {0.48, 7.52}, 2.72, 5.6, 3.6);
  icons["UpLeftArrow"] = Icon(Polygon(upLeft), {Polygon(upLeft) + Inset(upLeft)});
  // Inset measures its band towards the corners, so this frame comes out thinner than 0.48: about
  // 0.32 at the sides and 0.36 at top and bottom.
  const std::vector<TPoint> sheet = {{0.48, 0.32}, {7.2, 0.32}, {7.2, 8}, {0.48, 8}};
  icons[std::string(TdxPDFAnnotationIcons::DefaultIconName)] =
      Icon(Polygon(sheet),
           {Polygon(sheet) + Inset(sheet), Bars({5.6}, 1.92, {5.76}), Bars({4.64}, 1.92, {5.76}),
            Bars({3.68}, 1.92, {5.76}), Bars({2.72}, 1.92, {5.76})});
  return icons;
}

}  // namespace

const std::string* TdxPDFAnnotationIcons::Find(std::string_view name) {
  // Initialised once even when threads race for the first call. The map is not modified later, so
  // returned pointers stay valid until the program's statics are destroyed.
  static const std::map<std::string, std::string, std::less<>> icons = MakeIcons();
  // std::less<> lets the string_view be compared directly, without a temporary string; the match
  // is exact and case-sensitive.
  auto found = icons.find(name);
  return found != icons.end() ? &found->second : nullptr;
}
