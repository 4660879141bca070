#pragma once

#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/geometry.h"

// A page as jbig2dec writes it (PBM, 1 = black).
struct TJBIG2Page {
  int Width = 0, Height = 0;
  TBytes Rows;  // (Width + 7) / 8 bytes a row
};

// The page of a binary PBM file; 0 × 0 when it cannot be read.
TJBIG2Page ReadPBM(const std::string& path);

// Pixels of our decoded rows (0 black, width × height) that differ from the
// page's, over the area both cover; the uncovered part of ours must be white.
// Pixels in the ignored rectangles are not compared.
int CountDifferingPixels(const TBytes& ours, int width, int height, const TJBIG2Page& page,
                         const std::vector<TdxRect>& ignored = {});

// Whether a segment of the streams uses a coding method the decoder leaves
// out and refuses the page for: MMR, Huffman tables or stand-alone
// refinement regions.
bool UsesLeftOutFeature(const TBytes& page, const TBytes& globals);

// The page rectangles of the stream's immediate halftone regions, which the
// decoder skips.
std::vector<TdxRect> HalftoneRegions(const TBytes& page);
