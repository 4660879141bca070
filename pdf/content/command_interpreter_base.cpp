/*
 * Runs content commands against a graphics state and leaves the drawing itself to derived classes.
 * An export sets the parameters and angle, resets the budgets, lets BeginExport derive device
 * size, offset and base matrix, executes the commands and finishes with EndExport; annotations
 * follow the page content. Paths collect in FPaths until ApplyPendingClip clears them, and saved
 * states lie on FGraphicsStateStack, whose lock keeps a form from popping states of its caller.
 * FDrawingStack holds the nesting depth and budgets, which an off-screen device shares with the
 * export it belongs to.
 */
#include "pdf/content/command_interpreter_base.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/annotations/annotation_appearance_builder.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/type0_font.h"
#include "platform/scope_exit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Casting an out-of-range double to an integer is undefined, so values are clamped and NaN becomes
// 0. The negated comparison sends NaN into the first branch along with values that are too small.
// In range the fraction is cut off: 3.9 gives 3 and -3.9 gives -3.
int32_t TruncToInt(double value) {
  if (!(value > -2147483648.0)) return std::isnan(value) ? 0 : INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

TdxPDFTransformationMatrix Translation(double dx, double dy) {
  return TdxPDFTransformationMatrix::Create(1, 0, 0, 1, dx, dy);
}

// False for an annotation as read that the model would not draw, told from
// the few entries that decide it: its flags, and a link without an appearance
// (no appearance is built for links). A page of a million links so makes no
// model object, and reads no action, to be drawn.
bool MayBeDrawn(TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary, bool printing) {
  // An F entry that is missing or not an integer counts as no flags: the annotation may then show
  // on screen but does not print, since printing needs the Print flag.
  TdxPDFBase* value = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "F");
  const uint16_t flags = value && value->ObjectType() == otInteger
                             ? static_cast<uint16_t>(TdxPDFUtils::ConvertToInt(value) & 0xFFFF)
                             : 0;
  if (flags & TdxPDFCustomAnnotation::FlagHidden) return false;
  if (printing ? !(flags & TdxPDFCustomAnnotation::FlagPrint)
               : (flags & TdxPDFCustomAnnotation::FlagNoView) != 0)
    return false;
  return dictionary->Contains("AP") || TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(
                                           repository, dictionary, "Subtype")) != "Link";
}

}  // namespace

TdxPDFCustomCommandInterpreter::TdxPDFCustomCommandInterpreter()
    : FGraphicsState(MakeRef<TdxPDFGraphicsState>()),
      FTilingTransformMatrix(TdxPDFTransformationMatrix::Create()) {}

TdxPDFCustomCommandInterpreter::~TdxPDFCustomCommandInterpreter() = default;

// Export

void TdxPDFCustomCommandInterpreter::Export(TdxPDFCommandList* commands,
                                            TdxPDFExportParameters* parameters) {
  FParameters = parameters;
  ResetBudgets();
  if (parameters) {
    // Brings the angle into 0 to 359. The remainder keeps the sign, so a negative one needs a full
    // turn added: 450 gives 90, and -90 gives 270.
    int degrees = TdxPDFUtils::ConvertToIntEx(parameters->Angle) % 360;
    FAngle = degrees < 0 ? degrees + 360 : degrees;
  }
  BeginExport();
  // Set up after BeginExport, so EndExport runs when the commands throw but not when beginning the
  // export failed.
  TdxScopeExit end([this] { EndExport(); });
  ExecuteContent(commands);
}

void TdxPDFCustomCommandInterpreter::ExportPage(TdxPDFPage* page,
                                                TdxPDFExportParameters* parameters) {
  if (page) page->Export(*this, parameters);
}

void TdxPDFCustomCommandInterpreter::ExportAndPack(TdxPDFPage* page,
                                                   TdxPDFExportParameters* parameters) {
  if (!page || !parameters) return;
  parameters->Bounds = page->Bounds();
  FAngle = page->CalculateRotationAngle(parameters->Angle);
  // Asked before and after the page data is fetched, as fetching may take long; a cancelled export
  // returns before FParameters and the budgets are touched.
  if (parameters->IsCanceled()) return;
  RefPtr<TdxPDFPageData> data = page->GetPageData();
  if (!data || parameters->IsCanceled()) return;
  FParameters = parameters;
  ResetBudgets();
  TdxPDFCommandList* commands = GetPageCommands(page, data.get());
  FExportedPage = page;
  // The guards unwind in reverse order: the annotation page is dropped first, then EndExport runs
  // and the commands are released, and FExportedPage is cleared last, so it is still set while
  // EndExport runs.
  TdxScopeExit unset([this] { FExportedPage = nullptr; });
  BeginExport();
  TdxScopeExit end([this] {
    // The commands go even when ending the export fails.
    TdxScopeExit release([this] { FPageCommands = nullptr; });
    EndExport();
  });
  // ExecuteContent draws the annotations after the commands (a recognizer
  // reads their text with the page's).
  if (parameters->ExportAnnotations) {
    FAnnotationPage = page;
    FAnnotationPageData = data;
  }
  TdxScopeExit forget([this] {
    FAnnotationPage = nullptr;
    FAnnotationPageData = nullptr;
  });
  ExecuteContent(commands);
}

