#include "pdf/content/image_painter.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "imaging/imaging_limits.h"
#include "pdf/base/geometry/pdf_color.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/xobject.h"
#include "platform/gp_box_reduction.h"

namespace {

// How much larger, per side and as a share of the image, an opaque image's
// seam-closing underlay is drawn.
constexpr double kImageUnderlay = 0.0008;

// Saturating, NaN-safe float to int.
int ToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// An image whose sides run along the device's axes covers every pixel it
// touches, whole, as the peers draw images: its edges move out to pixel
// boundaries (an edge a hair past one, as rounding leaves it, stays there).
// Other images keep their place.
bool GridFitImagePoints(std::array<TdxPointF, 3>& points) {
  constexpr double kAxisTolerance = 1e-3, kEdgeTolerance = 0.01;
  const bool upright = std::fabs(points[1].Y - points[0].Y) <= kAxisTolerance &&
                       std::fabs(points[2].X - points[0].X) <= kAxisTolerance;
  const bool turned = std::fabs(points[1].X - points[0].X) <= kAxisTolerance &&
                      std::fabs(points[2].Y - points[0].Y) <= kAxisTolerance;
  if (!upright && !turned) return false;
  double minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
  for (const TdxPointF& p : points) {
    minX = std::min<double>(minX, p.X), maxX = std::max<double>(maxX, p.X);
    minY = std::min<double>(minY, p.Y), maxY = std::max<double>(maxY, p.Y);
  }
  // Beyond this every float is whole: nothing to fit.
  if (!(std::fabs(minX) < 1e7 && std::fabs(maxX) < 1e7 && std::fabs(minY) < 1e7 &&
        std::fabs(maxY) < 1e7))
    return false;
  const double left = std::floor(minX + kEdgeTolerance), top = std::floor(minY + kEdgeTolerance);
  const double right = left + std::ceil(maxX - left - kEdgeTolerance);
  const double bottom = top + std::ceil(maxY - top - kEdgeTolerance);
  for (TdxPointF& p : points) {
    p.X = static_cast<float>(p.X - minX < maxX - p.X ? left : std::max(right, left + 1));
    p.Y = static_cast<float>(p.Y - minY < maxY - p.Y ? top : std::max(bottom, top + 1));
  }
  return true;
}

}  // namespace

TdxPDFImagePainter::TdxPDFImagePainter(TdxPDFRenderingInterpreter& renderer,
                                       TdxPDFDocumentImage* image)
    : FRenderer(renderer), FImage(image) {}

TdxPointF TdxPDFImagePainter::At(double u, double v) const {
  TdxPointF across{FPoints[1].X - FPoints[0].X, FPoints[1].Y - FPoints[0].Y};
  TdxPointF down{FPoints[2].X - FPoints[0].X, FPoints[2].Y - FPoints[0].Y};
  return TdxPointF(static_cast<float>(FPoints[0].X + u * across.X + v * down.X),
                   static_cast<float>(FPoints[0].Y + u * across.Y + v * down.Y));
}

std::array<double, 4> TdxPDFImagePainter::VisibleShares() const {
  const TdxRect clip = FRenderer.Graphics()->GetClip()->GetBounds();
  const double ax = double(FPoints[1].X) - FPoints[0].X, ay = double(FPoints[1].Y) - FPoints[0].Y;
  const double bx = double(FPoints[2].X) - FPoints[0].X, by = double(FPoints[2].Y) - FPoints[0].Y;
  const double det = ax * by - ay * bx;
  if (!std::isfinite(det) || det == 0) return {0, 0, 1, 1};
  std::array<double, 4> shares{1, 1, 0, 0};
  for (double x : {double(clip.Left), double(clip.Right)})
    for (double y : {double(clip.Top), double(clip.Bottom)}) {
      const double dx = x - FPoints[0].X, dy = y - FPoints[0].Y;
      const double u = (dx * by - dy * bx) / det, v = (ax * dy - ay * dx) / det;
      shares = {std::min(shares[0], u), std::min(shares[1], v), std::max(shares[2], u),
                std::max(shares[3], v)};
    }
  for (double& share : shares) share = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
  return shares;
}

