/*
 * Builds a canvas with a PDF surface's size and hands glyph fills to DrawGlyphs.
 */
#include "platform/gp_vector_canvas.h"

TdxGPVectorCanvas::TdxGPVectorCanvas(TdxGPPdfSurface& surface)
    : TdxGPCanvas(surface.Surface(), surface.Width(), surface.Height()) {}

void TdxGPVectorCanvas::FillGlyphs(const TdxGPBrush& brush, const TdxGPGlyphRun& run) {
  DrawGlyphs(brush, run, true);
}