void TdxPDFCustomCommandInterpreter::DrawAnnotations(TdxPDFPage* page, TdxPDFPageData* data) {
  if (IsCanceled() || IsStopped()) return;
  // A copy: the GUI thread may add one while the page is drawn.
  const std::vector<RefPtr<TdxPDFDictionary>> dictionaries = data->Annotations();
  if (dictionaries.empty()) return;
  // What the page content left open (saves, clips) does not reach the annotations.
  const int open = GraphicsStateStackCount() - FGraphicsStateStackLock;
  for (int i = 0; i < open; ++i) RestoreGraphicsState();
  ClearPaths();
  FIsAnnotationDrawing = true;
  TdxScopeExit done([this] { FIsAnnotationDrawing = false; });
  TdxPDFDocumentRepository* repository = page->GetRepository();
  std::unordered_set<const TdxPDFDictionary*> drawn;
  for (const RefPtr<TdxPDFDictionary>& dictionary : dictionaries) {
    if (IsCanceled() || IsStopped()) break;
    // One annotation that cannot be drawn leaves the others.
    TdxPDFUtils::RunOptional([&] {
      // An annotation object that already exists skips the test on the raw entries and is judged
      // by DrawAnnotation alone; the test is there to avoid making an object that would not be
      // drawn.
      RefPtr<TdxPDFCustomAnnotation> annotation = data->MadeAnnotationObject(dictionary.get());
      if (!annotation && !MayBeDrawn(repository, dictionary.get(), IsPrinting())) return;
      if (!annotation) annotation = data->AnnotationObject(page, dictionary.get());
      // Listed twice: drawn once.
      if (annotation && drawn.insert(dictionary.get()).second) DrawAnnotation(annotation.get());
    });
  }
}

void TdxPDFCustomCommandInterpreter::DrawAnnotation(TdxPDFCustomAnnotation* annotation) {
  if (!annotation->IsDrawn(IsPrinting())) return;
  RefPtr<TdxPDFXForm> form = TdxPDFAnnotationAppearanceBuilder::EnsureAppearanceForm(annotation);
  if (!form) return;
  const TdxPDFRectangle& box = form->BBox();
  // A box without width or height has no area that could be mapped onto the annotation's
  // rectangle.
  if (box.IsNull() || box.FRight == box.FLeft || box.FTop == box.FBottom) return;
  SaveGraphicsState();
  TdxScopeExit restore([this] { RestoreGraphicsState(); });
  // Starts again from the page's base matrix, so transformations left by the page content do not
  // move the annotation. The mapping of the appearance onto the annotation's rectangle is then
  // multiplied in, and the guard above undoes both.
  CalculateDeviceTransformMatrix();
  TransformByCurrentMatrix(form->GetTransformationMatrix(annotation->Rect()));
  // Marks the form for DrawFormContent, which takes the mark when it sets the clip. The guard
  // clears it as well, for a form that is turned away before that point.
  FAppearanceForm = form.get();
  TdxScopeExit forget([this] { FAppearanceForm = nullptr; });
  DrawForm(form.get());
}

TdxPDFCommandList* TdxPDFCustomCommandInterpreter::GetPageCommands(TdxPDFPage* page,
                                                                   TdxPDFPageData* data) {
  // FPageCommands owns the list; the raw pointer returned is good until the member is replaced or
  // is cleared at the end of the export.
  FPageCommands = TdxPDFContentReader::ExtractCommands(page, data);
  return FPageCommands.get();
}

bool TdxPDFCustomCommandInterpreter::CanUseRectangularGraphicsPath() const {
  // More than one path or an oblique matrix rules the rectangle out; having no path yet does not.
  return FPaths.size() <= 1 && !FGraphicsState->TransformMatrix().IsOblique();
}

void TdxPDFCustomCommandInterpreter::ExecuteContent(TdxPDFCommandList* commands) {
  if (commands) ExecuteCommand(commands);
  // Reached with a null command list too, so a page without content still shows its annotations.
  if (FAnnotationPage && FAnnotationPageData)
    DrawAnnotations(FAnnotationPage, FAnnotationPageData.get());
}

float TdxPDFCustomCommandInterpreter::ScaleFactor() const {
  return FParameters ? FParameters->ScaleFactor : 1.0f;
}

TdxRectF TdxPDFCustomCommandInterpreter::Bounds() const {
  return FParameters ? FParameters->Bounds : TdxRectF();
}

