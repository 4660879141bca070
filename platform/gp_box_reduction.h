#pragma once

#include <memory>

#include "platform/gp_bitmap.h"

// The bitmap made smaller by whole factors across and down, each of its
// pixels the average of the block of factorX x factorY pixels it stands for
// (the blocks of the last column and row hold what is left of the bitmap).
// An image drawn at a small fraction of its pixels is reduced so before it
// is interpolated: interpolation reads a few pixels around each device
// pixel and would drop the others. Premultiplied pixels average as they
// should: a transparent pixel adds nothing to the colour.
std::unique_ptr<TdxGPBitmap> ReduceByBoxes(const TdxGPBitmap& bitmap, int factorX, int factorY);
