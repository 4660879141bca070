#include "platform/gp_convex_fill.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gp_bitmap.h"
#include "platform/gp_path.h"
#include "platform/gp_premultiplied.h"
#include "platform/gp_region.h"

namespace {

struct TBox {
  int Left, Top, Width, Height;
};

// Signed area of each edge, pixel by pixel, added into the accumulation
// rows; a running sum along a row gives its coverage (exact for a polygon
// that does not overlap itself).
void AccumulateEdge(float* cells, const TBox& box, double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  double dir = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -1;
  }
  const int stride = box.Width;
  // Rounding may stray past the box; the cells hold one column to spare.
  const double maxX = stride - 2;
  x0 = std::clamp(x0, 0.0, maxX);
  x1 = std::clamp(x1, 0.0, maxX);
  const double dxdy = (x1 - x0) / (y1 - y0);
  double x = x0;
  const int rowEnd = std::min(box.Height, static_cast<int>(std::ceil(y1)));
  for (int y = std::max(0, static_cast<int>(y0)); y < rowEnd; ++y) {
    float* row = cells + static_cast<size_t>(y) * stride;
    double dy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
    double xnext = std::clamp(x + dxdy * dy, 0.0, maxX);
    double d = dy * dir;
    double left = std::min(x, xnext), right = std::max(x, xnext);
    double leftFloor = std::floor(left);
    int li = static_cast<int>(leftFloor);
    double rightCeil = std::ceil(right);
    int ri = static_cast<int>(rightCeil);
    if (ri <= li + 1) {
      double middle = 0.5 * (x + xnext) - leftFloor;
      row[li] += static_cast<float>(d - d * middle);
      row[li + 1] += static_cast<float>(d * middle);
    } else {
      double s = 1 / (right - left);
      double lf = left - leftFloor;
      double a0 = 0.5 * s * (1 - lf) * (1 - lf);
      double rf = right - rightCeil + 1;
      double am = 0.5 * s * rf * rf;
      row[li] += static_cast<float>(d * a0);
      if (ri == li + 2) {
        row[li + 1] += static_cast<float>(d * (1 - a0 - am));
      } else {
        double a1 = s * (1.5 - lf);
        row[li + 1] += static_cast<float>(d * (a1 - a0));
        for (int xi = li + 2; xi < ri - 1; ++xi) row[xi] += static_cast<float>(d * s);
        double a2 = a1 + (ri - li - 3) * s;
        row[ri - 1] += static_cast<float>(d * (1 - a2 - am));
      }
      row[ri] += static_cast<float>(d * am);
    }
    x = xnext;
  }
}

// Coverage 0..255 of each pixel of the box.
void CoverAntialiased(std::span<const TdxPointF> polygon, const TBox& box,
                      std::vector<uint8_t>& coverage) {
  thread_local std::vector<float> cells;
  // One column more: the last edge cell of a row may spill past the box.
  const TBox cellBox{box.Left, box.Top, box.Width + 1, box.Height};
  cells.assign(static_cast<size_t>(cellBox.Width) * cellBox.Height, 0.0f);
  TdxPointF previous = polygon.back();
  for (TdxPointF p : polygon) {
    AccumulateEdge(cells.data(), cellBox, previous.X - box.Left, previous.Y - box.Top,
                   p.X - box.Left, p.Y - box.Top);
    previous = p;
  }
  for (int y = 0; y < box.Height; ++y) {
    const float* row = cells.data() + static_cast<size_t>(y) * cellBox.Width;
    uint8_t* out = coverage.data() + static_cast<size_t>(y) * box.Width;
    float sum = 0;
    for (int x = 0; x < box.Width; ++x) {
      sum += row[x];
      float a = std::min(1.0f, std::fabs(sum));
      out[x] = static_cast<uint8_t>(a * 255 + 0.5f);
    }
  }
}