bool TdxPDFImagePainter::AskVisiblePart(TdxPDFImageParameters& parameters) {
  const TdxPDFImageParameters effective = FImage->GetImageParameters(parameters);
  const TdxSize size = effective.FSize;
  if (size.Width <= TdxImagingLimits::MaxBitmapSide &&
      size.Height <= TdxImagingLimits::MaxBitmapSide)
    return true;
  // Two pixels more on each side, for smoothing and the seam underlay.
  const std::array<double, 4> shares = VisibleShares();
  auto index = [](double share, int length, int margin) {
    const double at = margin < 0 ? std::floor(share * length) : std::ceil(share * length);
    return static_cast<int>(std::clamp(at + margin, 0.0, double(length)));
  };
  const TdxRect window{index(shares[0], size.Width, -2), index(shares[1], size.Height, -2),
                       index(shares[2], size.Width, 2), index(shares[3], size.Height, 2)};
  if (window.Right <= window.Left || window.Bottom <= window.Top) return false;
  parameters = effective;
  parameters.FWindow = window;
  FDecodedSize = size;
  const double left = double(window.Left) / size.Width, right = double(window.Right) / size.Width;
  const double top = double(window.Top) / size.Height, bottom = double(window.Bottom) / size.Height;
  FPoints = {At(left, top), At(right, top), At(left, bottom)};
  const TdxPointF last{FPoints[1].X + FPoints[2].X - FPoints[0].X,
                       FPoints[1].Y + FPoints[2].Y - FPoints[0].Y};
  FBounds = TdxRectF(std::min({FPoints[0].X, FPoints[1].X, FPoints[2].X, last.X}),
                     std::min({FPoints[0].Y, FPoints[1].Y, FPoints[2].Y, last.Y}),
                     std::max({FPoints[0].X, FPoints[1].X, FPoints[2].X, last.X}),
                     std::max({FPoints[0].Y, FPoints[1].Y, FPoints[2].Y, last.Y}));
  return true;
}

void TdxPDFImagePainter::Draw() {
  TdxPDFGraphicsState* state = FRenderer.GraphicsState();
  const TdxPDFTransformationMatrix& ctm = state->TransformMatrix();
  if (static_cast<double>(ctm.A()) * ctm.D() - static_cast<double>(ctm.B()) * ctm.C() == 0) return;
  if (FImage->ImageMask()) {
    if (TdxPDFCustomColorSpace* space = state->NonStrokingColorSpace();
        space && space->MarksNothing())
      return;
  }
  // The image's first row is the top of its unit square.
  FPoints = {FRenderer.ToDevice(ctm.Transform({0, 1})), FRenderer.ToDevice(ctm.Transform({1, 1})),
             FRenderer.ToDevice(ctm.Transform({0, 0}))};
  const std::array<TdxPointF, 3>& points = FPoints;
  for (const TdxPointF& p : points)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
  FGridFitted = GridFitImagePoints(FPoints);
  TdxPointF last{points[1].X + points[2].X - points[0].X, points[1].Y + points[2].Y - points[0].Y};
  FBounds = TdxRectF(std::min({points[0].X, points[1].X, points[2].X, last.X}),
                     std::min({points[0].Y, points[1].Y, points[2].Y, last.Y}),
                     std::max({points[0].X, points[1].X, points[2].X, last.X}),
                     std::max({points[0].Y, points[1].Y, points[2].Y, last.Y}));
  TdxRect clip = FRenderer.Graphics()->GetClip()->GetBounds();
  if (FBounds.Right < clip.Left || FBounds.Left > clip.Right || FBounds.Bottom < clip.Top ||
      FBounds.Top > clip.Bottom)
    return;
  if (FImage->ImageMask() && state->NonStrokingColor().FPattern) {
    // Painted through the mask: what the pattern paints over the image's bounds.
    FMaskBrush = FRenderer.GetPaintBrush(false, FBounds);
    if (!FMaskBrush) return;
  }
  TdxSizeF size = FRenderer.CalculateDeviceSize(ctm, TdxRectF(0, 0, 1, 1));
  FDeviceSize = TdxSize{std::max(1, ToInt(std::ceil(size.Width))),
                        std::max(1, ToInt(std::ceil(size.Height)))};
  TdxPDFImageParameters parameters = TdxPDFImageParameters::Create(FDeviceSize, true, true);
  if (TdxPDFDocumentRepository* repository = FImage->GetRepository()) {
    if (!AskVisiblePart(parameters)) return;
    TdxPDFImageCacheItem item =
        repository->ImageDataStorage().GetImage(FImage, parameters, FRenderer.ExportedPage());
    if (!item.IsNull() && item.FData) item.FData->DrawImage(this);
    return;
  }
  // An image outside any document: its rows decoded for this drawing.
  TdxPDFImageData data = FImage->GetImageData(FImage->GetImageParameters(parameters), true);
  if (data.IsEmpty() ||
      int64_t(data.FSize.Width) * data.FSize.Height > TdxImagingLimits::MaxImagePixels)
    return;
  TdxPDFImageDataRasterCacheItem item(FImage, data, TdxPDFImageDataCache::GetImageRaster(data));
  item.DrawImage(this);
}

