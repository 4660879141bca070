#include <algorithm>
#include <cmath>

#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/color_space.h"
#include "pdf/fonts/font_facade.h"
#include "pdf/fonts/type3_font.h"
#include "platform/gdip_exception.h"

void TdxPDFRenderingInterpreter::BeginText() {
  TdxPDFCustomCommandInterpreter::BeginText();
  FTextClip.reset();
}

void TdxPDFRenderingInterpreter::EndText() {
  TdxPDFCustomCommandInterpreter::EndText();
  if (!FTextClip) return;
  std::unique_ptr<TdxGPRegion> region = std::move(FTextClip);
  if (FCurrentClipRegion) region->Intersect(*FCurrentClipRegion);
  FCurrentClipRegion = std::move(region);
  UpdateClip();
}

void TdxPDFRenderingInterpreter::DrawString(const TdxPDFStringData& data) {
  if (!FGraphics || IsCanceled()) return;
  TdxPDFTextState& state = TextState();
  TdxPDFCustomFont* font = state.Font();
  TdxPDFTextRenderingMode mode = state.FRenderingMode;
  if (!font || mode == trmInvisible) return;
  // Type 3 glyphs are content procedures, not programs.
  if (dynamic_cast<TdxPDFType3Font*>(font)) return;
  std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(font);
  if (!facade) return;

  // Glyph space (one em) to text space, then text, user and page space to
  // the device: the run's matrix from the images of the unit vectors.
  double size = state.FFontSize, scaling = state.FHorizontalScaling / 100, rise = state.FRise;
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  TdxPDFTransformationMatrix tm = state.FTextMatrix;
  auto toDevice = [&](double x, double y) {
    TdxPointF p = tm.Transform(TdxPointF(static_cast<float>(x), static_cast<float>(y)));
    return ToDevice(ctm.Transform(p));
  };
  TdxPointF origin = toDevice(0, rise), ex = toDevice(size * scaling, rise),
            ey = toDevice(0, size + rise);
  TdxGPGlyphRun run;
  run.Face = facade->Face();
  run.FontMatrix.M11 = static_cast<double>(ex.X) - origin.X;
  run.FontMatrix.M12 = static_cast<double>(ex.Y) - origin.Y;
  run.FontMatrix.M21 = static_cast<double>(ey.X) - origin.X;
  run.FontMatrix.M22 = static_cast<double>(ey.Y) - origin.Y;
  const std::vector<uint16_t>& values = data.GetStr();
  const TdxPDFBytesDynArray& codes = data.GetCharCodes();
  double x = 0;
  TdxRectF bounds(origin.X, origin.Y, origin.X, origin.Y);
  for (size_t i = 0; i < values.size(); ++i) {
    TdxPointF p = toDevice(x, rise);
    run.Glyphs.push_back(
        {facade->GetGlyphIndex(i < codes.size() ? codes[i] : TBytes(), values[i]), p});
    bounds.Left = std::min(bounds.Left, p.X);
    bounds.Top = std::min(bounds.Top, p.Y);
    bounds.Right = std::max(bounds.Right, p.X);
    bounds.Bottom = std::max(bounds.Bottom, p.Y);
    if (i < data.FAdvances.size()) x += data.FAdvances[i];
  }
  if (run.Glyphs.empty()) return;
  // Glyphs reach past their origins by about an em (more for odd fonts).
  double em = 2 * (std::hypot(run.FontMatrix.M11, run.FontMatrix.M12) +
                   std::hypot(run.FontMatrix.M21, run.FontMatrix.M22));
  if (!std::isfinite(em)) return;
  bounds.Left = static_cast<float>(bounds.Left - em);
  bounds.Top = static_cast<float>(bounds.Top - em);
  bounds.Right = static_cast<float>(bounds.Right + em);
  bounds.Bottom = static_cast<float>(bounds.Bottom + em);

  bool fill = mode == trmFill || mode == trmFillAndStroke || mode == trmFillAndClip ||
              mode == trmFillStrokeAndClip;
  bool stroke = mode == trdStroke || mode == trmFillAndStroke || mode == trmStrokeAndClip ||
                mode == trmFillStrokeAndClip;
  bool clip = mode >= trmFillAndClip;
  TdxPDFCustomColorSpace* fillSpace = GraphicsState()->NonStrokingColorSpace();
  TdxPDFCustomColorSpace* strokeSpace = GraphicsState()->StrokingColorSpace();
  if (fill && !(fillSpace && fillSpace->MarksNothing()))
    if (std::shared_ptr<const TdxGPBrush> brush = GetPaintBrush(false, bounds))
      PerformRendering(bounds, [&] { FGraphics->FillGlyphs(*brush, run); });
  if (stroke && !(strokeSpace && strokeSpace->MarksNothing()))
    if (std::shared_ptr<const TdxGPBrush> brush = GetPaintBrush(true, bounds)) {
      TdxGPPen pen = CreatePen(*brush);
      if (UpdatePen(pen)) PerformRendering(bounds, [&] { FGraphics->StrokeGlyphs(pen, run); });
    }
  if (clip) {
    TdxGPPath outline = FGraphics->GetGlyphsPath(run);
    TdxRect limits = RegionLimits();
    std::unique_ptr<TdxGPRegion> region =
        outline.IsEmpty() ? TdxGPRegion::CreateEmpty()
                          : TdxGPRegion::CreateFromPath(outline, TdxGPMatrix(), limits);
    if (FTextClip)
      FTextClip->Union(*region);
    else
      FTextClip = std::move(region);
  }
}
