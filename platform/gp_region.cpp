/*
 * Keeps pixel sets as pixman regions plus a flag for the infinite one, whose pixman region stays
 * empty and must not be consulted. Rectangles become boxes directly; paths are drawn by Cairo into
 * a temporary mask whose covered runs become one-row rectangles. Set operations therefore settle
 * the infinite cases first and only then call pixman.
 */
#include "platform/gp_region.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdip_exception.h"
#include "platform/gp_bitmap.h"
#include "platform/gp_pen.h"

struct TdxGPRegion::TImpl {
  pixman_region32_t Region;
  TImpl() { pixman_region32_init(&Region); }
  ~TImpl() { pixman_region32_fini(&Region); }
};

namespace {

// Pixel coordinates pixman can hold.
constexpr double kMaxPixel = 1 << 30;

// Serves for both the first pixel and the exclusive end, so rectangles sharing an edge neither
// overlap nor leave a gap. An edge at 2.5 gives 2, one at 2.6 gives 3.
int PixelStart(double edge) {
  // The first pixel whose centre (i + 0.5) is at or right of the edge.
  double v = std::ceil(edge - 0.5);
  // Written as a negation so that NaN also ends here instead of reaching the cast.
  if (!(v > -kMaxPixel)) return static_cast<int>(-kMaxPixel);
  return static_cast<int>(std::min(v, kMaxPixel));
}

}  // namespace

TdxGPRegion::TdxGPRegion() : FImpl(std::make_unique<TImpl>()) {}
TdxGPRegion::~TdxGPRegion() = default;

TdxGPRegion::TdxGPRegion(const TdxGPRegion& other)
    : FImpl(std::make_unique<TImpl>()), FInfinite(other.FInfinite) {
  pixman_region32_copy(&FImpl->Region, &other.FImpl->Region);
}

TdxGPRegion& TdxGPRegion::operator=(const TdxGPRegion& other) {
  if (this != &other) {
    pixman_region32_copy(&FImpl->Region, &other.FImpl->Region);
    FInfinite = other.FInfinite;
  }
  return *this;
}

std::unique_ptr<TdxGPRegion> TdxGPRegion::CreateEmpty() {
  auto region = std::make_unique<TdxGPRegion>();
  // A new region is infinite; clearing the flag leaves its empty pixman region to count.
  region->FInfinite = false;
  return region;
}

std::unique_ptr<TdxGPRegion> TdxGPRegion::CreateFromRect(const TdxRect& rect) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return CreateEmpty();
  return CreateFromRects({rect});
}

std::unique_ptr<TdxGPRegion> TdxGPRegion::CreateFromRect(const TdxRectF& rect) {
  // Swapped edges are put in order here, whereas the integer overload takes them as empty. A span
  // from 0.4 to 2.6 becomes 0 to 3, that is pixels 0, 1 and 2.
  double left = std::min(rect.Left, rect.Right), right = std::max(rect.Left, rect.Right);
  double top = std::min(rect.Top, rect.Bottom), bottom = std::max(rect.Top, rect.Bottom);
  return CreateFromRect(
      TdxRect{PixelStart(left), PixelStart(top), PixelStart(right), PixelStart(bottom)});
}

std::unique_ptr<TdxGPRegion> TdxGPRegion::CreateFromRects(const std::vector<TdxRect>& rects) {
  auto region = CreateEmpty();
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(rects.size());
  for (const TdxRect& r : rects) boxes.push_back({r.Left, r.Top, r.Right, r.Bottom});
  // The constructor has already initialised the region, so it is released before being initialised
  // again from the boxes.
  pixman_region32_fini(&region->FImpl->Region);
  pixman_region32_init_rects(&region->FImpl->Region, boxes.data(), static_cast<int>(boxes.size()));
  return region;
}

// Draws the shape aliased into an 8-bit mask over the limits and takes the
// covered pixels row by row.
std::unique_ptr<TdxGPRegion> TdxGPRegion::Rasterize(const TdxRect& limits, const void* shape,
                                                    void (*draw)(cairo_t*, const void*)) {
  int width = limits.Right - limits.Left, height = limits.Bottom - limits.Top;
  if (width <= 0 || height <= 0) return CreateEmpty();
  if (width > TdxGPBitmap::MaxSide || height > TdxGPBitmap::MaxSide)
    throw EdxGdipException("Region too large");
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cairo = cairo_create(mask);
  // Moves the limits' top left corner to the mask's pixel (0, 0); it is added back when the runs
  // are collected.
  cairo_translate(cairo, -limits.Left, -limits.Top);
  // Without antialiasing a pixel is either covered or not, so a nonzero test is enough below.
  cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
  draw(cairo, shape);
  // The status must be read before the context is destroyed; the exception waits until the mask is
  // freed too.
  bool ok = cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cairo);
  // Cairo requires a flush before the surface's pixels are read directly.
  cairo_surface_flush(mask);
  std::vector<TdxRect> rects;
  if (ok) {
    const unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = data + static_cast<int64_t>(y) * stride;
      for (int x = 0; x < width;) {
        if (!row[x]) {
          ++x;
          continue;
        }
        // Gathers a run of covered pixels: a row 0 1 1 0 with the limits' left at 10 gives a
        // rectangle from 11 to 13.
        int start = x;
        while (x < width && row[x]) ++x;
        rects.push_back({start + limits.Left, y + limits.Top, x + limits.Left, y + limits.Top + 1});
      }
    }
  }
  cairo_surface_destroy(mask);
  if (!ok) throw EdxGdipException("Region from path failed");
  return CreateFromRects(rects);
}