bool TdxPDFImagePainter::Prepare(TdxSize imageSize) {
  if (imageSize.Width <= 0 || imageSize.Height <= 0) return false;
  FImageSize = imageSize;
  // Enlarged pixels stay sharp unless the image asks to be smoothed.
  const TdxSize decoded = FDecodedSize.Width > 0 ? FDecodedSize : imageSize;
  bool enlarged = FDeviceSize.Width > decoded.Width || FDeviceSize.Height > decoded.Height;
  FInterpolation = enlarged && !FImage->Interpolate() ? giNearestNeighbor : giBilinear;
  FAlpha = FRenderer.GraphicsState()->Parameters()->NonStrokingColorAlpha();
  FFullAlpha = std::isfinite(FAlpha) && FAlpha >= 1;
  return true;
}

TdxSize TdxPDFImagePainter::ReductionFactors(TdxSize size, double top, double bottom) const {
  const double across =
      std::hypot(double(FPoints[1].X) - FPoints[0].X, double(FPoints[1].Y) - FPoints[0].Y);
  const double down =
      std::hypot(double(FPoints[2].X) - FPoints[0].X, double(FPoints[2].Y) - FPoints[0].Y) *
      (bottom - top);
  auto factor = [](int pixels, double length) {
    const double ratio = length > 0 ? std::floor(pixels / length) : 1;
    return std::isfinite(ratio) ? static_cast<int>(std::clamp(ratio, 1.0, double(pixels))) : 1;
  };
  return {factor(size.Width, across), factor(size.Height, down)};
}