void TdxPDFCustomCommandInterpreter::BeginExport() {
  FBoundsOffset = GetBoundsOffset();
  double s = ScaleFactor();
  TdxRectF bounds = Bounds();
  double width = std::fabs(static_cast<double>(bounds.Right) - bounds.Left);
  double height = std::fabs(static_cast<double>(bounds.Bottom) - bounds.Top);
  TdxPointF corner1, corner2;
  // A quarter turn swaps the sides: a page of 600 by 800 at scale 2 gives a device size of 1600 by
  // 1200. The turned page lies at y from -width to 0, so its upper edge already falls on the
  // offset and no shift is needed.
  if (FAngle == 90 || FAngle == 270) {
    FActualSize = {TruncToInt(s * height), TruncToInt(s * width)};
    corner1 = {0, 0};
    corner2 = {static_cast<float>(height), static_cast<float>(-width)};
  } else {
    FActualSize = {TruncToInt(s * width), TruncToInt(s * height)};
    // Device y grows downwards and page y upwards, so the offset is moved to the page's lower
    // edge. With height 800, scale 2 and a starting offset of 0, y 0 maps to 1600 and y 800 to 0.
    FBoundsOffset.Y = static_cast<float>(FBoundsOffset.Y + s * height);
    corner1 = {0, static_cast<float>(height)};
    corner2 = {static_cast<float>(width), 0};
  }
  FCurrentFormNumber = dxPDFUndefinedNumber;
  // Must come before the bounding box and the tiling matrix below, which both read the matrix set
  // here.
  CalculateDeviceTransformMatrix();
  SetPageClippingRect(corner1, corner2);
  const TdxPDFTransformationMatrix& m = FGraphicsState->TransformMatrix();
  TdxPointF p = m.Transform({bounds.Left, bounds.Top});
  TdxPointF q = m.Transform({bounds.Right, bounds.Bottom});
  // The corners go around the box, with p and q opposite each other; after a turn p need not be
  // the upper left one.
  FTransformedBoundingBox = {p, TdxPointF(p.X, q.Y), q, TdxPointF(q.X, p.Y)};
  FTilingTransformMatrix = TdxPDFTransformationMatrix::Create(m);
}

// Expects a point that the transform matrix has already turned and moved to the page's origin, and
// an offset completed by BeginExport.
TdxPointF TdxPDFCustomCommandInterpreter::ToDevice(TdxPointF point) const {
  double s = ScaleFactor();
  return TdxPointF(static_cast<float>(s * point.X + FBoundsOffset.X),
                   static_cast<float>(FBoundsOffset.Y - s * point.Y));
}

void TdxPDFCustomCommandInterpreter::SetPageClippingRect(TdxPointF corner1, TdxPointF corner2) {
  TdxPointF p = ToDevice(corner1), q = ToDevice(corner2);
  FPageClippingRect = TdxRectF(p.X, p.Y, q.X, q.Y);
}

// Turns the page and moves its bounds to the origin, replacing the current matrix instead of
// multiplying it. At 90 degrees (x, y) becomes (y - Bottom, Left - x), so with both bounds at 0
// the point (100, 200) lands on (200, -100). An angle other than 90, 180 or 270 takes the unturned
// case.
void TdxPDFCustomCommandInterpreter::CalculateDeviceTransformMatrix() {
  TdxRectF b = Bounds();
  TdxPDFTransformationMatrix m;
  switch (FAngle) {
    case 90:
      m = TdxPDFTransformationMatrix::Create(0, -1, 1, 0, -b.Bottom, b.Left);
      break;
    case 180:
      m = TdxPDFTransformationMatrix::Create(-1, 0, 0, -1, b.Right, b.Top);
      break;
    case 270:
      m = TdxPDFTransformationMatrix::Create(0, 1, -1, 0, b.Top, -b.Right);
      break;
    default:
      m = TdxPDFTransformationMatrix::Create(1, 0, 0, 1, -b.Left, -b.Bottom);
  }
  FGraphicsState->SetTransformMatrix(m);
}

// The mapping of ToDevice as a matrix, with y negated. It is more than a getter: the matrix is
// also stored in the current graphics state.
TdxPDFTransformationMatrix TdxPDFCustomCommandInterpreter::DeviceTransformMatrix() {
  double s = ScaleFactor();
  TdxPDFTransformationMatrix m =
      TdxPDFTransformationMatrix::Create(s, 0, 0, -s, FBoundsOffset.X, FBoundsOffset.Y);
  FGraphicsState->SetDeviceTransformMatrix(m);
  return m;
}

float TdxPDFCustomCommandInterpreter::RotationAngle() const {
  return static_cast<float>(FAngle * kPi / 180);
}

TdxPDFTransformationMatrix TdxPDFCustomCommandInterpreter::TransformMatrix() const {
  return TdxPDFTransformationMatrix::Create(FGraphicsState->TransformMatrix());
}

TdxPointF TdxPDFCustomCommandInterpreter::TransformToDevicePoint(TdxPointF point) {
  double s = ScaleFactor();
  TdxRectF b = Bounds();
  return TdxPointF(static_cast<float>(s * point.X + FBoundsOffset.X - b.Left),
                   static_cast<float>(FBoundsOffset.Y - s * point.Y - b.Bottom));
}

