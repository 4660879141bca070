#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "platform/geometry.h"
#include "platform/gp_brush.h"

struct TdxPDFColor;
class TdxPDFCustomShading;
class TdxPDFRenderingInterpreter;
class TdxPDFShadingPattern;
class TdxPDFTilingPattern;

// Shadings and patterns for the renderer: "sh" painted over the clip, and
// the brushes of pattern colours, made when a path, stroke or text paints
// with them (a shading rendered over the device bounds cut to the clip; a
// tiling pattern's cell rendered once per pattern, colour and matrix into a
// tile repeated through pattern space).
class TdxPDFPatternPainter {
 public:
  // The part of a tiling pattern's space a tile holds, and its pixels.
  struct TTileWindow {
    // Pattern space: the tile's lower-left corner and its extent.
    double Left = 0, Bottom = 0, Width = 1, Height = 1;
    TdxSize Size;
  };

  explicit TdxPDFPatternPainter(TdxPDFRenderingInterpreter& renderer) : FRenderer(renderer) {}

  // The shading over the clip (and its bounding box), transparent where it
  // does not reach.
  void DrawShading(TdxPDFCustomShading* shading);
  // The brush of a pattern colour over the device bounds, painting with the
  // constant alpha as a plain colour's brush does; null paints nothing.
  std::shared_ptr<const TdxGPBrush> CreateBrush(const TdxPDFColor& color, const TdxRectF& bounds,
                                                double alpha);
  // A new export: its tiles are rendered afresh.
  void Reset() {
    FTilingBrushCache.clear();
    FCachedTiles = 0;
  }

 private:
  // The device bounds rounded outwards and cut to the clip, the page and the canvas.
  TdxRect GetPaintableArea(const TdxRectF& bounds) const;
  // Pattern space to device pixels for a pattern of the content being drawn.
  TdxPDFTransformationMatrix GetPatternToDeviceMatrix(const TdxPDFTransformationMatrix& matrix);
  std::shared_ptr<const TdxGPBrush> CreateShadingBrush(TdxPDFShadingPattern* pattern,
                                                       const TdxRectF& bounds, double alpha);
  std::shared_ptr<const TdxGPBrush> CreateTilingBrush(TdxPDFTilingPattern* pattern,
                                                      const TdxPDFColor& color,
                                                      const TdxRectF& bounds, double alpha);

  TdxPDFRenderingInterpreter& FRenderer;
  struct TCachedTile {
    TTileWindow Window;
    std::shared_ptr<const TdxGPBrush> Brush;
  };
  // Tiling brushes of this export by pattern, colour, alpha and pattern matrix:
  // a cell is rendered once however many paths it fills.
  std::map<std::string, std::vector<TCachedTile>> FTilingBrushCache;
  int FCachedTiles = 0;
};
