#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ft_face.h"
#include "platform/geometry.h"
#include "platform/gp_path.h"

// Glyphs of one face at one size and slant: each glyph index at its origin
// in canvas space; the matrix takes the em square (y up) to canvas space,
// its translation ignored.
struct TdxGPGlyphRun {
  struct TGlyph {
    uint32_t Index = 0;
    TdxPointF Origin;
  };
  std::shared_ptr<const TdxFTFace> Face;
  TdxGPMatrix FontMatrix;
  std::vector<TGlyph> Glyphs;
  // Each glyph's text in UTF-8, for a canvas that keeps text (KeepsText);
  // empty when not given.
  std::vector<std::string> Texts;

  // The font matrix under the canvas transform, rounded so that runs whose
  // sizes differ by less than a thousandth of a pixel share one set of
  // rasterised glyphs; none when the run cannot be drawn (no face, a flat
  // matrix, glyphs under a pixel's thousandth or beyond any page).
  std::optional<TdxGPMatrix> GetDeviceFontMatrix(const TdxGPMatrix& matrix) const;
  // The size of a glyph matrix's em in pixels (the matrix's Frobenius norm).
  static double EmPixels(const TdxGPMatrix& m);
};