TdxSizeF TdxPDFCustomCommandInterpreter::CalculateDeviceSize(
    const TdxPDFTransformationMatrix& matrix, const TdxRectF& rect) {
  // An empty rectangle gives an empty size, while other results are at least 1 on each side. Of
  // two opposite edges the longer mapped one counts, so a turned rectangle is measured along its
  // edges and not by its bounding box. A unit square under a matrix scaling by 200 and 0.2, at
  // scale factor 2, measures 400 by 0.4 and is returned as 400 by 1.
  if (rect.Width() == 0 || rect.Height() == 0) return {};
  auto map = [&](float x, float y) { return ToDevice(matrix.Transform({x, y})); };
  TdxPointF a = map(rect.Left, rect.Top), b = map(rect.Right, rect.Top);
  TdxPointF c = map(rect.Right, rect.Bottom), d = map(rect.Left, rect.Bottom);
  auto squared = [](TdxPointF p, TdxPointF q) {
    double dx = static_cast<double>(p.X) - q.X, dy = static_cast<double>(p.Y) - q.Y;
    return dx * dx + dy * dy;
  };
  double width = std::max(std::sqrt(std::max(squared(c, d), squared(b, a))), 1.0);
  double height = std::max(std::sqrt(std::max(squared(c, b), squared(a, d))), 1.0);
  return {static_cast<float>(width), static_cast<float>(height)};
}

// Execution

void TdxPDFCustomCommandInterpreter::ExecuteCommand(TdxPDFCommandList* commands) {
  ExecuteCommandList(*this, commands);
}

void TdxPDFCustomCommandInterpreter::ExecuteCommandList(IdxPDFCommandInterpreter& interpreter,
                                                        TdxPDFCommandList* commands) {
  // Depth, command count and errors are kept on this object's drawing stack even when the commands
  // act on another interpreter. A list nested beyond the depth limit is skipped without an error.
  TdxPDFDrawingStack& stack = *FDrawingStack;
  if (!commands || stack.ExecutionDepth >= TdxPDFContentLimits::MaxExecutionDepth) return;
  ++stack.ExecutionDepth;
  // Gives the level back however the function is left, an exception included; otherwise later
  // lists would run into the depth limit too early.
  struct TDepth {
    int& Depth;
    ~TDepth() { --Depth; }
  } depth{stack.ExecutionDepth};
  TdxPDFCommandList::TReader reader(*commands);
  while (const TdxPDFCustomCommand* command = reader.Next()) {
    // Asked before each command, so a stop set while a nested list runs also ends the lists around
    // it, which share the stack.
    if (!CanContinue()) break;
    ++stack.ExecutedCommands;
    // One command that fails is skipped; the rest of the content still
    // runs, unless the page keeps failing.
    if (!TdxPDFUtils::RunOptional([&] { command->Execute(interpreter); }) &&
        ++stack.CommandErrors >= TdxPDFContentLimits::MaxCommandErrors)
      stack.Stopped = true;
  }
  // Reached after a stop or a cancellation too, since the loop breaks instead of returning.
  FlushSemitransparentText();
}

void TdxPDFCustomCommandInterpreter::ResetBudgets() {
  // An off-screen device spends the budgets of the export it belongs to.
  if (FDrawingStack == &FOwnDrawingStack) FOwnDrawingStack.ResetBudgets();
}

bool TdxPDFCustomCommandInterpreter::CanContinue() {
  TdxPDFDrawingStack& stack = *FDrawingStack;
  // Once set here, a stop is remembered in the shared stack, while cancellation is asked anew on
  // each call and not recorded.
  if (stack.Stopped) return false;
  // A fan-out of forms (each drawing the next ten times) ends here.
  if (stack.ExecutedCommands >= TdxPDFContentLimits::MaxExecutedCommands) stack.Stopped = true;
  return !stack.Stopped && !IsCanceled();
}

bool TdxPDFCustomCommandInterpreter::TakeCommandBudget() {
  // For work that does not pass through the loop of ExecuteCommandList: it is charged as one
  // command and gets the answer the loop would get.
  ++FDrawingStack->ExecutedCommands;
  return CanContinue();
}

// Paths

// Segments beyond the limit are dropped: the paths keep what they have.
bool TdxPDFCustomCommandInterpreter::TakePathSegment() {
  // The count runs over all paths together and is reset by ClearPaths. Once it is full, a new path
  // is refused and so are the segments that follow it, so they cannot end up on the path before.
  if (FPathSegments >= TdxPDFContentLimits::MaxPathSegments) return false;
  ++FPathSegments;
  return true;
}

void TdxPDFCustomCommandInterpreter::BeginPath(TdxPointF point) {
  if (TakePathSegment()) FPaths.push_back(std::make_unique<TdxPDFGraphicsPath>(point));
}

