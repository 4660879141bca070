#pragma once

#include <array>
#include <optional>
#include <vector>

#include "pdf/base/geometry/pdf_string_command_data.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/content/command_interpreter.h"
#include "pdf/content/drawing_stack.h"
#include "pdf/content/graphics_path.h"
#include "pdf/content/graphics_state.h"
#include "pdf/document/export_parameters.h"
#include "pdf/document/model/page_tree.h"

class TdxPDFCommandList;
class TdxPDFCustomAnnotation;
class TdxPDFPageData;

// Executes content commands against a graphics state: the state and its
// stack, the current path and pending clip, the page transformation, the
// nesting of forms. Everything that draws is a virtual operation that does
// nothing here; renderers and text recognition override it. One thread uses
// an interpreter at a time.
class TdxPDFCustomCommandInterpreter : public IdxPDFCommandInterpreter, public IdxPDFPageExporter {
 public:
  TdxPDFCustomCommandInterpreter();
  ~TdxPDFCustomCommandInterpreter() override;
  TdxPDFCustomCommandInterpreter(const TdxPDFCustomCommandInterpreter&) = delete;
  TdxPDFCustomCommandInterpreter& operator=(const TdxPDFCustomCommandInterpreter&) = delete;

  // Runs the commands with the parameters (bounds, scale, rotation, cancel
  // callback); EndExport runs also when execution raises. An export ends
  // early, silently, when it has executed TdxPDFContentLimits::MaxExecutedCommands
  // commands or seen TdxPDFContentLimits::MaxCommandErrors of them fail.
  void Export(TdxPDFCommandList* commands, TdxPDFExportParameters* parameters);
  // The page's export under its lock (TdxPDFPage::Export).
  void ExportPage(TdxPDFPage* page, TdxPDFExportParameters* parameters);
  // Bounds from the page (crop box, else media box), the rotation from the
  // page's own with the parameters' view angle; the page's commands, then its
  // annotations when the parameters ask for them, between BeginExport and EndExport.
  void ExportAndPack(TdxPDFPage* page, TdxPDFExportParameters* parameters) override;
  // The commands, then the annotations of the page being exported when the
  // parameters ask for them.
  virtual void ExecuteContent(TdxPDFCommandList* commands);

  // The page ExportAndPack is drawing (an off-screen device takes its
  // caller's); null otherwise.
  const TdxPDFPage* ExportedPage() const { return FExportedPage; }

  // The page space (after the page matrix) to device pixels mapping.
  TdxPointF ToDevice(TdxPointF point) const;
  float ScaleFactor() const;
  // At most one current path and a current matrix that is not oblique.
  bool CanUseRectangularGraphicsPath() const;

  TdxPointF BoundsOffset() const { return FBoundsOffset; }
  std::optional<bool> ClipUseNonZeroWindingRule() const { return FClipUseNonZeroWindingRule; }
  TdxPDFGraphicsState* GraphicsState() const { return FGraphicsState.get(); }
  int GraphicsStateStackCount() const { return static_cast<int>(FGraphicsStateStack.size()); }
  const TdxRectF& PageClippingRect() const { return FPageClippingRect; }
  const TdxPDFGraphicsPaths& Paths() const { return FPaths; }
  TdxPDFTextState& TextState() const { return FGraphicsState->TextState(); }
  TdxPDFCustomFont* TextStateFont() const { return TextState().Font(); }
  const TdxPDFTransformationMatrix& TilingTransformMatrix() const { return FTilingTransformMatrix; }
  const std::array<TdxPointF, 4>& TransformedBoundingBox() const { return FTransformedBoundingBox; }
  int Angle() const { return FAngle; }
  // Commands executed and commands failed since the export began, and whether
  // a limit stopped it.
  int64_t ExecutedCommandCount() const { return FDrawingStack->ExecutedCommands; }
  int CommandErrorCount() const { return FDrawingStack->CommandErrors; }
  bool IsStopped() const { return FDrawingStack->Stopped; }
  // The export's drawing stack and budgets: this interpreter's own, or those
  // of the interpreter that made it as an off-screen device.
  TdxPDFDrawingStack& DrawingStack() const { return *FDrawingStack; }
  // Draws from now on as part of the owner's export (an off-screen device);
  // the owner outlives this interpreter.
  void ShareDrawingStack(const TdxPDFCustomCommandInterpreter& owner) {
    FDrawingStack = owner.FDrawingStack;
  }
  void SetPrinting(bool value) { FPrinting = value; }
  bool IsCanceled() const { return FParameters && FParameters->IsCanceled(); }