// The pixels whose centres the polygon holds, ties as Cairo breaks them
// on straight edges: rows whose centres lie from the top edge up to, not on,
// the bottom one, and in a row from the left edge up to the right one.
void CoverAliased(std::span<const TdxPointF> polygon, const TBox& box,
                  std::vector<uint8_t>& coverage) {
  std::fill(coverage.begin(), coverage.end(), uint8_t(0));
  for (int y = 0; y < box.Height; ++y) {
    double centre = box.Top + y + 0.5;
    double left = INFINITY, right = -INFINITY;
    TdxPointF previous = polygon.back();
    for (TdxPointF p : polygon) {
      double ya = previous.Y, yb = p.Y;
      if ((ya <= centre && centre < yb) || (yb <= centre && centre < ya)) {
        double x = previous.X + (centre - ya) * (p.X - previous.X) / (yb - ya);
        left = std::min(left, x);
        right = std::max(right, x);
      }
      previous = p;
    }
    if (!(left < right)) continue;
    int first = static_cast<int>(std::ceil(left - 0.5)) - box.Left;
    int last = static_cast<int>(std::ceil(right - 0.5)) - box.Left;
    first = std::max(first, 0);
    last = std::min(last, box.Width);
    uint8_t* out = coverage.data() + static_cast<size_t>(y) * box.Width;
    for (int x = first; x < last; ++x) out[x] = 255;
  }
}

}  // namespace

bool TdxGPConvexFill::Fill(TdxGPBitmap& bitmap, const TdxGPRegion* clip,
                           std::span<const TdxPointF> polygon, TdxAlphaColor color,
                           bool antialias) {
  if (polygon.size() < 3 || polygon.size() > MaxPoints) return false;
  // On the grid of Cairo's fixed-point numbers, so that ties on pixel
  // centres fall as Cairo lets them.
  TdxPointF snapped[MaxPoints];
  for (size_t i = 0; i < polygon.size(); ++i)
    snapped[i] =
        TdxPointF(std::round(polygon[i].X * 256) / 256, std::round(polygon[i].Y * 256) / 256);
  polygon = std::span<const TdxPointF>(snapped, polygon.size());
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (TdxPointF p : polygon) {
    // Also keeps the box's integer corners in range.
    if (!(std::fabs(p.X) <= TdxGPPath::MaxDeviceCoordinate) ||
        !(std::fabs(p.Y) <= TdxGPPath::MaxDeviceCoordinate))
      return false;
    left = std::min<double>(left, p.X);
    right = std::max<double>(right, p.X);
    top = std::min<double>(top, p.Y);
    bottom = std::max<double>(bottom, p.Y);
  }
  if (right - left > MaxBoxPixels || bottom - top > MaxBoxPixels) return false;
  TBox box{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)), 0, 0};
  box.Width = static_cast<int>(std::ceil(right)) - box.Left + 1;
  box.Height = static_cast<int>(std::ceil(bottom)) - box.Top + 1;
  if (int64_t(box.Width) * box.Height > MaxBoxPixels) return false;
  TdxRect visible{std::max(box.Left, 0), std::max(box.Top, 0),
                  std::min(box.Left + box.Width, bitmap.Width()),
                  std::min(box.Top + box.Height, bitmap.Height())};
  if (visible.Right <= visible.Left || visible.Bottom <= visible.Top) return true;
  // A clip of one rectangle narrows the box; others are asked for their rectangles.
  std::vector<TdxRect> parts;
  if (clip && !clip->IsInfinite() && clip->GetRectCount() == 1) {
    TdxRect bounds = clip->GetBounds();
    visible = {std::max(visible.Left, bounds.Left), std::max(visible.Top, bounds.Top),
               std::min(visible.Right, bounds.Right), std::min(visible.Bottom, bounds.Bottom)};
    if (visible.Right <= visible.Left || visible.Bottom <= visible.Top) return true;
  } else if (clip && !clip->IsInfinite()) {
    parts = clip->GetRects(visible);
    if (parts.empty()) return true;
  }

  thread_local std::vector<uint8_t> coverage;
  coverage.resize(static_cast<size_t>(box.Width) * box.Height);
  if (antialias)
    CoverAntialiased(polygon, box, coverage);
  else
    CoverAliased(polygon, box, coverage);

  cairo_surface_t* surface = bitmap.Surface();
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // Source over with the coverage as mask, row by row of each part.
  const uint32_t source = TdxGPPremultiplied::FromColor(color);
  if (parts.empty()) parts.push_back(visible);
  for (const TdxRect& part : parts)
    for (int y = part.Top; y < part.Bottom; ++y)
      TdxGPPremultiplied::CoverSpan(
          source,
          coverage.data() + static_cast<size_t>(y - box.Top) * box.Width + (part.Left - box.Left),
          reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride) + part.Left,
          part.Right - part.Left);
  cairo_surface_mark_dirty_rectangle(surface, visible.Left, visible.Top,
                                     visible.Right - visible.Left, visible.Bottom - visible.Top);
  return true;
}