namespace {

// Carries the arguments through Rasterize's untyped pointer. Pen is null for a fill, which does
// not read it.
struct TPathShape {
  const TdxGPPath* Path;
  const TdxGPMatrix* Matrix;
  const TdxGPPen* Pen;
};

void FillShape(cairo_t* cairo, const void* data) {
  const auto* shape = static_cast<const TPathShape*>(data);
  // The mask's own translation goes after the path's device points.
  cairo_matrix_t offset;
  // Rasterize has set only a translation, so x0 and y0 hold all of it.
  cairo_get_matrix(cairo, &offset);
  cairo_identity_matrix(cairo);
  TdxGPMatrix m;
  m.Dx = offset.x0;
  m.Dy = offset.y0;
  shape->Path->Replay(cairo, m.Multiply(*shape->Matrix), true);
  cairo_set_fill_rule(cairo, shape->Path->FillMode() == gfmWinding ? CAIRO_FILL_RULE_WINDING
                                                                   : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cairo);
}

// Matrix is not used here: the path is replayed in its own coordinates, shifted only to the mask's
// origin. When the pen's Apply returns false nothing is stroked, and the blank mask yields an
// empty region.
void StrokeShape(cairo_t* cairo, const void* data) {
  const auto* shape = static_cast<const TPathShape*>(data);
  cairo_matrix_t offset;
  cairo_get_matrix(cairo, &offset);
  cairo_identity_matrix(cairo);
  TdxGPMatrix m;
  m.Dx = offset.x0;
  m.Dy = offset.y0;
  shape->Path->Replay(cairo, m, false);
  if (shape->Pen->Apply(cairo, TdxGPMatrix())) cairo_stroke(cairo);
}

}  // namespace

std::unique_ptr<TdxGPRegion> TdxGPRegion::CreateFromPath(const TdxGPPath& path,
                                                         const TdxGPMatrix& matrix,
                                                         const TdxRect& limits) {
  // The shape may live on the stack because Rasterize has finished drawing before it returns.
  TPathShape shape{&path, &matrix, nullptr};
  return Rasterize(limits, &shape, FillShape);
}

std::unique_ptr<TdxGPRegion> TdxGPRegion::CreateFromWidenedPath(const TdxGPPath& path,
                                                                const TdxGPPen& pen,
                                                                const TdxRect& limits) {
  TdxGPMatrix identity;
  TPathShape shape{&path, &identity, &pen};
  return Rasterize(limits, &shape, StrokeShape);
}

bool TdxGPRegion::IsEmpty() const {
  return !FInfinite && !pixman_region32_not_empty(&FImpl->Region);
}

bool TdxGPRegion::Contains(int x, int y) const {
  return FInfinite || pixman_region32_contains_point(&FImpl->Region, x, y, nullptr);
}

TdxRect TdxGPRegion::GetBounds() const {
  // The same limits that PixelStart clamps to, standing for no bounds at all.
  if (FInfinite) return {-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
  if (IsEmpty()) return {};
  const pixman_box32_t* box = pixman_region32_extents(&FImpl->Region);
  return {box->x1, box->y1, box->x2, box->y2};
}

std::vector<TdxRect> TdxGPRegion::GetRects() const {
  std::vector<TdxRect> rects;
  if (FInfinite) return rects;
  int count = 0;
  // The boxes belong to the pixman region, hence the copy.
  const pixman_box32_t* boxes = pixman_region32_rectangles(&FImpl->Region, &count);
  for (int i = 0; i < count; ++i)
    rects.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return rects;
}

std::vector<TdxRect> TdxGPRegion::GetRects(const TdxRect& within) const {
  if (FInfinite) return {within};
  pixman_region32_t part;
  pixman_region32_init(&part);
  // An inverted rectangle would wrap to a huge unsigned size; skipping the call leaves the part
  // empty.
  if (within.Right > within.Left && within.Bottom > within.Top)
    pixman_region32_intersect_rect(&part, &FImpl->Region, within.Left, within.Top,
                                   static_cast<unsigned>(within.Right - within.Left),
                                   static_cast<unsigned>(within.Bottom - within.Top));
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&part, &count);
  std::vector<TdxRect> rects;
  for (int i = 0; i < count; ++i)
    rects.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  pixman_region32_fini(&part);
  return rects;
}

int TdxGPRegion::GetRectCount() const {
  // An infinite region also counts 0, so a zero count does not prove the region empty; IsEmpty
  // does.
  return FInfinite ? 0 : pixman_region32_n_rects(&FImpl->Region);
}

void TdxGPRegion::Intersect(const TdxGPRegion& other) {
  if (other.FInfinite) return;
  // This region's pixman part is empty while it is infinite, so intersecting it would wrongly give
  // nothing; the result is simply the other region.
  if (FInfinite) {
    *this = other;
    return;
  }
  pixman_region32_intersect(&FImpl->Region, &FImpl->Region, &other.FImpl->Region);
}

void TdxGPRegion::Union(const TdxGPRegion& other) {
  if (FInfinite) return;
  // The flag has to be taken over, since the other's pixman region would add no pixels.
  if (other.FInfinite) {
    *this = other;
    return;
  }
  pixman_region32_union(&FImpl->Region, &FImpl->Region, &other.FImpl->Region);
}

void TdxGPRegion::Translate(int dx, int dy) {
  if (!FInfinite) pixman_region32_translate(&FImpl->Region, dx, dy);
}
