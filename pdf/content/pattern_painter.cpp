#include "pdf/content/pattern_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "imaging/imaging_limits.h"
#include "pdf/base/geometry/pdf_color.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/content_reader.h"
#include "pdf/content/drawing_stack.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/content/shadings/shading_painter.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/shading_pattern.h"
#include "platform/scope_exit.h"

namespace {

// The side in device pixels of the blocks of a large canvas that a tile of
// a pattern with a huge step covers.
constexpr int kTileBlock = 1024;

int ToPatternInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

TdxGPMatrix ToGPMatrix(const TdxPDFShadingMatrix& m) {
  TdxGPMatrix result;
  result.M11 = m.A;
  result.M12 = m.B;
  result.M21 = m.C;
  result.M22 = m.D;
  result.Dx = m.E;
  result.Dy = m.F;
  return result;
}

TdxRect Intersect(const TdxRect& a, const TdxRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(const TdxRect& r) {
  return r.Right <= r.Left || r.Bottom <= r.Top;
}

// The device pixels the box covers under the map, rounded outwards.
TdxRect MapBounds(const TdxPDFShadingMatrix& m, const TdxPDFRectangle& box) {
  double xs[4], ys[4];
  const double corners[4][2] = {{box.FLeft, box.FBottom},
                                {box.FRight, box.FBottom},
                                {box.FRight, box.FTop},
                                {box.FLeft, box.FTop}};
  for (int i = 0; i < 4; ++i) {
    xs[i] = m.A * corners[i][0] + m.C * corners[i][1] + m.E;
    ys[i] = m.B * corners[i][0] + m.D * corners[i][1] + m.F;
  }
  return {ToPatternInt(std::floor(*std::min_element(xs, xs + 4))),
          ToPatternInt(std::floor(*std::min_element(ys, ys + 4))),
          ToPatternInt(std::ceil(*std::max_element(xs, xs + 4))),
          ToPatternInt(std::ceil(*std::max_element(ys, ys + 4)))};
}

}  // namespace

// A device that renders a tiling pattern's cells into a tile: the tile's
// pixels are its window of pattern space, and every cell of the grid that
// reaches into the window is drawn, so that overlapping neighbours show as
// they do on the page.
class TdxPDFTilingCellDevice : public TdxPDFRenderingInterpreter {
 public:
  TdxPDFTilingCellDevice(TdxPDFTilingPattern& pattern, const TdxPDFColor& color, double xStep,
                         double yStep, const TdxPDFPatternPainter::TTileWindow& window)
      : FPattern(pattern), FColor(color), FXStep(xStep), FYStep(yStep), FWindow(window) {}

  // Uncoloured cells paint in the pattern colour: their own colours are ignored.
  void SetNonStrokingColor(const TdxPDFColor& color) override {
    if (FPattern.Colored()) TdxPDFRenderingInterpreter::SetNonStrokingColor(color);
  }
  void SetStrokingColor(const TdxPDFColor& color) override {
    if (FPattern.Colored()) TdxPDFRenderingInterpreter::SetStrokingColor(color);
  }
  void SetNonStrokingColorSpace(TdxPDFCustomColorSpace* space) override {
    if (FPattern.Colored()) TdxPDFRenderingInterpreter::SetNonStrokingColorSpace(space);
  }
  void SetStrokingColorSpace(TdxPDFCustomColorSpace* space) override {
    if (FPattern.Colored()) TdxPDFRenderingInterpreter::SetStrokingColorSpace(space);
  }

  // Draws the cell onto the tile as part of the owner's export: its drawing
  // stack and budgets (an Export of its own would start new budgets).
  void Render(TdxPDFRenderingInterpreter& owner, TdxPDFCommandList* commands,
              TdxPDFRenderParameters& parameters, bool printing) {
    ShareDrawingStack(owner);
    SetPrinting(printing);
    FParameters = &parameters;
    FAngle = 0;
    BeginExport();
    // EndExport also when the cell's content raises.
    struct TEnd {
      TdxPDFTilingCellDevice& Device;
      ~TEnd() { Device.EndExport(); }
    } end{*this};
    ExecuteContent(commands);
  }

