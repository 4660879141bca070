#include "pdf/content/text_painter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/fonts/document_fonts.h"
#include "pdf/fonts/font_data.h"
#include "pdf/fonts/font_data_storage.h"
#include "pdf/fonts/font_facade.h"
#include "platform/text_encoding.h"

namespace {

// Below this fill alpha text draws nothing; above the upper one it is opaque.
constexpr double kInvisibleTextAlpha = 0.002;
constexpr double kOpaqueTextAlpha = 0.99808;

}  // namespace

TdxPDFTextPainter::TdxPDFTextPainter(TdxPDFRenderingInterpreter& renderer) : FRenderer(renderer) {}

TdxPDFTextPainter::~TdxPDFTextPainter() = default;

void TdxPDFTextPainter::Reset() {
  FGlyphTextFonts.clear();
}

void TdxPDFTextPainter::Draw(TdxPDFCustomFont* font, const TdxPDFStringData& data) {
  TdxPDFTextState& state = FRenderer.TextState();
  TdxPDFTextRenderingMode mode = state.FRenderingMode;
  std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(font);
  if (!facade) return;
  // The registration of the program's face stays in use while this run
  // draws. A substitute is the facade's choice alone: nothing is registered.
  TdxPDFFontDataStorage::TLease registration;
  if (TdxPDFDocumentFonts* fonts = TdxPDFDocumentFonts::Of(font->GetRepository());
      fonts && !facade->IsSubstitute())
    registration = fonts->DataStorage().Add(*font);

  // Glyph space (one em) to text space, then text, user and page space to
  // the device: the run's matrix from the images of the unit vectors.
  double size = state.FFontSize, scaling = state.FHorizontalScaling / 100, rise = state.FRise;
  const TdxPDFTransformationMatrix& ctm = FRenderer.GraphicsState()->TransformMatrix();
  TdxPDFTransformationMatrix tm = state.FTextMatrix;
  auto toDevice = [&](double x, double y) {
    TdxPointF p = tm.Transform(TdxPointF(static_cast<float>(x), static_cast<float>(y)));
    return FRenderer.ToDevice(ctm.Transform(p));
  };
  TdxPointF origin = toDevice(0, rise);
  TdxGPGlyphRun run;
  run.Face = facade->Face();
  // The linear part in double from the matrices alone: differences of
  // rounded device points would vary with the run's position, and every
  // variant would rasterise the glyphs afresh.
  double s = FRenderer.ScaleFactor();
  auto linear = [&](double x, double y) {
    double tx = x * tm.A() + y * tm.C(), ty = x * tm.B() + y * tm.D();
    return std::pair(s * (tx * ctm.A() + ty * ctm.C()), -s * (tx * ctm.B() + ty * ctm.D()));
  };
  std::tie(run.FontMatrix.M11, run.FontMatrix.M12) = linear(size * scaling, 0);
  std::tie(run.FontMatrix.M21, run.FontMatrix.M22) = linear(0, size);
  if (double fit = facade->GlyphWidthScale(); fit != 1) {
    run.FontMatrix.M11 *= fit;
    run.FontMatrix.M12 *= fit;
  }
  const std::vector<uint16_t>& values = data.GetStr();
  const TdxPDFBytesDynArray& codes = data.GetCharCodes();
  // Vertical fonts move the pen down and place each glyph's horizontal
  // origin at the pen minus its position vector.
  bool vertical = !data.FOriginOffsets.empty();
  double pen = 0;
  TdxRectF bounds(origin.X, origin.Y, origin.X, origin.Y);
  std::vector<uint32_t> glyphs;
  facade->GetGlyphIndices(codes, values, glyphs);
  std::vector<size_t> drawn;  // the values whose glyphs the run holds
  for (size_t i = 0; i < values.size(); ++i) {
    double advance = i < data.FAdvances.size() ? data.FAdvances[i] : 0;
    if (!facade->DrawsGlyph(glyphs[i])) {
      pen += advance;
      continue;
    }
    TdxPointF p = toDevice(pen, rise);
    if (vertical && i < data.FOriginOffsets.size())
      p = toDevice(data.FOriginOffsets[i].first, data.FOriginOffsets[i].second - pen + rise);
    run.Glyphs.push_back({glyphs[i], p});
    drawn.push_back(i);
    bounds.Left = std::min(bounds.Left, p.X);
    bounds.Top = std::min(bounds.Top, p.Y);
    bounds.Right = std::max(bounds.Right, p.X);
    bounds.Bottom = std::max(bounds.Bottom, p.Y);
    pen += advance;
  }
  if (run.Glyphs.empty()) {
    // Glyphs that draw nothing clip to nothing.
    if (mode >= trmFillAndClip && !values.empty() && !FRenderer.FTextClip)
      FRenderer.FTextClip = TdxGPRegion::CreateEmpty();
    return;
  }
  if (FRenderer.Graphics()->KeepsText()) {
    std::vector<std::string> texts = GetGlyphTexts(font, codes, values);
    for (size_t i : drawn) run.Texts.push_back(std::move(texts[i]));
  }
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
  TdxPDFCustomColorSpace* fillSpace = FRenderer.GraphicsState()->NonStrokingColorSpace();
  TdxPDFCustomColorSpace* strokeSpace = FRenderer.GraphicsState()->StrokingColorSpace();
  double alpha = FRenderer.GraphicsState()->Parameters()->NonStrokingColorAlpha();
  if (fill && !(fillSpace && fillSpace->MarksNothing()) && !(alpha < kInvisibleTextAlpha)) {
    TdxGPCanvas* layer = !stroke && alpha <= kOpaqueTextAlpha && FRenderer.NonStrokingBrush()
                             ? FRenderer.BeginSemitransparentText()
                             : nullptr;
    if (layer) {
      // The layer takes the glyphs opaque; the flush composites them with the alpha.
      if (std::shared_ptr<const TdxGPBrush> brush =
              FRenderer.CreateBrush(FRenderer.GraphicsState()->NonStrokingColor(), 1.0)) {
        layer->SetClip(*FRenderer.Graphics()->GetClip());
        layer->FillGlyphs(*brush, run);
      }
    } else if (std::shared_ptr<const TdxGPBrush> brush = FRenderer.GetPaintBrush(false, bounds)) {
      FRenderer.PerformRendering(bounds, [&] { FRenderer.Graphics()->FillGlyphs(*brush, run); });
    }
  }
  if (stroke && !(strokeSpace && strokeSpace->MarksNothing()))
    if (std::shared_ptr<const TdxGPBrush> brush = FRenderer.GetPaintBrush(true, bounds)) {
      TdxGPPen pen = FRenderer.CreatePen(*brush);
      if (FRenderer.UpdatePen(pen))
        FRenderer.PerformRendering(
            bounds, [&] { FRenderer.Graphics()->StrokeGlyphs(pen, run); }, true);
    }
  if (clip) {
    TdxGPPath outline = FRenderer.Graphics()->GetGlyphsPath(run);
    TdxRect limits = FRenderer.RegionLimits();
    std::unique_ptr<TdxGPRegion> region =
        outline.IsEmpty() ? TdxGPRegion::CreateEmpty()
                          : TdxGPRegion::CreateFromPath(outline, TdxGPMatrix(), limits);
    if (FRenderer.FTextClip)
      FRenderer.FTextClip->Union(*region);
    else
      FRenderer.FTextClip = std::move(region);
  }
}

std::vector<std::string> TdxPDFTextPainter::GetGlyphTexts(TdxPDFCustomFont* font,
                                                          const TdxPDFBytesDynArray& codes,
                                                          const std::vector<uint16_t>& values) {
  auto [entry, added] = FGlyphTextFonts.try_emplace(font);
  if (added) {
    // A font without what recognition reads gives its glyphs no text. (The
    // slot is captured by reference: older compilers cannot capture bindings.)
    auto& slot = entry->second;
    TdxPDFUtils::RunOptional([&] { slot = TdxPDFFontData::CreateFontData(font); });
  }
  std::vector<std::string> texts(values.size());
  if (const TdxPDFFontData* data = entry->second.get()) {
    const std::shared_ptr<const TdxPDFCharacterMapping> mapping = data->CMap();
    for (size_t i = 0; i < values.size() && i < codes.size(); ++i)
      texts[i] = TextEncoding::Utf16ToUtf8(data->GetText(codes[i], values[i], mapping.get()));
  }
  return texts;
}
