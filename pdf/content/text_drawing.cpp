#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "pdf/base/utils/pdf_limits.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/drawing_stack.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/soft_mask.h"
#include "pdf/fonts/document_fonts.h"
#include "pdf/fonts/font_data.h"
#include "pdf/fonts/font_data_storage.h"
#include "pdf/fonts/font_facade.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type3_font.h"
#include "platform/gdip_exception.h"
#include "platform/scope_exit.h"
#include "platform/text_encoding.h"

namespace {

// Below this fill alpha text draws nothing; above the upper one it is opaque.
constexpr double kInvisibleTextAlpha = 0.002;
constexpr double kOpaqueTextAlpha = 0.99808;

}  // namespace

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
  if (dynamic_cast<TdxPDFType3Font*>(font)) {
    DrawType3String(data);
    return;
  }
  std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(font);
  if (!facade) return;
  // The registration stays in use while this run draws with its face.
  TdxPDFFontDataStorage::TLease registration;
  if (TdxPDFDocumentFonts* fonts = TdxPDFDocumentFonts::Of(font->GetRepository()))
    registration = fonts->DataStorage().Add(*font);
  // Glyphs looked up in a substitute mean nothing to the program.
  std::shared_ptr<const TdxFTFace> registeredFace =
      facade->IsSubstitute() ? nullptr : registration.Face();
  bool wrappedCID = registeredFace && registration.WrappedCIDProgram();

  // Glyph space (one em) to text space, then text, user and page space to
  // the device: the run's matrix from the images of the unit vectors.
  double size = state.FFontSize, scaling = state.FHorizontalScaling / 100, rise = state.FRise;
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  TdxPDFTransformationMatrix tm = state.FTextMatrix;
  auto toDevice = [&](double x, double y) {
    TdxPointF p = tm.Transform(TdxPointF(static_cast<float>(x), static_cast<float>(y)));
    return ToDevice(ctm.Transform(p));
  };
  TdxPointF origin = toDevice(0, rise);
  TdxGPGlyphRun run;
  run.Face = registeredFace ? registeredFace : facade->Face();
  // The linear part in double from the matrices alone: differences of
  // rounded device points would vary with the run's position, and every
  // variant would rasterise the glyphs afresh.
  double s = ScaleFactor();
  auto linear = [&](double x, double y) {
    double tx = x * tm.A() + y * tm.C(), ty = x * tm.B() + y * tm.D();
    return std::pair(s * (tx * ctm.A() + ty * ctm.C()), -s * (tx * ctm.B() + ty * ctm.D()));
  };
  std::tie(run.FontMatrix.M11, run.FontMatrix.M12) = linear(size * scaling, 0);
  std::tie(run.FontMatrix.M21, run.FontMatrix.M22) = linear(0, size);
  const std::vector<uint16_t>& values = data.GetStr();
  const TdxPDFBytesDynArray& codes = data.GetCharCodes();
  // Vertical fonts move the pen down and place each glyph's horizontal
  // origin at the pen minus its position vector.
  bool vertical = !data.FOriginOffsets.empty();
  double pen = 0;
  TdxRectF bounds(origin.X, origin.Y, origin.X, origin.Y);
  std::vector<uint32_t> glyphs;
  facade->GetGlyphIndices(codes, values, wrappedCID, glyphs);
  for (size_t i = 0; i < values.size(); ++i) {
    TdxPointF p = toDevice(pen, rise);
    if (vertical && i < data.FOriginOffsets.size())
      p = toDevice(data.FOriginOffsets[i].first, data.FOriginOffsets[i].second - pen + rise);
    run.Glyphs.push_back({glyphs[i], p});
    bounds.Left = std::min(bounds.Left, p.X);
    bounds.Top = std::min(bounds.Top, p.Y);
    bounds.Right = std::max(bounds.Right, p.X);
    bounds.Bottom = std::max(bounds.Bottom, p.Y);
    if (i < data.FAdvances.size()) pen += data.FAdvances[i];
  }
  if (run.Glyphs.empty()) return;
  if (FGraphics->KeepsText()) run.Texts = GetGlyphTexts(font, codes, values);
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
  double alpha = GraphicsState()->Parameters()->NonStrokingColorAlpha();
  if (fill && !(fillSpace && fillSpace->MarksNothing()) && !(alpha < kInvisibleTextAlpha)) {
    if (!stroke && alpha <= kOpaqueTextAlpha && NonStrokingBrush() && BeginSemitransparentText()) {
      // The layer takes the glyphs opaque; the flush composites them with the alpha.
      if (std::shared_ptr<const TdxGPBrush> brush =
              CreateBrush(GraphicsState()->NonStrokingColor(), 1.0)) {
        FTextLayerCanvas->SetClip(*FGraphics->GetClip());
        FTextLayerCanvas->FillGlyphs(*brush, run);
      }
    } else if (std::shared_ptr<const TdxGPBrush> brush = GetPaintBrush(false, bounds)) {
      PerformRendering(bounds, [&] { FGraphics->FillGlyphs(*brush, run); });
    }
  }
  if (stroke && !(strokeSpace && strokeSpace->MarksNothing()))
    if (std::shared_ptr<const TdxGPBrush> brush = GetPaintBrush(true, bounds)) {
      TdxGPPen pen = CreatePen(*brush);
      if (UpdatePen(pen))
        PerformRendering(
            bounds, [&] { FGraphics->StrokeGlyphs(pen, run); }, true);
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

std::vector<std::string> TdxPDFRenderingInterpreter::GetGlyphTexts(
    TdxPDFCustomFont* font, const TdxPDFBytesDynArray& codes, const std::vector<uint16_t>& values) {
  auto [entry, added] = FGlyphTextFonts.try_emplace(font);
  if (added) {
    // A font without what recognition reads gives its glyphs no text.
    TdxPDFUtils::RunOptional([&] { entry->second = TdxPDFFontData::CreateFontData(font); });
  }
  std::vector<std::string> texts(values.size());
  if (const TdxPDFFontData* data = entry->second.get())
    for (size_t i = 0; i < values.size() && i < codes.size(); ++i)
      texts[i] = TextEncoding::Utf16ToUtf8(data->GetText(codes[i], values[i]));
  return texts;
}

// Semi-transparent text

bool TdxPDFRenderingInterpreter::BeginSemitransparentText() {
  // Under a soft mask or a blend mode the glyphs take the layered path of
  // every other drawing.
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  TdxPDFCustomSoftMask* mask = parameters->SoftMask();
  // In a knockout group each glyph run is an object of its own.
  if ((mask && !dynamic_cast<TdxPDFEmptySoftMask*>(mask)) || parameters->BlendMode() != bmNormal ||
      FKnockout)
    return false;
  // Vector output composites each glyph with the alpha itself.
  if (!FGraphics->TargetBitmap()) return false;
  uint8_t alpha = dxPDFColorChannelToByte(parameters->NonStrokingColorAlpha());
  if (FTextLayer && (FTextLayerTarget != FGraphics || FTextLayerAlpha != alpha))
    FlushSemitransparentText();
  if (FTextLayer) return true;
  const TdxGPCanvas& target = *FGraphics;
  if (int64_t(target.Width()) * target.Height() > TdxPDFLimits::MaxBitmapPixels) return false;
  FTextLayer = std::make_unique<TdxGPBitmap>(target.Width(), target.Height());
  FTextLayerCanvas = std::make_unique<TdxGPBitmapCanvas>(*FTextLayer);
  FTextLayerCanvas->SetWorldTransform(FGraphics->WorldTransform());
  FTextLayerCanvas->SetSmoothingMode(FGraphics->SmoothingMode());
  FTextLayerTarget = FGraphics;
  FTextLayerAlpha = alpha;
  return true;
}

void TdxPDFRenderingInterpreter::FlushSemitransparentText() {
  if (!FTextLayer) return;
  std::unique_ptr<TdxGPBitmap> layer = std::move(FTextLayer);
  FTextLayerCanvas.reset();
  TdxGPCanvas* target = FTextLayerTarget;
  FTextLayerTarget = nullptr;
  if (!target || IsCanceled()) return;
  // The glyphs were clipped as they were drawn; the clip of now may differ.
  TdxScopeExit restore([target, clip = target->GetClip(), world = target->WorldTransform()] {
    target->SetWorldTransform(world);
    target->SetClip(*clip);
  });
  target->ResetClip();
  target->SetWorldTransform(TdxGPMatrix());
  float width = static_cast<float>(layer->Width()), height = static_cast<float>(layer->Height());
  target->DrawImage(*layer, {TdxPointF(0, 0), TdxPointF(width, 0), TdxPointF(0, height)},
                    giNearestNeighbor, static_cast<float>(FTextLayerAlpha / 255.0));
}

// Type 3 glyphs

void TdxPDFRenderingInterpreter::DrawType3String(const TdxPDFStringData& data) {
  RefPtr<TdxPDFCustomFont> held(TextState().Font());
  auto* font = dynamic_cast<TdxPDFType3Font*>(held.get());
  if (!font || IsCanceled()) return;
  // A glyph that shows text in its own font, directly or through forms and
  // other Type 3 fonts, would draw itself without end: such text is left out.
  TdxPDFDrawingStack::TEntry entry(DrawingStack(), font);
  if (!entry.IsEntered()) return;
  if (GraphicsStateStackCount() >= TdxPDFLimits::MaxGraphicsStateDepth) return;
  TdxPDFSimpleFontEncoding* encoding = font->SimpleEncoding();
  if (!encoding) return;
  FlushSemitransparentText();

  // Glyph space through the font matrix and text space to the pen, then the
  // text matrix and the current matrix.
  TdxPDFTextState& text = TextState();
  TdxPDFTransformationMatrix textMatrix = text.FTextMatrix, lineMatrix = text.FTextLineMatrix;
  TdxPDFTransformationMatrix toText =
      TdxPDFTransformationMatrix::Multiply(font->Matrix(), text.TextSpaceMatrix());
  TdxPDFTransformationMatrix toUser =
      TdxPDFTransformationMatrix::Multiply(textMatrix, GraphicsState()->TransformMatrix());
  const std::vector<uint16_t>& values = data.GetStr();
  double pen = 0;
  bool uncolored = FUncoloredGlyph;
  // In the clipping modes the glyphs' fills are the clip of the text object.
  TdxPDFTextRenderingMode mode = text.FRenderingMode;
  bool collecting = FCollectingGlyphClip, clipOnly = FGlyphClipOnly;
  if (mode >= trmFillAndClip) {
    FCollectingGlyphClip = true;
    FGlyphClipOnly = mode == trmClip;
    if (!FTextClip) FTextClip = TdxGPRegion::CreateEmpty();
  }
  auto restoreText = [&] {
    TextState().FTextMatrix = textMatrix;
    TextState().FTextLineMatrix = lineMatrix;
  };
  // A glyph that fails leaves the text matrices and modes as they were.
  TdxScopeExit restore([&] {
    FUncoloredGlyph = uncolored;
    restoreText();
    FCollectingGlyphClip = collecting;
    FGlyphClipOnly = clipOnly;
  });
  for (size_t i = 0; i < values.size() && !IsCanceled(); ++i) {
    if (!TakeCommandBudget()) break;
    TdxPDFCommandList* glyph = font->GetCharProc(encoding->GetGlyphName(values[i]));
    if (glyph && !glyph->IsEmpty()) {
      TdxPDFTransformationMatrix matrix = TdxPDFTransformationMatrix::Multiply(
          TdxPDFTransformationMatrix::Multiply(
              toText, TdxPDFTransformationMatrix::Create(1, 0, 0, 1, pen, 0)),
          toUser);
      // A glyph that declares its box (d1) is a shape in the text's colour.
      FUncoloredGlyph = dynamic_cast<const TdxPDFSetCacheDeviceCommand*>(glyph->GetItem(0));
      ExecuteEnclosed(glyph, matrix);
      restoreText();
    }
    if (i < data.FAdvances.size()) pen += data.FAdvances[i];
  }
}

void TdxPDFRenderingInterpreter::SetNonStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) {
  if (!FUncoloredGlyph) TdxPDFCustomCommandInterpreter::SetNonStrokingColorSpace(colorSpace);
}

void TdxPDFRenderingInterpreter::SetStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) {
  if (!FUncoloredGlyph) TdxPDFCustomCommandInterpreter::SetStrokingColorSpace(colorSpace);
}
