#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/color.h"
#include "platform/gp_bitmap.h"

// A bitmap of rows (as TdxGPBitmap::CreateFromData takes them) made smaller
// by whole factors across and down, each of its pixels the average of the
// block of factorX x factorY pixels it stands for (the blocks of the last
// column and row hold what is left of the rows). An image drawn at a small
// fraction of its pixels is reduced so before it is interpolated:
// interpolation reads a few pixels around each device pixel and would drop
// the others. Pixels are averaged premultiplied, so that a transparent one
// adds nothing to the colour; the rows are read once, and no bitmap of
// their full size is made.
std::unique_ptr<TdxGPBitmap> ReduceByBoxes(int width, int height, TdxGPPixelFormat format,
                                           const uint8_t* data, int stride,
                                           const std::vector<TdxAlphaColor>& palette, int factorX,
                                           int factorY);