void TdxPDFCustomCommandInterpreter::AppendLineSegment(TdxPointF point) {
  // The test for a path comes first, so a segment without a starting point is ignored and uses up
  // nothing of the limit.
  if (!FPaths.empty() && TakePathSegment()) FPaths.back()->AppendLineSegment(point);
}

void TdxPDFCustomCommandInterpreter::AppendBezierCurve(TdxPointF p1, TdxPointF p2, TdxPointF p3) {
  if (!FPaths.empty() && TakePathSegment()) FPaths.back()->AppendBezierSegment(p1, p2, p3);
}

void TdxPDFCustomCommandInterpreter::AppendBezierCurveFromCurrentPoint(TdxPointF p2, TdxPointF p3) {
  if (!FPaths.empty() && TakePathSegment())
    FPaths.back()->AppendBezierSegment(FPaths.back()->EndPoint(), p2, p3);
}

void TdxPDFCustomCommandInterpreter::AppendRectangle(double x, double y, double width,
                                                     double height) {
  if (TakePathSegment())
    FPaths.push_back(std::make_unique<TdxPDFRectangularGraphicsPath>(x, y, width, height));
}

void TdxPDFCustomCommandInterpreter::ClearPaths() {
  FPaths.clear();
  FPathSegments = 0;
}

void TdxPDFCustomCommandInterpreter::ClosePath() {
  if (FPaths.empty() || !TakePathSegment()) return;
  TdxPDFGraphicsPath& path = *FPaths.back();
  // The closing line is added only when the ends differ, which avoids a segment of zero length.
  // The flag is set either way, because a closed path is stroked with a join where an open one has
  // two caps.
  if (!(path.EndPoint() == path.StartPoint())) path.AppendLineSegment(path.StartPoint());
  path.SetClosed(true);
}

void TdxPDFCustomCommandInterpreter::ModifyClippingPath(bool useNonzeroWindingRule) {
  // Only noted here, because in PDF the clip takes effect after the painting operator that
  // follows: in "W f" the fill still uses the old clip.
  FClipUseNonZeroWindingRule = useNonzeroWindingRule;
}

void TdxPDFCustomCommandInterpreter::ApplyPendingClip() {
  // A rule without a path is dropped and leaves the clip as it was. The reset keeps the rule from
  // reaching the next path, and the paths are cleared whether or not there was a rule.
  if (FClipUseNonZeroWindingRule.has_value()) {
    if (!FPaths.empty()) IntersectClip();
    FClipUseNonZeroWindingRule.reset();
  }
  ClearPaths();
}

void TdxPDFCustomCommandInterpreter::ClipToRectangle(const TdxPDFRectangle& rect) {
  // Discards a path still under construction, and the rule set below replaces a pending one;
  // callers must not count on either afterwards.
  ClearPaths();
  // The rectangle is added without TakePathSegment, so its one segment is counted by hand.
  FPathSegments = 1;
  FPaths.push_back(std::make_unique<TdxPDFRectangularGraphicsPath>(
      rect.FLeft, rect.FBottom, static_cast<double>(rect.FRight) - rect.FLeft,
      static_cast<double>(rect.FTop) - rect.FBottom));
  FClipUseNonZeroWindingRule = true;
  ApplyPendingClip();
}

// Graphics state

void TdxPDFCustomCommandInterpreter::SaveGraphicsState() {
  // Saves beyond the limit are counted instead of stored, so that their restores still pair up.
  // With the stack full, two saves followed by three restores use up the two counted saves and
  // then pop one real state, unless that one is locked.
  if (static_cast<int>(FGraphicsStateStack.size()) >= TdxPDFContentLimits::MaxGraphicsStateDepth) {
    ++FSkippedSaves;
    return;
  }
  FGraphicsStateStack.push_back(FGraphicsState->Clone());
}

void TdxPDFCustomCommandInterpreter::RestoreGraphicsState() {
  if (FSkippedSaves > 0) {
    --FSkippedSaves;
    return;
  }
  // States up to the locked depth belong to whoever set the lock, so a surplus "Q" inside a form
  // ends here without effect.
  if (GetLockedStackDepth() >= static_cast<int>(FGraphicsStateStack.size())) return;
  TdxPDFGraphicsStatePtr state = std::move(FGraphicsStateStack.back());
  FGraphicsStateStack.pop_back();
  // The text matrices are not part of the graphics state: "Q" inside a text
  // object keeps the text where it is.
  state->TextState().FTextMatrix = TextState().FTextMatrix;
  state->TextState().FTextLineMatrix = TextState().FTextLineMatrix;
  // Puts the restored state in place even when CheckDrawAlpha throws. Until then FGraphicsState is
  // still the old state, so the check runs while both exist. Declared after the state pointer,
  // this guard is destroyed first, while there is still something to move.
  struct TReplace {
    TdxPDFCustomCommandInterpreter& Owner;
    TdxPDFGraphicsStatePtr& State;
    ~TReplace() { Owner.FGraphicsState = std::move(State); }
  } replace{*this, state};
  CheckDrawAlpha(state.get());
}

