#include "pdf/content/shadings/shading_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/imaging_limits.h"
#include "pdf/base/geometry/pdf_color.h"
#include "pdf/content/content_limits.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/gradient_shadings.h"
#include "platform/bytes.h"
#include "platform/gp_bitmap.h"

// Matrix

TdxPDFShadingMatrix TdxPDFShadingMatrix::Create(const TdxPDFTransformationMatrix& m) {
  return {m.A(), m.B(), m.C(), m.D(), m.E(), m.F()};
}

TdxPDFShadingMatrix TdxPDFShadingMatrix::Then(const TdxPDFShadingMatrix& n) const {
  return {A * n.A + B * n.C, A * n.B + B * n.D,       C * n.A + D * n.C,
          C * n.B + D * n.D, E * n.A + F * n.C + n.E, E * n.B + F * n.D + n.F};
}

TdxPDFShadingMatrix TdxPDFShadingMatrix::Inverse() const {
  double det = Determinant();
  if (det == 0 || !std::isfinite(det)) return {};
  return {D / det, -B / det, -C / det, A / det, (C * F - D * E) / det, (B * E - A * F) / det};
}

TdxPointF TdxPDFShadingMatrix::Transform(double x, double y) const {
  return TdxPointF(static_cast<float>(A * x + C * y + E), static_cast<float>(B * x + D * y + F));
}

namespace {

using TRGB = std::array<uint8_t, 3>;

TRGB ToBytes(const TdxPDFColor& color) {
  TdxPDFARGBColor argb = TdxPDFARGBColor::Create(color);
  return {dxPDFColorChannelToByte(argb.FRed), dxPDFColorChannelToByte(argb.FGreen),
          dxPDFColorChannelToByte(argb.FBlue)};
}

// std::lround of a value from 0 up to 2^31, without the library call: the
// fraction past the whole part is exact.
size_t RoundHalfAway(double value) {
  const auto whole = static_cast<size_t>(value);
  return whole + (value - static_cast<double>(whole) >= 0.5 ? 1 : 0);
}

// The parameter s of a pixel: 0 at the start of the geometry, 1 at its end,
// already limited to 0..1 where the extensions reach; false where the
// shading does not paint.
class TdxPDFGradientShadingPainter {
 public:
  explicit TdxPDFGradientShadingPainter(const TdxPDFGradientShading& shading)
      : FExtendStart(shading.ExtendX()), FExtendEnd(shading.ExtendY()) {}
  virtual ~TdxPDFGradientShadingPainter() = default;
  // A point of shading space.
  virtual bool GetParameter(double x, double y, double& s) const = 0;

 protected:
  bool Accept(double s) const {
    return std::isfinite(s) && (s >= 0 || FExtendStart) && (s <= 1 || FExtendEnd);
  }
  bool FExtendStart;
  bool FExtendEnd;
};

// Along the axis: s is the projection on it.
class TdxPDFAxialShadingPainter final : public TdxPDFGradientShadingPainter {
 public:
  explicit TdxPDFAxialShadingPainter(const TdxPDFAxialShading& shading)
      : TdxPDFGradientShadingPainter(shading) {
    FX0 = shading.StartPoint().X;
    FY0 = shading.StartPoint().Y;
    FDx = static_cast<double>(shading.EndPoint().X) - FX0;
    FDy = static_cast<double>(shading.EndPoint().Y) - FY0;
    FLength2 = FDx * FDx + FDy * FDy;
  }
  bool GetParameter(double x, double y, double& s) const override {
    // An axis of no length has no direction: nothing is painted.
    if (!(FLength2 > 0)) return false;
    s = ((x - FX0) * FDx + (y - FY0) * FDy) / FLength2;
    if (!Accept(s)) return false;
    s = std::clamp(s, 0.0, 1.0);
    return true;
  }

