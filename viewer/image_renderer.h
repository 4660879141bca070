#pragma once

#include "pdf/content/rendering_interpreter.h"

// A graphics device that draws only a page's images: text, paths,
// shadings and clips are skipped, so what is left is what the images show.
class TdxPDFImageRenderer : public TdxPDFGraphicsDevice {
 public:
  TdxPDFImageRenderer() : TdxPDFGraphicsDevice(true) {}
  void FillPaths(bool) override {}
  void StrokePaths() override {}
  void DrawShading(TdxPDFCustomShading*) override {}

 protected:
  void DrawString(const TdxPDFStringData&) override {}
  void DrawType3String(const TdxPDFStringData&) override {}
  void IntersectClip() override {}
};