std::unique_ptr<TdxGPBitmap> TdxPDFImagePainter::CreateRowsBitmap(
    const uint8_t* rows, int64_t stride, TdxSize size, TdxPDFPixelFormat format,
    const std::vector<uint32_t>& palette, double top, double bottom, bool& opaque) const {
  opaque = false;
  if (!rows || size.Width <= 0 || size.Height <= 0) return nullptr;
  // Rows drawn at less than half their size either way are averaged down
  // by whole factors as the bitmap is made, so that every pixel counts.
  const TdxSize factors = ReductionFactors(size, top, bottom);
  auto bitmap = [&](TdxGPPixelFormat layout, const uint8_t* data, int64_t dataStride,
                    const std::vector<TdxAlphaColor>& colors) {
    if (factors.Width > 1 || factors.Height > 1)
      return ReduceByBoxes(size.Width, size.Height, layout, data, static_cast<int>(dataStride),
                           colors, factors.Width, factors.Height);
    return TdxGPBitmap::CreateFromData(size.Width, size.Height, layout, data,
                                       static_cast<int>(dataStride), colors);
  };
  auto paletteColor = [&](uint8_t gray) {
    return gray < palette.size() ? palette[gray] : 0xFF000000u | gray * 0x010101u;
  };
  if (!FImage->ImageMask()) {
    bool hasAlpha = false;
    if (format == pfArgb32bpp)
      for (int y = 0; y < size.Height && !hasAlpha; ++y)
        for (int x = 0; x < size.Width && !hasAlpha; ++x)
          hasAlpha = rows[int64_t(y) * stride + int64_t(x) * 4 + 3] != 255;
    opaque = !hasAlpha && FImage->BitsPerComponent() > 1;
    if (format != pfGray8bit)
      return bitmap(format == pfArgb32bpp ? gpf32bppARGB : gpf24bppRGB, rows, stride, {});
    std::vector<TdxAlphaColor> colors(256);
    for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u | paletteColor(uint8_t(i));
    return bitmap(gpf8bppIndexed, rows, stride, colors);
  }
  // The decoded mask is gray: 0 where the fill colour paints. Through a
  // pattern's brush the coverage alone counts (the brush paints with the
  // fill alpha).
  TdxPDFGraphicsState* state = FRenderer.GraphicsState();
  uint8_t r = 0, g = 0, b = 0;
  if (!FMaskBrush) {
    TdxPDFARGBColor fill = TdxPDFARGBColor::Create(state->NonStrokingColor());
    if (fill.IsNull() || state->NonStrokingColor().FPattern) return nullptr;
    r = dxPDFColorChannelToByte(fill.FRed), g = dxPDFColorChannelToByte(fill.FGreen),
    b = dxPDFColorChannelToByte(fill.FBlue);
  }
  if (format == pfGray8bit) {
    std::vector<TdxAlphaColor> ramp(256);
    for (int i = 0; i < 256; ++i)
      ramp[i] = dxMakeAlphaColor(uint8_t(255 - (paletteColor(uint8_t(i)) & 0xFF)), r, g, b);
    return bitmap(gpf8bppIndexed, rows, stride, ramp);
  }
  // A mask in colour rows: its blue byte is the gray.
  TBytes pixels(size_t(size.Width) * size_t(size.Height) * 4);
  for (int y = 0; y < size.Height; ++y) {
    const uint8_t* in = rows + int64_t(y) * stride;
    uint8_t* out = pixels.data() + int64_t(y) * size.Width * 4;
    for (int x = 0; x < size.Width; ++x, out += 4) {
      const int alpha = format == pfArgb32bpp ? in[x * 4 + 3] : 255;
      out[3] = static_cast<uint8_t>((255 - in[x * (format == pfArgb32bpp ? 4 : 3)]) * alpha / 255);
      out[0] = b;
      out[1] = g;
      out[2] = r;
    }
  }
  return bitmap(gpf32bppARGB, pixels.data(), int64_t(size.Width) * 4, {});
}