  // IdxPDFCommandInterpreter
  TdxSize ActualSize() const override { return FActualSize; }
  TdxRectF Bounds() const override;
  TdxPDFTransformationMatrix DeviceTransformMatrix() override;
  float RotationAngle() const override;
  TdxPDFTransformationMatrix TransformMatrix() const override;
  TdxSizeF CalculateDeviceSize(const TdxPDFTransformationMatrix& matrix,
                               const TdxRectF& rect) override;
  void ExecuteCommand(TdxPDFCommandList* commands) override;
  // Asks the cancel callback before each command; a command that fails is
  // skipped and counted, whatever it raised (the engine's errors and the
  // platform's: a bad cast, an index out of range), and the next one runs.
  // Out of memory and cancellation pass on.
  void ExecuteCommandList(IdxPDFCommandInterpreter& interpreter,
                          TdxPDFCommandList* commands) override;
  void ExecuteUnknownCommand(const std::string&) override {}
  void AppendBezierCurveFromCurrentPoint(TdxPointF p2, TdxPointF p3) override;
  void AppendBezierCurve(TdxPointF p1, TdxPointF p2, TdxPointF p3) override;
  void AppendLineSegment(TdxPointF point) override;
  void AppendRectangle(double x, double y, double width, double height) override;
  void BeginPath(TdxPointF point) override;
  void ModifyClippingPath(bool useNonzeroWindingRule) override;
  void ClosePath() override;
  void ApplyPendingClip() override;
  void DrawImage(TdxPDFDocumentImage*) override {}
  void DrawFormContent(TdxPDFXForm* form) override;
  void DrawShading(TdxPDFCustomShading*) override {}
  void DrawForm(TdxPDFXForm* form) override;
  void FillPaths(bool) override {}
  void SetNonStrokingColor(const TdxPDFColor& color) override;
  void SetStrokingColor(const TdxPDFColor& color) override;
  void SetNonStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) override;
  void SetStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) override;
  void SetFlatnessTolerance(double value) override;
  void SetLineCapStyle(TdxPDFLineCapStyle style) override;
  void SetLineJoinStyle(TdxPDFLineJoinStyle style) override;
  void SetLineStyle(TdxPDFLineStyle* lineStyle) override;
  void SetLineWidth(double width) override;
  void StrokePaths() override {}
  TdxPointF TransformToDevicePoint(TdxPointF point) override;
  void BeginText() override;
  void EndText() override;
  void SetCharacterSpacing(double value) override;
  void SetMiterLimit(double value) override;
  void SetTextFont(TdxPDFCustomFont* font, double size) override;
  void SetTextLeading(double value) override;
  void SetTextHorizontalScaling(double value) override;
  void StartTextLineWithOffsets(TdxPointF offset) override;
  void SetTextMatrix(const TdxPDFTransformationMatrix& matrix) override;
  void SetTextRenderingMode(TdxPDFTextRenderingMode mode) override;
  void SetTextRise(double value) override;
  void SetWordSpacing(double value) override;
  void ShowText(const TBytes& text, const std::vector<double>* offsets) override;
  void StartTextLine() override;
  void SetGraphicsStateParameters(TdxPDFGraphicsStateParameters* parameters) override;
  void TransformByCurrentMatrix(const TdxPDFTransformationMatrix& matrix) override;
  void SaveGraphicsState() override;
  void SetRenderingIntent(TdxPDFRenderingIntent intent) override;
  void RestoreGraphicsState() override;

 protected:
  // Called by RestoreGraphicsState with the state about to become current.
  virtual void CheckDrawAlpha(TdxPDFGraphicsState*) {}
  virtual bool CanDrawText() const;
  virtual TdxPointF GetBoundsOffset() const { return {}; }
  // The stack depth below which "Q" does not pop; 0 here.
  virtual int GetLockedStackDepth() const { return 0; }
  virtual void FlushSemitransparentText() {}
  virtual void IntersectClip() {}
  virtual void DrawString(const TdxPDFStringData&) {}
  virtual void RestoreTextDeviceContext() {}
  virtual void BeginExport();
  virtual void EndExport() {}
  virtual void SetPageClippingRect(TdxPointF corner1, TdxPointF corner2);
  // Sets the current matrix to the page matrix of the rotation and bounds.
  virtual void CalculateDeviceTransformMatrix();
  virtual bool IsPrinting() const { return FPrinting; }
  virtual void ApplyGraphicsStateParameters(TdxPDFGraphicsStateParameters* parameters);
  virtual void ConcatenateTransformMatrix(const TdxPDFTransformationMatrix& matrix);

  // Each annotation the screen (or, printing, the printer) shows: its normal
  // appearance under the annotation's rectangle, in the page's budgets.
  void DrawAnnotations(TdxPDFPage* page, TdxPDFPageData* data);
  void DrawAnnotation(TdxPDFCustomAnnotation* annotation);
  virtual TdxPDFCommandList* GetPageCommands(TdxPDFPage* page, TdxPDFPageData* data);
  void SetExportedPage(const TdxPDFPage* page) { FExportedPage = page; }
  // The commands of the page being exported (set before BeginExport); null
  // outside a page's export.
  TdxPDFCommandList* PageCommands() const { return FPageCommands.get(); }
  void ClipToRectangle(const TdxPDFRectangle& rect);
  // Runs the commands (a Type 3 glyph) in a saved state of their own under
  // the matrix; the states they leave open, and their "q" beyond the stack
  // limit, go with it.
  void ExecuteEnclosed(TdxPDFCommandList* commands, const TdxPDFTransformationMatrix& matrix);
  // Counts one more unit of work against the export's command budget (a
  // drawn glyph procedure); false once the export must stop.
  bool TakeCommandBudget();
  // Empties the paths under construction.
  void ClearPaths();

  TdxSize FActualSize;
  int FAngle = 0;
  TdxPointF FBoundsOffset;
  int32_t FCurrentFormNumber = dxPDFUndefinedNumber;
  TdxPDFGraphicsStatePtr FGraphicsState;
  TdxPDFTransformationMatrix FTilingTransformMatrix;
  std::vector<TdxPDFTransformationMatrix> FTilingTransformMatrixStack;
  std::array<TdxPointF, 4> FTransformedBoundingBox{};
  std::optional<bool> FClipUseNonZeroWindingRule;
  TdxPDFGraphicsPaths FPaths;
  std::vector<TdxPDFGraphicsStatePtr> FGraphicsStateStack;
  int FGraphicsStateStackLock = 0;
  TdxRectF FPageClippingRect;
  bool FIsAnnotationDrawing = false;
  // The clip being made is an annotation appearance's box: it takes every
  // pixel it touches.
  bool FClipToWholePixels = false;
  TdxPDFExportParameters* FParameters = nullptr;
  bool FPrinting = false;

 private:
  // A new export's budgets of commands, form draws and errors.
  void ResetBudgets();
  // Whether the export may go on; false once a limit stopped it.
  bool CanContinue();
  // Counts one more path segment; false beyond the limit.
  bool TakePathSegment();

  // The appearance form DrawAnnotation is about to draw.
  const TdxPDFXForm* FAppearanceForm = nullptr;
  TdxPDFDrawingStack FOwnDrawingStack;
  TdxPDFDrawingStack* FDrawingStack = &FOwnDrawingStack;
  // "q" beyond the stack limit, not saved; as many "Q" are then no-ops.
  int FSkippedSaves = 0;
  // Segments of the paths under construction.
  int64_t FPathSegments = 0;
  // The page's commands, held while they run.
  RefPtr<TdxPDFCommandList> FPageCommands;
  const TdxPDFPage* FExportedPage = nullptr;
  // The page whose annotations ExecuteContent draws after its commands; null
  // when the export leaves them out.
  TdxPDFPage* FAnnotationPage = nullptr;
  RefPtr<TdxPDFPageData> FAnnotationPageData;
};
