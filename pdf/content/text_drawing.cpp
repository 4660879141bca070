// The renderer's side of text objects: the text clip of the clipping
// modes, semi-transparent text on one layer, and Type 3 glyphs run as
// content procedures. Glyphs of font programs are the text painter's.
#include "pdf/content/content_commands.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/drawing_stack.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/soft_mask.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type3_font.h"
#include "platform/scope_exit.h"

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
  if (!Graphics() || IsCanceled()) return;
  TdxPDFTextState& state = TextState();
  TdxPDFCustomFont* font = state.Font();
  if (!font || state.FRenderingMode == trmInvisible) return;
  // Type 3 glyphs are content procedures, not programs.
  if (dynamic_cast<TdxPDFType3Font*>(font))
    DrawType3String(data);
  else
    FTextPainter.Draw(font, data);
}

// Semi-transparent text

TdxGPCanvas* TdxPDFRenderingInterpreter::BeginSemitransparentText() {
  // Under a soft mask or a blend mode the glyphs take the layered path of
  // every other drawing.
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  TdxPDFCustomSoftMask* mask = parameters->SoftMask();
  // In a knockout group each glyph run is an object of its own.
  if ((mask && !dynamic_cast<TdxPDFEmptySoftMask*>(mask)) || parameters->BlendMode() != bmNormal ||
      FLayers.IsKnockout())
    return nullptr;
  uint8_t alpha = dxPDFColorChannelToByte(parameters->NonStrokingColorAlpha());
  if (FLayers.HasTextLayer() && !FLayers.TextLayer(alpha)) FlushSemitransparentText();
  if (TdxGPCanvas* layer = FLayers.TextLayer(alpha)) return layer;
  return FLayers.BeginTextLayer(alpha);
}

void TdxPDFRenderingInterpreter::FlushSemitransparentText() {
  FLayers.FlushTextLayer(!IsCanceled());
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
  if (GraphicsStateStackCount() >= TdxPDFContentLimits::MaxGraphicsStateDepth) return;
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
      FUncoloredGlyph = dynamic_cast<const TdxPDFSetCacheDeviceCommand*>(glyph->GetItem(0).get());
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