  void ExecuteContent(TdxPDFCommandList* commands) override {
    if (!commands) return;
    if (!FPattern.Colored()) {
      TdxPDFColor color = TdxPDFColor::Create(FColor.FComponents);
      GraphicsState()->SetNonStrokingColor(color);
      GraphicsState()->SetStrokingColor(color);
      UpdateBrushes();
    }
    const TdxPDFRectangle& box = FPattern.BBox();
    double left = std::min(box.FLeft, box.FRight), right = std::max(box.FLeft, box.FRight);
    double bottom = std::min(box.FBottom, box.FTop), top = std::max(box.FBottom, box.FTop);
    // Pattern space to the tile: the window's corner at the tile's corner.
    double sx = FWindow.Size.Width / FWindow.Width, sy = FWindow.Size.Height / FWindow.Height;
    TdxPDFTransformationMatrix cell =
        TdxPDFTransformationMatrix::Create(sx, 0, 0, sy, -FWindow.Left * sx, -FWindow.Bottom * sy);
    // Cells at (i x, j y) whose boxes reach into the window, one more each
    // way for the edges' smoothing.
    auto range = [](double low, double high, double step) {
      const double limit = TdxPDFContentLimits::MaxPatternCellCopies;
      double first = std::floor(low / step), last = std::ceil(high / step);
      first = std::clamp(first, -limit, limit);
      last = std::clamp(last, first, first + limit);
      return std::pair<int, int>(static_cast<int>(first), static_cast<int>(last));
    };
    auto [firstColumn, lastColumn] =
        range(FWindow.Left - right, FWindow.Left + FWindow.Width - left, FXStep);
    auto [firstRow, lastRow] =
        range(FWindow.Bottom - top, FWindow.Bottom + FWindow.Height - bottom, FYStep);
    int copies = 0;
    for (int j = firstRow; j <= lastRow; ++j)
      for (int i = firstColumn; i <= lastColumn; ++i) {
        if (++copies > TdxPDFContentLimits::MaxPatternCellCopies || IsCanceled()) return;
        DrawCell(commands, cell, i * FXStep, j * FYStep);
      }
  }

 private:
  void DrawCell(TdxPDFCommandList* commands, const TdxPDFTransformationMatrix& cell, double dx,
                double dy) {
    int lock = FGraphicsStateStackLock;
    SaveGraphicsState();
    TransformByCurrentMatrix(TdxPDFTransformationMatrix::Multiply(
        TdxPDFTransformationMatrix::Create(1, 0, 0, 1, dx, dy), cell));
    // Patterns used inside the cell are anchored to the cell's space.
    FTilingTransformMatrix = TdxPDFTransformationMatrix::Create(GraphicsState()->TransformMatrix());
    FGraphicsStateStackLock = GraphicsStateStackCount();
    TdxScopeExit restore([&] {
      FGraphicsStateStackLock = lock;
      while (GraphicsStateStackCount() > lock) RestoreGraphicsState();
    });
    ClipToRectangle(FPattern.BBox());
    ExecuteCommand(commands);
  }

