/*
 * Puts a QImage around a finished canvas bitmap's own pixels, and gives a null image for a null
 * bitmap.
 */
#include "viewer/render/page_bitmap.h"

#include <cairo.h>

#include "platform/gp_bitmap.h"

QImage WrapPageBitmap(std::unique_ptr<TdxGPBitmap> bitmap, double devicePixelRatio) {
  if (!bitmap) return QImage();
  // Cairo requires a flush before its pixels are read directly, or pending drawing could be
  // missing.
  bitmap->Flush();
  cairo_surface_t* surface = bitmap->Surface();
  uchar* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int width = bitmap->Width(), height = bitmap->Height();
  TdxGPBitmap* owned = bitmap.release();
  QImage image(
      data, width, height, stride, QImage::Format_ARGB32_Premultiplied,
      [](void* info) { delete static_cast<TdxGPBitmap*>(info); }, owned);
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}