void TdxPDFCustomCommandInterpreter::TransformByCurrentMatrix(
    const TdxPDFTransformationMatrix& matrix) {
  ConcatenateTransformMatrix(matrix);
}

void TdxPDFCustomCommandInterpreter::ConcatenateTransformMatrix(
    const TdxPDFTransformationMatrix& matrix) {
  // The new matrix stands on the left and so acts first: under a current scale of 2, a translation
  // by 10 moves the content by 20.
  FGraphicsState->SetTransformMatrix(
      TdxPDFTransformationMatrix::Multiply(matrix, FGraphicsState->TransformMatrix()));
}

void TdxPDFCustomCommandInterpreter::SetGraphicsStateParameters(
    TdxPDFGraphicsStateParameters* parameters) {
  ApplyGraphicsStateParameters(parameters);
}

void TdxPDFCustomCommandInterpreter::ApplyGraphicsStateParameters(
    TdxPDFGraphicsStateParameters* parameters) {
  FGraphicsState->ApplyParameters(parameters, false);
}

void TdxPDFCustomCommandInterpreter::SetNonStrokingColor(const TdxPDFColor& color) {
  // The current color space converts the components, so the space has to be set before the color;
  // without a space the color stays as it was.
  if (TdxPDFCustomColorSpace* colorSpace = FGraphicsState->NonStrokingColorSpace())
    FGraphicsState->SetNonStrokingColor(colorSpace->Transform(color));
}

void TdxPDFCustomCommandInterpreter::SetStrokingColor(const TdxPDFColor& color) {
  if (TdxPDFCustomColorSpace* colorSpace = FGraphicsState->StrokingColorSpace())
    FGraphicsState->SetStrokingColor(colorSpace->Transform(color));
}

void TdxPDFCustomCommandInterpreter::SetNonStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) {
  FGraphicsState->SetNonStrokingColorSpace(colorSpace);
}

void TdxPDFCustomCommandInterpreter::SetStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) {
  FGraphicsState->SetStrokingColorSpace(colorSpace);
}

void TdxPDFCustomCommandInterpreter::SetFlatnessTolerance(double value) {
  FGraphicsState->Parameters()->SetFlatnessTolerance(value);
}

void TdxPDFCustomCommandInterpreter::SetLineCapStyle(TdxPDFLineCapStyle style) {
  FGraphicsState->Parameters()->SetLineCapStyle(style);
}

void TdxPDFCustomCommandInterpreter::SetLineJoinStyle(TdxPDFLineJoinStyle style) {
  FGraphicsState->Parameters()->SetLineJoinStyle(style);
}

void TdxPDFCustomCommandInterpreter::SetLineStyle(TdxPDFLineStyle* lineStyle) {
  FGraphicsState->Parameters()->SetLineStyle(lineStyle);
}

void TdxPDFCustomCommandInterpreter::SetLineWidth(double width) {
  FGraphicsState->Parameters()->SetLineWidth(width);
}

void TdxPDFCustomCommandInterpreter::SetMiterLimit(double value) {
  FGraphicsState->Parameters()->SetMiterLimit(value);
}

void TdxPDFCustomCommandInterpreter::SetRenderingIntent(TdxPDFRenderingIntent intent) {
  FGraphicsState->Parameters()->SetRenderingIntent(intent);
}

// Text

bool TdxPDFCustomCommandInterpreter::CanDrawText() const {
  return TextState().FRenderingMode != trmInvisible;
}

void TdxPDFCustomCommandInterpreter::BeginText() {
  // Resets the text matrix and the line matrix together, so nothing of an earlier text object's
  // position carries over.
  SetTextMatrix(TdxPDFTransformationMatrix::Create());
}

void TdxPDFCustomCommandInterpreter::EndText() {
  RestoreTextDeviceContext();
}

void TdxPDFCustomCommandInterpreter::SetCharacterSpacing(double value) {
  TextState().FCharacterSpacing = value;
}

void TdxPDFCustomCommandInterpreter::SetWordSpacing(double value) {
  TextState().FWordSpacing = value;
}

void TdxPDFCustomCommandInterpreter::SetTextLeading(double value) {
  TextState().FLeading = value;
}

void TdxPDFCustomCommandInterpreter::SetTextHorizontalScaling(double value) {
  // Kept as a percentage; ShowText divides it by 100.
  TextState().FHorizontalScaling = value;
}

void TdxPDFCustomCommandInterpreter::SetTextRise(double value) {
  TextState().FRise = value;
}

void TdxPDFCustomCommandInterpreter::SetTextRenderingMode(TdxPDFTextRenderingMode mode) {
  TextState().FRenderingMode = mode;
}

void TdxPDFCustomCommandInterpreter::SetTextFont(TdxPDFCustomFont* font, double size) {
  TextState().SetFont(font);
  TextState().FFontSize = size;
}