void TdxPDFImagePainter::DrawPiece(const TdxGPBitmap& bitmap, double top, double bottom,
                                   bool opaque, bool banded) {
  // An opaque piece is first drawn a little larger, sharp: its anti-aliased
  // edge then closes the seam to an abutting image or band instead of
  // showing the page through it. Bands with transparency are drawn without
  // anti-aliasing, so that each pixel belongs to one band.
  TdxGPCanvas& canvas = *FRenderer.Graphics();
  std::array<TdxPointF, 3> piece{At(0, top), At(1, top), At(0, bottom)};
  TdxGPSmoothingScope smoothing(canvas);
  if (opaque && FFullAlpha) {
    // Whole pixels whose centres it covers, as other readers draw images.
    canvas.SetSmoothingMode(false);
    // A grid-fitted image's own edges are on pixel boundaries already.
    const double side = FGridFitted ? 0 : kImageUnderlay;
    const double above = FGridFitted && top <= 0 ? 0 : kImageUnderlay;
    const double below = FGridFitted && bottom >= 1 ? 0 : kImageUnderlay;
    canvas.DrawImage(bitmap,
                     {At(-side, top - above), At(1 + side, top - above), At(-side, bottom + below)},
                     giNearestNeighbor);
    smoothing.Restore();
  } else if (banded) {
    canvas.SetSmoothingMode(false);
  }
  if (FMaskBrush)
    canvas.FillMask(*FMaskBrush, bitmap, piece, FInterpolation);
  else
    canvas.DrawImage(bitmap, piece, FInterpolation,
                     static_cast<float>(std::isfinite(FAlpha) ? FAlpha : 1.0));
}

void TdxPDFImagePainter::DrawImageCacheItem(TdxPDFImageDataRasterCacheItem* item,
                                            const TBytes& data) {
  if (int64_t(data.size()) < item->CalculateBufferSize() || !Prepare(item->Size())) return;
  bool opaque = false;
  std::unique_ptr<TdxGPBitmap> bitmap = CreateRowsBitmap(
      data.data(), item->Stride(), FImageSize, item->PixelFormat(), item->Palette(), 0, 1, opaque);
  if (!bitmap) return;
  FRenderer.PerformRendering(FBounds, [&] { DrawPiece(*bitmap, 0, 1, opaque, false); });
}

void TdxPDFImagePainter::DrawImageCacheItemSection(TdxPDFImageDataSourceCacheItem* item,
                                                   IdxPDFImageScanlineSource* source) {
  if (!source || !Prepare(item->Size())) return;
  // Too large to keep whole: read and drawn in bands of at most the section
  // size, one after another from the top, so that no more is held at once.
  const int64_t stride = item->Stride();
  const int height = FImageSize.Height;
  if (stride <= 0) return;
  const int bandRows = static_cast<int>(
      std::clamp<int64_t>(TdxImagingLimits::ImageSectionBytes / stride, 1, height));
  const bool opaqueImage =
      item->PixelFormat() != pfArgb32bpp && !FImage->ImageMask() && FImage->BitsPerComponent() > 1;
  auto* sections = dynamic_cast<IdxPDFImageSectionScanlineSource*>(source);
  // Bands the clip cannot show are read past, and reading ends after the
  // last one it can (two rows more each way for smoothing).
  const std::array<double, 4> shares = VisibleShares();
  const int64_t firstShown = static_cast<int64_t>(std::floor(shares[1] * height)) - 2;
  const int64_t lastShown = static_cast<int64_t>(std::ceil(shares[3] * height)) + 2;
  TBytes band(size_t(stride) * size_t(bandRows));
  FRenderer.PerformRendering(FBounds, [&] {
    for (int k = 0, first = 0; first < height && !FRenderer.IsCanceled(); ++k, first += bandRows) {
      const int rows = std::min(bandRows, height - first);
      if (first > lastShown) break;
      if (first + rows < firstShown && !sections) {
        source->SkipScanlines(rows, size_t(stride));
        continue;
      }
      std::span<uint8_t> buffer(band.data(), size_t(stride) * size_t(rows));
      if (sections)
        sections->ReadSection(buffer, rows, k);
      else
        source->FillBuffer(buffer, rows);
      if (first + rows < firstShown) continue;
      bool opaque = false;
      std::unique_ptr<TdxGPBitmap> bitmap = CreateRowsBitmap(
          band.data(), stride, {FImageSize.Width, rows}, item->PixelFormat(), item->Palette(),
          double(first) / height, double(first + rows) / height, opaque);
      if (!bitmap) return;
      DrawPiece(*bitmap, double(first) / height, double(first + rows) / height, opaqueImage,
                bandRows < height);
    }
  });
}
