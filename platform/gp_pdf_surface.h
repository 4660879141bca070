#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

// A PDF file drawn page by page through vector canvases (TdxGPVectorCanvas):
// each page is given in device pixels at a resolution and measures them in
// points. Failures raise EdxGdipException.
class TdxGPPdfSurface {
 public:
  explicit TdxGPPdfSurface(const std::string& fileName);
  ~TdxGPPdfSurface();
  TdxGPPdfSurface(const TdxGPPdfSurface&) = delete;
  TdxGPPdfSurface& operator=(const TdxGPPdfSurface&) = delete;

  // The next page, before a canvas is made for it; resolution in pixels per inch.
  void StartPage(int width, int height, double resolution);
  // Ends the page after its canvases are gone.
  void EndPage();
  // Writes the rest of the file; the surface draws nothing more.
  void Finish();

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  cairo_surface_t* Surface() const { return FSurface; }

 private:
  void Check() const;

  cairo_surface_t* FSurface = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};
