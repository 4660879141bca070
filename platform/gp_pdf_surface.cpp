/*
 * Writes a PDF file through a Cairo surface, one page at a time. StartPage sets the page's size
 * and scale, drawing follows on the surface, EndPage emits the page, and Finish completes the
 * file. Cairo keeps its errors in the surface's status, which Check turns into exceptions.
 */
#include "platform/gp_pdf_surface.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

#include "platform/gdip_exception.h"

TdxGPPdfSurface::TdxGPPdfSurface(const std::string& fileName) {
  // The first page sets its own size before anything is drawn.
  FSurface = cairo_pdf_surface_create(fileName.c_str(), 612, 792);
  // Cairo returns an error surface rather than null. It is released here because the destructor
  // does not run when a constructor throws.
  if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
    std::string message = cairo_status_to_string(cairo_surface_status(FSurface));
    cairo_surface_destroy(FSurface);
    throw EdxGdipException(message);
  }
}

TdxGPPdfSurface::~TdxGPPdfSurface() {
  cairo_surface_destroy(FSurface);
}

void TdxGPPdfSurface::Check() const {
  if (cairo_status_t status = cairo_surface_status(FSurface); status != CAIRO_STATUS_SUCCESS)
    throw EdxGdipException(cairo_status_to_string(status));
}

void TdxGPPdfSurface::StartPage(int width, int height, double resolution) {
  // The negated comparison also refuses NaN.
  if (width < 1 || height < 1 || !(resolution > 0) || !std::isfinite(resolution))
    throw EdxGdipException("Invalid parameter");
  // Points per pixel: at 96 pixels per inch this is 0.75, so 800 pixels become 600 points.
  double points = 72 / resolution;
  cairo_pdf_surface_set_size(FSurface, width * points, height * points);
  // Canvases draw in device pixels; what Cairo must rasterise is rasterised at
  // their resolution.
  cairo_surface_set_device_scale(FSurface, points, points);
  cairo_surface_set_fallback_resolution(FSurface, resolution, resolution);
  FWidth = width;
  FHeight = height;
  Check();
}

void TdxGPPdfSurface::EndPage() {
  cairo_surface_show_page(FSurface);
  Check();
}

// Call this before destruction to learn of errors in completing the file, as the destructor
// reports none.
void TdxGPPdfSurface::Finish() {
  cairo_surface_finish(FSurface);
  Check();
}
