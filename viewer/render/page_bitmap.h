#pragma once

#include <QImage>
#include <memory>

class TdxGPBitmap;

// The canvas's bitmap as an image for the screen, without a copy: Cairo's
// ARGB32 is QImage's ARGB32_Premultiplied, and the image takes ownership of
// the bitmap, which it frees with its last shared copy. The device pixel
// ratio says how many bitmap pixels make a logical pixel.
QImage WrapPageBitmap(std::unique_ptr<TdxGPBitmap> bitmap, double devicePixelRatio = 1);