  TdxPDFTilingPattern& FPattern;
  TdxPDFColor FColor;
  double FXStep;
  double FYStep;
  TdxPDFPatternPainter::TTileWindow FWindow;
};

TdxRect TdxPDFPatternPainter::GetPaintableArea(const TdxRectF& bounds) const {
  // The margins added before the clamp: a bound at the int limit stays there.
  TdxRect area{ToPatternInt(std::floor(bounds.Left) - 1), ToPatternInt(std::floor(bounds.Top) - 1),
               ToPatternInt(std::ceil(bounds.Right) + 1),
               ToPatternInt(std::ceil(bounds.Bottom) + 1)};
  TdxGPCanvas* canvas = FRenderer.Graphics();
  if (!canvas) return {};
  area = Intersect(area, canvas->GetClip()->GetBounds());
  area = Intersect(area, FRenderer.RegionLimits());
  return Intersect(area, {0, 0, canvas->Width(), canvas->Height()});
}

TdxPDFTransformationMatrix TdxPDFPatternPainter::GetPatternToDeviceMatrix(
    const TdxPDFTransformationMatrix& matrix) {
  return TdxPDFTransformationMatrix::Multiply(
      TdxPDFTransformationMatrix::Multiply(matrix, FRenderer.TilingTransformMatrix()),
      FRenderer.DeviceTransformMatrix());
}

void TdxPDFPatternPainter::DrawShading(TdxPDFCustomShading* shading) {
  if (!TdxPDFShadingPainter::CanPaint(shading)) return;
  TdxPDFShadingInfo info;
  info.Shading = shading;
  info.Matrix = TdxPDFShadingMatrix::Create(FRenderer.GraphicsState()->TransformMatrix())
                    .Then(TdxPDFShadingMatrix::Create(FRenderer.DeviceTransformMatrix()));
  if (info.Matrix.Determinant() == 0 || !std::isfinite(info.Matrix.Determinant())) return;
  TdxRect clip = FRenderer.Graphics()->GetClip()->GetBounds();
  info.Area =
      GetPaintableArea(TdxRectF(static_cast<float>(clip.Left), static_cast<float>(clip.Top),
                                static_cast<float>(clip.Right), static_cast<float>(clip.Bottom)));
  if (shading->HasBBox()) info.Area = Intersect(info.Area, MapBounds(info.Matrix, shading->BBox()));
  if (IsEmpty(info.Area)) return;
  double scale = 1;
  std::unique_ptr<TdxGPBitmap> bitmap = TdxPDFShadingPainter::CreateBitmap(info, scale);
  if (!bitmap) return;
  TdxRectF area(static_cast<float>(info.Area.Left), static_cast<float>(info.Area.Top),
                static_cast<float>(info.Area.Right), static_cast<float>(info.Area.Bottom));
  double alpha = FRenderer.GraphicsState()->Parameters()->NonStrokingColorAlpha();
  FRenderer.PerformRendering(area, [&] {
    FRenderer.Graphics()->DrawImage(
        *bitmap,
        {TdxPointF(area.Left, area.Top), TdxPointF(area.Right, area.Top),
         TdxPointF(area.Left, area.Bottom)},
        scale == 1 ? giNearestNeighbor : giBilinear,
        static_cast<float>(std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1));
  });
}

std::shared_ptr<const TdxGPBrush> TdxPDFPatternPainter::CreateBrush(const TdxPDFColor& color,
                                                                    const TdxRectF& bounds,
                                                                    double alpha) {
  if (!color.FPattern || FRenderer.IsCanceled()) return nullptr;
  alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
  if (auto* shading = dynamic_cast<TdxPDFShadingPattern*>(color.FPattern))
    return CreateShadingBrush(shading, bounds, alpha);
  if (auto* tiling = dynamic_cast<TdxPDFTilingPattern*>(color.FPattern))
    return CreateTilingBrush(tiling, color, bounds, alpha);
  // A pattern of an unknown kind paints nothing.
  return nullptr;
}

std::shared_ptr<const TdxGPBrush> TdxPDFPatternPainter::CreateShadingBrush(
    TdxPDFShadingPattern* pattern, const TdxRectF& bounds, double alpha) {
  TdxPDFCustomShading* shading = pattern->Shading();
  if (!TdxPDFShadingPainter::CanPaint(shading)) return nullptr;
  TdxPDFShadingInfo info;
  info.Shading = shading;
  info.Matrix = TdxPDFShadingMatrix::Create(GetPatternToDeviceMatrix(pattern->Matrix()));
  if (info.Matrix.Determinant() == 0 || !std::isfinite(info.Matrix.Determinant())) return nullptr;
  info.Area = GetPaintableArea(bounds);
  if (shading->HasBBox()) info.Area = Intersect(info.Area, MapBounds(info.Matrix, shading->BBox()));
  if (IsEmpty(info.Area)) return nullptr;
  info.NeedDrawBackground = true;
  double scale = 1;
  std::unique_ptr<TdxGPBitmap> bitmap = TdxPDFShadingPainter::CreateBitmap(info, scale);
  if (!bitmap) return nullptr;
  bitmap->ScaleOpacity(alpha);
  auto brush = std::make_shared<TdxGPTextureBrush>(
      std::shared_ptr<const TdxGPBitmap>(std::move(bitmap)), gwmClamp);
  TdxGPMatrix transform;
  transform.M11 = transform.M22 = 1 / scale;
  transform.Dx = info.Area.Left;
  transform.Dy = info.Area.Top;
  brush->SetTransform(transform);
  return brush;
}

std::shared_ptr<const TdxGPBrush> TdxPDFPatternPainter::CreateTilingBrush(
    TdxPDFTilingPattern* pattern, const TdxPDFColor& color, const TdxRectF& bounds, double alpha) {
  TdxPDFShadingMatrix toDevice =
      TdxPDFShadingMatrix::Create(GetPatternToDeviceMatrix(pattern->Matrix()));
  if (toDevice.Determinant() == 0 || !std::isfinite(toDevice.Determinant())) return nullptr;
  const TdxPDFRectangle& box = pattern->BBox();
  double boxWidth = std::fabs(static_cast<double>(box.FRight) - box.FLeft);
  double boxHeight = std::fabs(static_cast<double>(box.FTop) - box.FBottom);
  // A zero step repeats nothing: the cell's own size stands in for it.
  double xStep = std::fabs(pattern->XStep()), yStep = std::fabs(pattern->YStep());
  if (!(xStep > 0) || !std::isfinite(xStep)) xStep = boxWidth;
  if (!(yStep > 0) || !std::isfinite(yStep)) yStep = boxHeight;
  if (!(xStep > 0) || !(yStep > 0) || boxWidth == 0 || boxHeight == 0) return nullptr;
  TdxGPCanvas* canvas = FRenderer.Graphics();
  if (!canvas) return nullptr;

  // Device pixels per unit of pattern space along its axes.
  const double unitX = std::hypot(toDevice.A, toDevice.B);
  const double unitY = std::hypot(toDevice.C, toDevice.D);
  // A tile holds one step of the grid unless the step is larger than both
  // the cell and the output: then the output shows few cells, and the tile
  // holds, along that axis, just the part of pattern space the clip shows
  // on the canvas (or, when that tile would be too large, the part this
  // fill can show). Either way the cells are drawn at device resolution,
  // and a tile repeats only where its fills do not paint.
  bool wholeStepX = xStep * unitX <= std::max(boxWidth * unitX, double(canvas->Width()));
  bool wholeStepY = yStep * unitY <= std::max(boxHeight * unitY, double(canvas->Height()));
  // A cell as large as its step and larger than the output would be shrunk
  // to the tile's cap and smeared: along an axis where the step is larger
  // than the output the tile holds the part shown, as above.
  if (wholeStepX && wholeStepY &&
      xStep * unitX * yStep * unitY > double(TdxPDFContentLimits::MaxPatternCellPixels)) {
    wholeStepX = xStep * unitX <= double(canvas->Width());
    wholeStepY = yStep * unitY <= double(canvas->Height());
  }
  double left = std::min(box.FLeft, box.FRight), bottom = std::min(box.FBottom, box.FTop);
  TTileWindow window{left, bottom, xStep, yStep, {}};
  if (!wholeStepX || !wholeStepY) {
    const TdxRect shown = GetPaintableArea(bounds);
    if (IsEmpty(shown)) return nullptr;
    const TdxPDFShadingMatrix toPattern = toDevice.Inverse();
    // The window over a device area, and its pixels at device resolution.
    auto windowOver = [&](const TdxRect& area) {
      double lowX = HUGE_VAL, lowY = HUGE_VAL, highX = -HUGE_VAL, highY = -HUGE_VAL;
      for (double x : {double(area.Left), double(area.Right)})
        for (double y : {double(area.Top), double(area.Bottom)}) {
          const double u = toPattern.A * x + toPattern.C * y + toPattern.E;
          const double v = toPattern.B * x + toPattern.D * y + toPattern.F;
          lowX = std::min(lowX, u), highX = std::max(highX, u);
          lowY = std::min(lowY, v), highY = std::max(highY, v);
        }
      TTileWindow result = window;
      if (!wholeStepX) result.Left = lowX, result.Width = highX - lowX;
      if (!wholeStepY) result.Bottom = lowY, result.Height = highY - lowY;
      return result;
    };
    auto pixelsOf = [&](const TTileWindow& w) {
      return std::max(1.0, std::round(w.Width * unitX)) *
             std::max(1.0, std::round(w.Height * unitY));
    };
    const TdxRect visible = GetPaintableArea(
        TdxRectF(0, 0, static_cast<float>(canvas->Width()), static_cast<float>(canvas->Height())));
    window = windowOver(visible);
    if (!(pixelsOf(window) <= static_cast<double>(TdxPDFContentLimits::MaxPatternCellPixels))) {
      // Too large: the blocks of the canvas the fill reaches, so that the
      // fills within the same blocks (the runs of a text) share a tile.
      auto down = [](int value) {
        return value - ((value % kTileBlock) + kTileBlock) % kTileBlock;
      };
      const TdxRect blocks{down(shown.Left), down(shown.Top), down(shown.Right - 1) + kTileBlock,
                           down(shown.Bottom - 1) + kTileBlock};
      window = windowOver(Intersect(blocks, visible));
    }
    if (!(window.Width > 0) || !(window.Height > 0) || !std::isfinite(window.Width) ||
        !std::isfinite(window.Height))
      return nullptr;
  }

  char key[256];
  std::snprintf(key, sizeof key, "%p %.6g %.6g %.6g %.6g %.6g %.6g %.4g",
                static_cast<void*>(pattern), toDevice.A, toDevice.B, toDevice.C, toDevice.D,
                toDevice.E, toDevice.F, alpha);
  std::string cacheKey = key;
  if (!pattern->Colored())
    for (double component : color.FComponents) {
      cacheKey += ' ';
      cacheKey += std::to_string(component);
    }
  // A tile of this pattern whose window holds this one serves it too.
  std::vector<TCachedTile>& cached = FTilingBrushCache[cacheKey];
  for (const TCachedTile& tile : cached)
    if (tile.Window.Left <= window.Left && tile.Window.Bottom <= window.Bottom &&
        tile.Window.Left + tile.Window.Width >= window.Left + window.Width &&
        tile.Window.Bottom + tile.Window.Height >= window.Bottom + window.Height)
      return tile.Brush;

  // The window in device pixels, capped.
  double width = std::max(1.0, std::round(window.Width * unitX));
  double height = std::max(1.0, std::round(window.Height * unitY));
  if (!std::isfinite(width) || !std::isfinite(height)) return nullptr;
  double pixels = width * height;
  if (pixels > static_cast<double>(TdxPDFContentLimits::MaxPatternCellPixels)) {
    double shrink =
        std::sqrt(static_cast<double>(TdxPDFContentLimits::MaxPatternCellPixels) / pixels);
    width = std::max(1.0, std::floor(width * shrink));
    height = std::max(1.0, std::floor(height * shrink));
  }
  width = std::min(width, static_cast<double>(TdxImagingLimits::MaxBitmapSide));
  height = std::min(height, static_cast<double>(TdxImagingLimits::MaxBitmapSide));
  window.Size = TdxSize{static_cast<int>(width), static_cast<int>(height)};
  const TdxSize tileSize = window.Size;

  // A cell that paints with its own pattern, directly or through others,
  // paints nothing there; past the export's off-screen budget nothing more is rendered.
  TdxPDFDrawingStack& stack = FRenderer.DrawingStack();
  TdxPDFDrawingStack::TEntry entry(stack, pattern);
  int64_t tilePixels = int64_t(tileSize.Width) * tileSize.Height;
  if (!entry.IsEntered() || !stack.TakeOffscreen(tilePixels)) return nullptr;
  auto tile = std::make_shared<TdxGPBitmap>(tileSize.Width, tileSize.Height);
  RefPtr<TdxPDFCommandList> commands = TdxPDFContentReader::GetPatternCommands(pattern);
  TdxPDFExportParameters* owner = FRenderer.FParameters;
  TdxPDFRenderParameters parameters(owner ? owner->DocumentState() : nullptr);
  parameters.Bitmap = tile.get();
  parameters.Rect = {0, 0, tileSize.Width, tileSize.Height};
  parameters.Bounds =
      TdxRectF(0, static_cast<float>(tileSize.Height), static_cast<float>(tileSize.Width), 0);
  parameters.ScaleFactor = 1;
  if (owner) parameters.CancelCallback = owner->CancelCallback;
  TdxPDFTilingCellDevice device(*pattern, color, xStep, yStep, window);
  device.Render(FRenderer, commands.get(), parameters, FRenderer.IsPrinting());
  if (FRenderer.IsCanceled()) return nullptr;
  tile->ScaleOpacity(alpha);

  // Tile pixels (rows downwards) to pattern space, then to the device.
  TdxPDFShadingMatrix tileToPattern{
      window.Width / tileSize.Width,    0,           0,
      -window.Height / tileSize.Height, window.Left, window.Bottom + window.Height};
  auto brush = std::make_shared<TdxGPTextureBrush>(tile, gwmTile);
  brush->SetTransform(ToGPMatrix(tileToPattern.Then(toDevice)));
  // Content that keeps changing patterns or windows is not cached without bound.
  if (++FCachedTiles > 64) {
    FTilingBrushCache.clear();
    FCachedTiles = 1;
  }
  FTilingBrushCache[cacheKey].push_back({window, brush});
  return brush;
}
