#pragma once

#include "platform/gp_canvas.h"
#include "platform/gp_pdf_surface.h"

// The canvas on a page of a PDF surface: glyphs stay text (Cairo embeds
// their fonts, runs carry their text), paths stay paths and images stay
// images. It has no pixels: what needs them (soft-masked and blended
// layers, groups drawn off screen) is drawn on bitmaps first and placed as
// images; knockout groups draw as their objects, each over the other.
class TdxGPVectorCanvas : public TdxGPCanvas {
 public:
  // The surface's current page, in its device pixels.
  explicit TdxGPVectorCanvas(TdxGPPdfSurface& surface);

  bool KeepsText() const override { return true; }
  void FillGlyphs(const TdxGPBrush& brush, const TdxGPGlyphRun& run) override;
};