 private:
  double FX0, FY0, FDx, FDy, FLength2;
};

// The circles c(s) = c0 + s (c1 - c0), r(s) = r0 + s (r1 - r0): the largest s
// whose circle passes through the point with r(s) >= 0.
class TdxPDFRadialShadingPainter final : public TdxPDFGradientShadingPainter {
 public:
  explicit TdxPDFRadialShadingPainter(const TdxPDFRadialShading& shading)
      : TdxPDFGradientShadingPainter(shading) {
    FX0 = shading.StartPoint().X;
    FY0 = shading.StartPoint().Y;
    FR0 = shading.StartRadius();
    FCdx = static_cast<double>(shading.EndPoint().X) - FX0;
    FCdy = static_cast<double>(shading.EndPoint().Y) - FY0;
    FDr = shading.EndRadius() - FR0;
    FA = FCdx * FCdx + FCdy * FCdy - FDr * FDr;
    // Circles that touch the family's cone tangentially: one root only.
    double scale = FCdx * FCdx + FCdy * FCdy + FDr * FDr;
    if (std::fabs(FA) <= 1e-9 * scale) FA = 0;
  }
  bool GetParameter(double x, double y, double& s) const override {
    double px = x - FX0, py = y - FY0;
    double b = px * FCdx + py * FCdy + FR0 * FDr;
    double c = px * px + py * py - FR0 * FR0;
    double roots[2];
    int count = 0;
    if (FA == 0) {
      // Equal circles, or one inside the other touching: a linear equation;
      // coinciding circles (b always 0) paint nothing.
      if (b == 0) return false;
      roots[count++] = c / (2 * b);
    } else {
      double discriminant = b * b - FA * c;
      if (discriminant < 0) return false;
      double root = std::sqrt(discriminant);
      double s1 = (b + root) / FA, s2 = (b - root) / FA;
      roots[count++] = std::max(s1, s2);
      roots[count++] = std::min(s1, s2);
    }
    for (int i = 0; i < count; ++i) {
      double candidate = roots[i];
      if (FR0 + candidate * FDr < 0 || !Accept(candidate)) continue;
      s = std::clamp(candidate, 0.0, 1.0);
      return true;
    }
    return false;
  }

 private:
  double FX0, FY0, FR0, FCdx, FCdy, FDr, FA;
};

std::unique_ptr<TdxPDFGradientShadingPainter> CreatePainter(const TdxPDFCustomShading* shading) {
  if (auto* axial = dynamic_cast<const TdxPDFAxialShading*>(shading))
    return std::make_unique<TdxPDFAxialShadingPainter>(*axial);
  if (auto* radial = dynamic_cast<const TdxPDFRadialShading*>(shading))
    return std::make_unique<TdxPDFRadialShadingPainter>(*radial);
  return nullptr;
}

// The colours at s = i / (count - 1), t running over the Domain.
std::vector<TRGB> CreateColorTable(const TdxPDFGradientShading& shading, int count) {
  std::vector<TRGB> table(static_cast<size_t>(count));
  double t0 = shading.DomainStart(), t1 = shading.DomainEnd();
  for (int i = 0; i < count; ++i) {
    double s = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
    table[static_cast<size_t>(i)] = ToBytes(shading.TransformFunction({t0 + s * (t1 - t0)}));
  }
  return table;
}

}  // namespace

bool TdxPDFShadingPainter::CanPaint(const TdxPDFCustomShading* shading) {
  return shading && shading->IsValid() && CreatePainter(shading) != nullptr;
}