void TdxPDFCustomCommandInterpreter::SetTextMatrix(const TdxPDFTransformationMatrix& matrix) {
  TextState().FTextMatrix = matrix;
  TextState().FTextLineMatrix = matrix;
}

void TdxPDFCustomCommandInterpreter::StartTextLineWithOffsets(TdxPointF offset) {
  // Builds on the line matrix, which ShowText leaves alone, so the length of the text already
  // shown does not matter. With an unscaled line matrix at (50, 700), an offset of (0, -14) starts
  // the next line at (50, 686).
  SetTextMatrix(TdxPDFTransformationMatrix::Multiply(Translation(offset.X, offset.Y),
                                                     TextState().FTextLineMatrix));
}

void TdxPDFCustomCommandInterpreter::StartTextLine() {
  // Leading is measured downwards, hence the minus: a leading of 12 moves the line by (0, -12).
  StartTextLineWithOffsets(TdxPointF(0, static_cast<float>(-TextState().FLeading)));
}

void TdxPDFCustomCommandInterpreter::ShowText(const TBytes& text,
                                              const std::vector<double>* offsets) {
  TdxPDFTextState& state = TextState();
  // Holds the font for the whole call, since drawing may replace the graphics state that refers to
  // it. Without a font the text is neither drawn nor advanced over.
  RefPtr<TdxPDFCustomFont> font(state.Font());
  if (!font) return;
  static const std::vector<double> noOffsets;
  TdxPDFStringData data;
  data.FCommandData = font->GetStringData(text, offsets ? *offsets : noOffsets);
  const TdxPDFStringCommandData& codes = data.FCommandData;
  // Entry 0 stands before the first glyph and entry i + 1 after glyph i. A list that is too short,
  // or empty, reads as zeros.
  auto offsetAt = [&](size_t index) {
    return index < codes.FOffsets.size() ? codes.FOffsets[index] : 0.0;
  };
  double characterSpacing = state.FCharacterSpacing;
  double wordSpacing = state.FWordSpacing;
  double horizontalScaling = state.FHorizontalScaling / 100;
  double fontSize = state.FFontSize;
  double widthFactor = font->WidthFactor();
  // Vertical writing moves down by the glyphs' vertical advances, unscaled,
  // with spacing and adjustments as the peers apply them.
  auto* vertical = font->IsVertical() ? dynamic_cast<TdxPDFType0Font*>(font.get()) : nullptr;
  double total = 0;
  data.FAdvances.reserve(codes.FStr.size());
  for (size_t i = 0; i < codes.FStr.size(); ++i) {
    double width = font->GetCharacterWidth(codes.FStr[i]) * widthFactor * fontSize;
    // Word spacing goes by the character code and not by the glyph: a one-byte code 32 gets it, a
    // two-byte code of the same value does not.
    bool isSpace = codes.FCharCodes[i].size() == 1 && codes.FCharCodes[i][0] == 32;
    double spacing = characterSpacing + (isSpace ? wordSpacing : 0);
    // Adjustments are thousandths of the font size, and a positive one pulls the next glyph back.
    // At size 12, a computed width of 6, a number of 100 and a spacing of 0.5 give 6 - 1.2 + 0.5 =
    // 5.3 at 100 percent scaling and 2.65 at 50 percent.
    double adjustment = fontSize * offsetAt(i + 1) * 0.001;
    double advance = (width - adjustment + spacing) * horizontalScaling;
    if (vertical) {
      TdxPDFVerticalMetrics::TMetric metric = vertical->GetVerticalMetric(codes.FStr[i]);
      // Replaces the horizontal advance. A downward W1 is negative and the sign is turned here:
      // -1000 at size 12, without spacing or adjustment, gives an advance of 12, which the
      // translation below makes a move by (0, -12).
      advance = -(metric.W1 * 0.001 * fontSize + spacing) + adjustment;
      data.FOriginOffsets.emplace_back(-metric.VX * 0.001 * std::fabs(fontSize),
                                       -metric.VY * 0.001 * fontSize);
    }
    data.FAdvances.push_back(advance);
    total += advance;
  }
  double start = offsetAt(0) * 0.001 * fontSize;
  auto along = [&](double distance) {
    return vertical ? Translation(0, -distance) : Translation(distance, 0);
  };
  // Both the matrix to draw with and the one left behind are computed from this copy, so what
  // drawing does to the text matrix is not added to the advance.
  TdxPDFTransformationMatrix saved = state.FTextMatrix;
  state.FTextMatrix = TdxPDFTransformationMatrix::Multiply(along(vertical ? start : -start), saved);
  DrawString(data);
  // Drawing may have replaced the graphics state (a Type 3 glyph restores its own).
  TextState().FTextMatrix =
      TdxPDFTransformationMatrix::Multiply(along(vertical ? total + start : total - start), saved);
}

// Forms

void TdxPDFCustomCommandInterpreter::DrawForm(TdxPDFXForm* form) {
  DrawFormContent(form);
}

