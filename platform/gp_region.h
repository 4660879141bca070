#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/gp_path.h"

typedef struct _cairo cairo_t;

class TdxGPPen;

// A set of whole device pixels. A pixel belongs to a shape when its centre
// does. Copies are deep.
class TdxGPRegion {
 public:
  // Every pixel there is.
  TdxGPRegion();
  ~TdxGPRegion();
  TdxGPRegion(const TdxGPRegion& other);
  TdxGPRegion& operator=(const TdxGPRegion& other);

  static std::unique_ptr<TdxGPRegion> CreateEmpty();
  // The pixels whose centres lie in the rectangle (left and top inclusive).
  static std::unique_ptr<TdxGPRegion> CreateFromRect(const TdxRectF& rect);
  static std::unique_ptr<TdxGPRegion> CreateFromRect(const TdxRect& rect);
  // The pixels, inside the limits, whose centres the path (through the
  // transform) encloses by its fill mode.
  static std::unique_ptr<TdxGPRegion> CreateFromPath(const TdxGPPath& path,
                                                     const TdxGPMatrix& matrix,
                                                     const TdxRect& limits);
  // The pixels, inside the limits, that the path stroked with the pen covers.
  static std::unique_ptr<TdxGPRegion> CreateFromWidenedPath(const TdxGPPath& path,
                                                            const TdxGPPen& pen,
                                                            const TdxRect& limits);

  bool IsInfinite() const { return FInfinite; }
  bool IsEmpty() const;
  bool Contains(int x, int y) const;
  // The smallest rectangle holding every pixel; zero for an empty region.
  TdxRect GetBounds() const;
  // The pixels as non-overlapping rectangles (none for an infinite region).
  std::vector<TdxRect> GetRects() const;
  // The rectangles of the part inside the rectangle.
  std::vector<TdxRect> GetRects(const TdxRect& within) const;
  int GetRectCount() const;

  void Intersect(const TdxGPRegion& other);
  void Union(const TdxGPRegion& other);
  void Translate(int dx, int dy);

 private:
  static std::unique_ptr<TdxGPRegion> CreateFromRects(const std::vector<TdxRect>& rects);
  static std::unique_ptr<TdxGPRegion> Rasterize(const TdxRect& limits, const void* shape,
                                                void (*draw)(cairo_t*, const void*));

  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  bool FInfinite = true;
};