std::unique_ptr<TdxGPBitmap> TdxPDFShadingPainter::CreateBitmap(const TdxPDFShadingInfo& info,
                                                                double& scale) {
  scale = 1;
  auto* shading = dynamic_cast<const TdxPDFGradientShading*>(info.Shading);
  if (!shading || !shading->IsValid()) return nullptr;
  std::unique_ptr<TdxPDFGradientShadingPainter> painter = CreatePainter(shading);
  if (!painter) return nullptr;
  double det = info.Matrix.Determinant();
  if (det == 0 || !std::isfinite(det)) return nullptr;
  int64_t areaWidth = int64_t(info.Area.Right) - info.Area.Left;
  int64_t areaHeight = int64_t(info.Area.Bottom) - info.Area.Top;
  if (areaWidth < 1 || areaHeight < 1) return nullptr;
  int64_t width = areaWidth, height = areaHeight;
  if (width * height > TdxPDFContentLimits::MaxShadingPixels) {
    scale = std::sqrt(static_cast<double>(TdxPDFContentLimits::MaxShadingPixels) /
                      (static_cast<double>(width) * height));
    width = std::max<int64_t>(1, static_cast<int64_t>(std::floor(width * scale)));
    height = std::max<int64_t>(1, static_cast<int64_t>(std::floor(height * scale)));
  }
  if (width > TdxImagingLimits::MaxBitmapSide || height > TdxImagingLimits::MaxBitmapSide)
    return nullptr;

  // Enough samples for one per device pixel along the longest line the area holds.
  double diagonal = std::hypot(static_cast<double>(width), static_cast<double>(height));
  int samples = static_cast<int>(std::clamp(
      diagonal + 2, 16.0, static_cast<double>(TdxPDFContentLimits::MaxShadingColorSamples)));
  std::shared_ptr<const TdxPDFGradientShading::TColorTable> colors =
      shading->GetColorTable(samples, [&] { return CreateColorTable(*shading, samples); });
  const std::vector<TRGB>& table = *colors;
  bool hasBackground = info.NeedDrawBackground && shading->HasBackground();
  TRGB background{};
  if (hasBackground) {
    TdxPDFCustomColorSpace* space = shading->ColorSpace();
    background =
        ToBytes(TdxPDFColor::Create(space->Transform(shading->BackgroundColor().FComponents)));
  }
  bool clipped = shading->HasBBox();
  const TdxPDFRectangle& box = shading->BBox();
  double boxLeft = std::min(box.FLeft, box.FRight), boxRight = std::max(box.FLeft, box.FRight);
  double boxBottom = std::min(box.FBottom, box.FTop), boxTop = std::max(box.FBottom, box.FTop);

  // Bitmap pixel centres to shading space: affine, stepped along each row.
  // Pixels the shading paints are opaque, so premultiplied as they are; the
  // others stay transparent.
  TdxPDFShadingMatrix toShading = info.Matrix.Inverse();
  double step = 1 / scale;
  auto bitmap = std::make_unique<TdxGPBitmap>(static_cast<int>(width), static_cast<int>(height));
  int stride = 0;
  uint32_t* const pixels = bitmap->MutablePixels(stride);
  auto opaque = [](const TRGB& color) {
    return 0xFF000000u | uint32_t(color[0]) << 16 | uint32_t(color[1]) << 8 | color[2];
  };
  const uint32_t backgroundPixel = opaque(background);
  auto paint = [&](const auto& gradient) {
    for (int64_t row = 0; row < height; ++row) {
      double deviceY = info.Area.Top + (row + 0.5) * step;
      double deviceX = info.Area.Left + 0.5 * step;
      double x = toShading.A * deviceX + toShading.C * deviceY + toShading.E;
      double y = toShading.B * deviceX + toShading.D * deviceY + toShading.F;
      double dx = toShading.A * step, dy = toShading.B * step;
      auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + row * stride);
      for (int64_t column = 0; column < width; ++column, x += dx, y += dy) {
        if (clipped && (x < boxLeft || x > boxRight || y < boxBottom || y > boxTop)) continue;
        double s;
        if (gradient.GetParameter(x, y, s))
          out[column] = opaque(table[RoundHalfAway(s * (samples - 1))]);
        else if (hasBackground)
          out[column] = backgroundPixel;
      }
    }
  };
  // Each kind's own loop: the parameter worked out inline.
  if (auto* axial = dynamic_cast<const TdxPDFAxialShadingPainter*>(painter.get()))
    paint(*axial);
  else if (auto* radial = dynamic_cast<const TdxPDFRadialShadingPainter*>(painter.get()))
    paint(*radial);
  else
    paint(*painter);
  bitmap->MarkDirty();
  return bitmap;
}