void TdxPDFCustomCommandInterpreter::DrawFormContent(TdxPDFXForm* form) {
  if (!form || IsCanceled()) return;
  // A form that draws itself, directly or through other forms, is drawn once.
  if (TdxPDFUtils::IsIntegerValid(form->Number()) && form->Number() == FCurrentFormNumber) return;
  TdxPDFDrawingStack& stack = *FDrawingStack;
  // Already being drawn (a cycle of forms), or nested too deep.
  if (!stack.CanEnter(form)) return;
  // Counts the draws and not the nesting, so a form repeated many times in a row uses this up as
  // well. Going over the limit stops the remaining content, not just this form.
  if (++stack.FormDraws > TdxPDFContentLimits::MaxFormDraws) {
    stack.Stopped = true;
    return;
  }
  // Its own state would not be saved: the form would change the page's.
  if (static_cast<int>(FGraphicsStateStack.size()) >= TdxPDFContentLimits::MaxGraphicsStateDepth)
    return;
  // Fetched before any state is changed, so a failure here leaves nothing to undo.
  RefPtr<TdxPDFCommandList> commands = TdxPDFContentReader::GetFormCommands(form, nullptr);

  SaveGraphicsState();
  // Has to precede both the tiling matrix and the clip to the box below, since the box is given in
  // the form's own coordinates.
  TransformByCurrentMatrix(form->Matrix());
  FTilingTransformMatrixStack.push_back(FTilingTransformMatrix);
  int savedLock = FGraphicsStateStackLock;
  int savedSkips = FSkippedSaves;
  int32_t savedFormNumber = FCurrentFormNumber;
  FCurrentFormNumber = form->Number();
  // Taken after the save, so that restores in the form's content cannot pop the state saved for
  // the caller.
  FGraphicsStateStackLock = static_cast<int>(FGraphicsStateStack.size());
  // Keeps the form entered on the drawing stack until the function ends, for the CanEnter test
  // above. Declared before the restore guard, it is released after the caller's state is back.
  TdxPDFDrawingStack::TEntry entry(stack, form);
  TdxScopeExit restore([this, savedLock, savedSkips, savedFormNumber] {
    FCurrentFormNumber = savedFormNumber;
    // "q" the form left open beyond the stack limit go with it.
    FSkippedSaves = savedSkips;
    // The states the form left open go; then the one saved for it.
    int open = static_cast<int>(FGraphicsStateStack.size()) - FGraphicsStateStackLock;
    // Relies on the count of skipped saves having been put back first, because
    // RestoreGraphicsState uses up counted saves before it pops a state.
    for (int i = 0; i < open; ++i) RestoreGraphicsState();
    // The old lock must return before the last restore, which would otherwise find the stack at
    // its locked depth and pop nothing.
    FGraphicsStateStackLock = savedLock;
    if (!FTilingTransformMatrixStack.empty()) {
      FTilingTransformMatrix = FTilingTransformMatrixStack.back();
      FTilingTransformMatrixStack.pop_back();
    }
    RestoreGraphicsState();
  });
  FTilingTransformMatrix = TdxPDFTransformationMatrix::Create(FGraphicsState->TransformMatrix());
  // An appearance's box keeps the pixels it cuts through: a border stroked
  // on the box's edge (half of it inside) shows on every side, as in the
  // peers' smooth clipping. Forms it draws clip as any form.
  FClipToWholePixels = form == std::exchange(FAppearanceForm, nullptr);
  ClipToRectangle(form->BBox());
  FClipToWholePixels = false;
  ExecuteCommand(commands.get());
}

void TdxPDFCustomCommandInterpreter::ExecuteEnclosed(TdxPDFCommandList* commands,
                                                     const TdxPDFTransformationMatrix& matrix) {
  // With a full stack nothing is run, because the caller's state could not be saved and the
  // commands would change it.
  if (!commands || GraphicsStateStackCount() >= TdxPDFContentLimits::MaxGraphicsStateDepth) return;
  SaveGraphicsState();
  // Replaces the current matrix, unlike a form's matrix, which is multiplied in; the caller must
  // pass one that already contains the page's transformation.
  FGraphicsState->SetTransformMatrix(matrix);
  int savedLock = FGraphicsStateStackLock;
  int savedSkips = FSkippedSaves;
  // From here on the commands can restore only what they saved themselves.
  FGraphicsStateStackLock = GraphicsStateStackCount();
  TdxScopeExit restore([this, savedLock, savedSkips] {
    FSkippedSaves = savedSkips;
    // The same order as at the end of a form: first the states left open, then the old lock, then
    // the state saved on entry.
    int open = GraphicsStateStackCount() - FGraphicsStateStackLock;
    for (int i = 0; i < open; ++i) RestoreGraphicsState();
    FGraphicsStateStackLock = savedLock;
    RestoreGraphicsState();
  });
  ExecuteCommand(commands);
}
