/*
 * Turns drawing calls into PDF content-stream text, held in a memory stream. A public call that
 * can fail on a number opens a TOperation, directly or through another call, then writes its
 * operands and after them the operator through the small Write methods. The Do methods open no
 * TOperation of their own, so compound calls can combine several under one. The tracked matrix and
 * its stack must change in step with the operators written for them. The form variant at the end
 * points the same machinery at a form's own resources.
 */
#include "pdf/content/command_constructor.h"

#include <cmath>
#include <exception>

#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_limits.h"
#include "pdf/document/document.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "platform/stream.h"

namespace {

// The finite test is needed beside the range test: a NaN compares false with everything, so the
// comparison alone would let it pass. The limit itself is accepted, with either sign.
void CheckNumber(double value) {
  if (!std::isfinite(value) || std::fabs(value) > TdxPDFContentLimits::MaxContentNumber)
    throw EdxPDFException("A drawing operation was given a number that cannot be written");
}

// Tests all six entries without writing, so a caller can refuse a matrix before it causes side
// effects such as a new resource entry or object number.
void CheckMatrix(const TdxPDFTransformationMatrix& m) {
  for (double e : {m.A(), m.B(), m.C(), m.D(), m.E(), m.F()}) CheckNumber(e);
}

}  // namespace

// The outermost operation in progress: when it fails, the content, the matrix
// and the open saves go back to what they were before it.
class TdxPDFCommandConstructor::TOperation {
 public:
  // The depth is read and raised in one step, so only the first operation open on an owner sees 0
  // and counts as outermost. One opened inside it takes no snapshot and leaves the rollback to the
  // outer one.
  explicit TOperation(TdxPDFCommandConstructor& owner)
      : FOwner(owner), FOutermost(owner.FOperationDepth++ == 0) {
    if (!FOutermost) return;
    // Marks where this operation's text begins; cutting the stream back to this size removes
    // whatever was written since.
    FSize = owner.FStream->GetSize();
    FMatrix = owner.FCurrentTransformationMatrix;
    // The whole stack is copied, not just its depth, because an operation may pop entries that a
    // rollback has to bring back.
    FStack = owner.FMatrixStack;
    // Compared again in the destructor. Testing for any exception in flight would be wrong for an
    // operation run during unwinding: the count is then 1 at both ends although the operation
    // itself succeeded.
    FExceptions = std::uncaught_exceptions();
  }
  // Runs on normal exit and on unwinding alike, but rolls back only in the second case. Entries
  // added to FResources are not part of the snapshot, so callers check numbers before they
  // register a resource where they can.
  ~TOperation() {
    // Comes before the early return so that inner and successful operations lower the depth too;
    // otherwise no later operation would count as outermost.
    --FOwner.FOperationDepth;
    if (!FOutermost || std::uncaught_exceptions() == FExceptions) return;
    FOwner.FStream->SetSize(FSize);
    // Puts the write position at the new end explicitly, since the next token must follow the text
    // that was kept.
    FOwner.FStream->Seek(FSize, TSeekOrigin::soBeginning);
    FOwner.FCurrentTransformationMatrix = FMatrix;
    FOwner.FMatrixStack = std::move(FStack);
  }
  // A copy would lower the depth a second time and could repeat the rollback.
  TOperation(const TOperation&) = delete;
  TOperation& operator=(const TOperation&) = delete;

 private:
  TdxPDFCommandConstructor& FOwner;
  bool FOutermost;
  int64_t FSize = 0;
  TdxPDFTransformationMatrix FMatrix;
  std::vector<TdxPDFTransformationMatrix> FStack;
  int FExceptions = 0;
};

// FStream is declared before FWriter in the class, so it is initialised first and the writer
// receives a valid pointer. Swapping the two declarations would break this, whatever the order of
// this list.
TdxPDFCommandConstructor::TdxPDFCommandConstructor(TdxPDFResources* resources)
    : FCurrentTransformationMatrix(TdxPDFTransformationMatrix::Create()),
      FResources(resources),
      FStream(new TMemoryStream()),
      FWriter(std::make_unique<TdxPDFWriter>(FStream, true)) {}

// Defined here because the header only forward-declares TdxPDFWriter, and unique_ptr needs the
// complete type to delete it.
TdxPDFCommandConstructor::~TdxPDFCommandConstructor() = default;

// Works on a copy of the bytes, so the closing operators do not reach the stream and drawing can
// go on after a call. With two saves open the result ends in " Q Q", while FMatrixStack still
// holds both entries.
TBytes TdxPDFCommandConstructor::Commands() const {
  TBytes result = FStream->Bytes();
  for (size_t i = 0; i < FMatrixStack.size(); ++i) {
    result.push_back(' ');
    for (char c : TdxPDFRestoreGraphicsStateCommand::OperatorName) result.push_back(uint8_t(c));
  }
  return result;
}

// Changes the tracked matrix alone and writes no operator. ModifyTransformationMatrix is the call
// that changes both.
void TdxPDFCommandConstructor::SetCurrentTransformationMatrix(
    const TdxPDFTransformationMatrix& matrix) {
  if (!FCurrentTransformationMatrix.IsNull()) FCurrentTransformationMatrix.Assign(matrix);
}

// The bytes go in unparsed: saves, restores and matrix changes among them do not reach
// FMatrixStack or the tracked matrix.
void TdxPDFCommandConstructor::AddCommands(const TBytes& data) {
  if (data.empty()) return;
  FWriter->WriteSpace();
  FWriter->WriteBytes(data);
}

// Writing

void TdxPDFCommandConstructor::WriteOperator(std::string_view name) {
  FWriter->WriteSpace();
  FWriter->WriteString(name);
}

// The check comes before the space, so a refused number adds nothing itself. Operands written
// ahead of it are removed by the caller's TOperation.
void TdxPDFCommandConstructor::WriteNumber(double value) {
  CheckNumber(value);
  FWriter->WriteSpace();
  FWriter->WriteDouble(value);
}

void TdxPDFCommandConstructor::WritePoint(TdxPointF point) {
  WriteNumber(point.X);
  WriteNumber(point.Y);
}

void TdxPDFCommandConstructor::WriteInteger(int value) {
  FWriter->WriteSpace();
  FWriter->WriteInteger(value);
}

// Writes no space first: a PDF name starts with a slash, which also ends the token before it.
void TdxPDFCommandConstructor::WriteResourceName(const std::string& name) {
  FWriter->WriteName(name);
}

// Path construction

void TdxPDFCommandConstructor::DoAppendRectangle(const TdxPDFRectangle& rect) {
  // The operator takes a corner and a size, not two corners: left 10, bottom 20, right 110, top 70
  // gives the operands 10, 20, 100, 50.
  WriteNumber(rect.FLeft);
  WriteNumber(rect.FBottom);
  WriteNumber(rect.Width());
  WriteNumber(rect.Height());
  WriteOperator(TdxPDFAppendRectangleCommand::OperatorName);
}

// Three points give one move and two line segments. The line back to the first point is left to
// the caller, which lets DrawLines and DrawPolygon share this method.
void TdxPDFCommandConstructor::DoAppendPolygon(const std::vector<TdxPointF>& points) {
  if (points.size() < 2) return;
  WritePoint(points[0]);
  WriteOperator(TdxPDFBeginPathCommand::OperatorName);
  for (size_t i = 1; i < points.size(); ++i) {
    WritePoint(points[i]);
    WriteOperator(TdxPDFAppendLineSegmentCommand::OperatorName);
  }
}

// Each quarter is one Bezier curve with its control points on the box edges. For a box from (0, 0)
// to (100, 50), dx is about 22.39 and dy about 11.19, so the first curve leaves (100, 25), has
// control points (100, 38.81) and (77.61, 50), and ends at (50, 50).
void TdxPDFCommandConstructor::DoAppendEllipse(const TdxPDFRectangle& rect) {
  const double l = rect.FLeft, b = rect.FBottom, r = rect.FRight, t = rect.FTop;
  const double cx = (l + r) / 2, cy = (b + t) / 2;
  // The factor is half of 1 - 0.5523, where 0.5523 is the usual constant for a quarter circle. On
  // a side of 100 the control point lies 27.61 from the middle, which is 0.5523 of the radius 50.
  const double dx = (r - l) * EllipticFactor, dy = (t - b) * EllipticFactor;
  auto point = [&](double x, double y) {
    WriteNumber(x);
    WriteNumber(y);
  };
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    point(x1, y1);
    point(x2, y2);
    point(x3, y3);
    WriteOperator(TdxPDFAppendBezierCurveCommand::OperatorName);
  };
  point(r, cy);
  WriteOperator(TdxPDFBeginPathCommand::OperatorName);
  curve(r, t - dy, r - dx, t, cx, t);
  curve(l + dx, t, l, t - dy, l, cy);
  curve(l, b + dy, l + dx, b, cx, b);
  // Ends on the starting point, yet the subpath stays open; without a close operator a stroke
  // would have two line ends there instead of a join.
  curve(r - dx, b, r, b + dy, r, cy);
}

// Only control points and end points are written per segment, because in PDF a segment begins at
// the current point, where the one before it ended. The order of the segments therefore matters.
void TdxPDFCommandConstructor::DoAppendPath(const TdxPDFGraphicsPath& path) {
  WritePoint(path.StartPoint());
  WriteOperator(TdxPDFBeginPathCommand::OperatorName);
  for (int i = 0; i < path.SegmentCount(); ++i) {
    const TdxPDFGraphicsPathSegment* segment = path.GetSegment(i);
    // A new segment kind needs a branch of its own here, as one that matches neither cast writes
    // nothing.
    if (auto* bezier = dynamic_cast<const TdxPDFBezierGraphicsPathSegment*>(segment)) {
      WritePoint(bezier->ControlPoint1());
      WritePoint(bezier->ControlPoint2());
      WritePoint(bezier->EndPoint());
      WriteOperator(TdxPDFAppendBezierCurveCommand::OperatorName);
    } else if (dynamic_cast<const TdxPDFLineGraphicsPathSegment*>(segment)) {
      WritePoint(segment->EndPoint());
      WriteOperator(TdxPDFAppendLineSegmentCommand::OperatorName);
    }
  }
  if (path.IsClosed()) WriteOperator(TdxPDFClosePathCommand::OperatorName);
}

void TdxPDFCommandConstructor::AppendRectangle(const TdxPDFRectangle& rect) {
  TOperation operation(*this);
  DoAppendRectangle(rect);
}

void TdxPDFCommandConstructor::AppendPolygon(const std::vector<TdxPointF>& points) {
  TOperation operation(*this);
  DoAppendPolygon(points);
}

void TdxPDFCommandConstructor::AppendEllipse(const TdxPDFRectangle& rect) {
  TOperation operation(*this);
  DoAppendEllipse(rect);
}

void TdxPDFCommandConstructor::AppendPath(const TdxPDFGraphicsPath& path) {
  TOperation operation(*this);
  DoAppendPath(path);
}

void TdxPDFCommandConstructor::ClosePath() {
  WriteOperator(TdxPDFClosePathCommand::OperatorName);
  FWriter->WriteSpace();
}

// Painting and clipping

namespace {

// The rules differ where outlines overlap. For two nested rectangles drawn in the same direction,
// nonzero winding also fills the inner one, while even-odd leaves it as a hole.
std::string_view FillOperator(bool nonZero) {
  return nonZero ? TdxPDFFillPathUsingNonzeroWindingNumberRuleCommand::OperatorName
                 : TdxPDFFillPathUsingEvenOddRuleCommand::OperatorName;
}

std::string_view ClipOperator(bool nonZero) {
  return nonZero ? TdxPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand::OperatorName
                 : TdxPDFModifyClippingPathUsingEvenOddRuleCommand::OperatorName;
}

}  // namespace

// Operators without operands have no number to refuse, so calls like this one open no TOperation.
void TdxPDFCommandConstructor::StrokePath() {
  WriteOperator(TdxPDFStrokePathCommand::OperatorName);
}

void TdxPDFCommandConstructor::CloseAndStrokePath() {
  WriteOperator(TdxPDFCloseAndStrokePathCommand::OperatorName);
}

void TdxPDFCommandConstructor::FillPath(bool nonZero) {
  WriteOperator(FillOperator(nonZero));
}

void TdxPDFCommandConstructor::FillPath(const TdxPDFGraphicsPath& path, bool nonZero) {
  TOperation operation(*this);
  DoAppendPath(path);
  WriteOperator(FillOperator(nonZero));
}

void TdxPDFCommandConstructor::FillPath(const TdxPDFGraphicsPaths& paths, bool nonZero) {
  TOperation operation(*this);
  // All paths go in before the single fill operator, so the winding rule sees them as one shape
  // and an inner path can cut a hole. Filling them one by one would paint over such holes.
  for (const auto& path : paths) DoAppendPath(*path);
  WriteOperator(FillOperator(nonZero));
}

void TdxPDFCommandConstructor::FillAndStrokePath(bool nonZero) {
  WriteOperator(nonZero ? TdxPDFFillAndStrokePathUsingNonzeroWindingNumberRuleCommand::OperatorName
                        : TdxPDFFillAndStrokePathUsingEvenOddRuleCommand::OperatorName);
}

void TdxPDFCommandConstructor::IntersectClip(const TdxPDFRectangle& rect) {
  TOperation operation(*this);
  DoAppendRectangle(rect);
  // The clip operator only marks the path; the clip takes effect with the path-ending operator
  // that follows, which here paints nothing. Both are needed, in this order. A clip can only
  // shrink, so a caller that wants the old one back must save before and restore after.
  WriteOperator(ClipOperator(true));
  WriteOperator(TdxPDFEndPathWithoutFillingAndStrokingCommand::OperatorName);
}

void TdxPDFCommandConstructor::IntersectClip(const TdxPDFGraphicsPath& path, bool nonZero) {
  TOperation operation(*this);
  DoAppendPath(path);
  WriteOperator(ClipOperator(nonZero));
  WriteOperator(TdxPDFEndPathWithoutFillingAndStrokingCommand::OperatorName);
}

void TdxPDFCommandConstructor::IntersectClip(const TdxPDFGraphicsPaths& paths, bool nonZero) {
  TOperation operation(*this);
  for (const auto& path : paths) DoAppendPath(*path);
  WriteOperator(ClipOperator(nonZero));
  WriteOperator(TdxPDFEndPathWithoutFillingAndStrokingCommand::OperatorName);
}

void TdxPDFCommandConstructor::DrawLine(TdxPointF p1, TdxPointF p2) {
  TOperation operation(*this);
  WritePoint(p1);
  WriteOperator(TdxPDFBeginPathCommand::OperatorName);
  WritePoint(p2);
  WriteOperator(TdxPDFAppendLineSegmentCommand::OperatorName);
  WriteOperator(TdxPDFStrokePathCommand::OperatorName);
}

void TdxPDFCommandConstructor::DrawLines(const std::vector<TdxPointF>& points) {
  TOperation operation(*this);
  DoAppendPolygon(points);
  WriteOperator(TdxPDFStrokePathCommand::OperatorName);
}

void TdxPDFCommandConstructor::DrawPolygon(const std::vector<TdxPointF>& points) {
  TOperation operation(*this);
  DoAppendPolygon(points);
  // Closing and stroking in one operator adds the last side and joins it at the first point, where
  // DrawLines leaves two open ends.
  WriteOperator(TdxPDFCloseAndStrokePathCommand::OperatorName);
}

void TdxPDFCommandConstructor::DrawRectangle(const TdxPDFRectangle& rect) {
  TOperation operation(*this);
  DoAppendRectangle(rect);
  WriteOperator(TdxPDFStrokePathCommand::OperatorName);
}

void TdxPDFCommandConstructor::FillRectangle(const TdxPDFRectangle& rect) {
  TOperation operation(*this);
  DoAppendRectangle(rect);
  WriteOperator(FillOperator(true));
}

void TdxPDFCommandConstructor::DrawEllipse(const TdxPDFRectangle& rect) {
  TOperation operation(*this);
  DoAppendEllipse(rect);
  WriteOperator(TdxPDFCloseAndStrokePathCommand::OperatorName);
}

void TdxPDFCommandConstructor::FillEllipse(const TdxPDFRectangle& rect) {
  TOperation operation(*this);
  DoAppendEllipse(rect);
  WriteOperator(TdxPDFClosePathCommand::OperatorName);
  WriteOperator(FillOperator(true));
}

void TdxPDFCommandConstructor::FillPolygon(const std::vector<TdxPointF>& points, bool nonZero) {
  TOperation operation(*this);
  DoAppendPolygon(points);
  WriteOperator(FillOperator(nonZero));
}

// Graphics state

void TdxPDFCommandConstructor::DoSaveGraphicsState() {
  // One entry is pushed for each save operator written here, which is what lets Commands close the
  // open ones by counting the stack.
  FMatrixStack.push_back(FCurrentTransformationMatrix);
  WriteOperator(TdxPDFSaveGraphicsStateCommand::OperatorName);
}

void TdxPDFCommandConstructor::DoRestoreGraphicsState() {
  // The guard is needed because back and pop_back are undefined on an empty vector.
  if (!FMatrixStack.empty()) {
    FCurrentTransformationMatrix = FMatrixStack.back();
    FMatrixStack.pop_back();
  }
  WriteOperator(TdxPDFRestoreGraphicsStateCommand::OperatorName);
}

void TdxPDFCommandConstructor::DoModifyTransformationMatrix(
    const TdxPDFTransformationMatrix& matrix) {
  // Both checks run before the first write and before the tracked matrix changes.
  CheckMatrix(matrix);
  // The order of the factors matters. With a current scale of 2, a move by 10 gives a product that
  // moves by 20, as the move is made in the scaled space.
  TdxPDFTransformationMatrix product =
      TdxPDFTransformationMatrix::Multiply(matrix, FCurrentTransformationMatrix);
  // A product past the single-precision range would hold infinities.
  CheckMatrix(product);
  // The content gets the matrix passed in, not the product, because a PDF reader does the same
  // multiplication on its own side.
  for (double e : {matrix.A(), matrix.B(), matrix.C(), matrix.D(), matrix.E(), matrix.F()})
    WriteNumber(e);
  WriteOperator(TdxPDFModifyTransformationMatrixCommand::OperatorName);
  FCurrentTransformationMatrix = product;
}

void TdxPDFCommandConstructor::SaveGraphicsState() {
  TOperation operation(*this);
  DoSaveGraphicsState();
}

void TdxPDFCommandConstructor::RestoreGraphicsState() {
  TOperation operation(*this);
  DoRestoreGraphicsState();
}

void TdxPDFCommandConstructor::ModifyTransformationMatrix(
    const TdxPDFTransformationMatrix& matrix) {
  TOperation operation(*this);
  DoModifyTransformationMatrix(matrix);
}

void TdxPDFCommandConstructor::SetLineWidth(double value) {
  TOperation operation(*this);
  WriteNumber(value);
  WriteOperator(TdxPDFSetLineWidthCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetMiterLimit(double value) {
  TOperation operation(*this);
  WriteNumber(value);
  WriteOperator(TdxPDFSetMiterLimitCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetCharacterSpacing(double value) {
  TOperation operation(*this);
  WriteNumber(value);
  WriteOperator(TdxPDFSetCharacterSpacingCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetWordSpacing(double value) {
  TOperation operation(*this);
  WriteNumber(value);
  WriteOperator(TdxPDFSetWordSpacingCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetTextHorizontalScaling(double value) {
  TOperation operation(*this);
  WriteNumber(value);
  WriteOperator(TdxPDFSetTextHorizontalScalingCommand::OperatorName);
}

// The enumerator's integer value is itself the PDF operand, so renumbering the enum would change
// the output. The join style and the text rendering mode below work the same way.
void TdxPDFCommandConstructor::SetLineCapStyle(TdxPDFLineCapStyle value) {
  WriteInteger(static_cast<int>(value));
  WriteOperator(TdxPDFSetLineCapStyleCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetLineJoinStyle(TdxPDFLineJoinStyle value) {
  WriteInteger(static_cast<int>(value));
  WriteOperator(TdxPDFSetLineJoinStyleCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetTextRenderingMode(TdxPDFTextRenderingMode value) {
  WriteInteger(static_cast<int>(value));
  WriteOperator(TdxPDFSetTextRenderingModeCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetLineStyle(const TdxPDFLineStyle* value) {
  if (!value) return;
  // A dash refused halfway would leave an open bracket in the content; the rollback removes it.
  TOperation operation(*this);
  FWriter->WriteSpace();
  FWriter->WriteOpenBracket();
  // An empty pattern leaves an empty array, which PDF reads as a solid line.
  for (double dash : value->Pattern()) WriteNumber(dash);
  FWriter->WriteCloseBracket();
  WriteNumber(value->Phase());
  WriteOperator(TdxPDFSetLineStyleCommand::OperatorName);
}

void TdxPDFCommandConstructor::DoSetGraphicsStateParameters(
    TdxPDFGraphicsStateParameters* parameters) {
  // The resources decide the name, so the parameter set has to be registered before its operand
  // can be written.
  WriteResourceName(FResources->AddGraphicsStateParameters(parameters));
  WriteOperator(TdxPDFSetGraphicsStateParametersCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetGraphicsStateParameters(
    TdxPDFGraphicsStateParameters* parameters) {
  TOperation operation(*this);
  DoSetGraphicsStateParameters(parameters);
}

// Colour

void TdxPDFCommandConstructor::WriteColor(const TdxPDFColor& color, bool stroking) {
  if (color.IsNull()) return;
  const std::vector<double>& c = color.FComponents;
  // Checks every component up front, so a bad one is refused before a pattern is registered.
  for (double value : c) CheckNumber(value);
  if (color.FPattern) {
    // The Pattern space must be selected before the pattern colour can be set in it.
    FWriter->WriteSpace();
    FWriter->WriteName("Pattern");
    WriteOperator(stroking ? TdxPDFSetColorSpaceForStrokingOperationsCommand::OperatorName
                           : TdxPDFSetColorSpaceForNonStrokingOperationsCommand::OperatorName);
    // Components come before the pattern name, as the operator expects; PDF uses them for the tint
    // of uncoloured patterns.
    for (double value : c) WriteNumber(value);
    FWriter->WriteSpace();
    WriteResourceName(FResources->AddPattern(color.FPattern));
    WriteOperator(stroking ? TdxPDFSetColorAdvancedForStrokingOperationsCommand::OperatorName
                           : TdxPDFSetColorAdvancedForNonStrokingOperationsCommand::OperatorName);
    return;
  }
  switch (c.size()) {
    case 1:
      WriteNumber(c[0]);
      WriteOperator(stroking
                        ? TdxPDFSetGrayColorSpaceForStrokingOperationsCommand::OperatorName
                        : TdxPDFSetGrayColorSpaceForNonStrokingOperationsCommand::OperatorName);
      break;
    case 4:
      for (double value : c) WriteNumber(value);
      WriteOperator(stroking
                        ? TdxPDFSetCMYKColorSpaceForStrokingOperationsCommand::OperatorName
                        : TdxPDFSetCMYKColorSpaceForNonStrokingOperationsCommand::OperatorName);
      break;
    case 0:
    case 2:
      // No device space has these counts: nothing is written.
      break;
    default:
      // Reached with 3 components or with more than 4; of 5, the last two are ignored.
      for (size_t i = 0; i < 3; ++i) WriteNumber(c[i]);
      WriteOperator(stroking ? TdxPDFSetRGBColorSpaceForStrokingOperationsCommand::OperatorName
                             : TdxPDFSetRGBColorSpaceForNonStrokingOperationsCommand::OperatorName);
  }
}

void TdxPDFCommandConstructor::SetColorForNonStrokingOperations(const TdxPDFColor& color) {
  TOperation operation(*this);
  WriteColor(color, false);
}

void TdxPDFCommandConstructor::SetColorForStrokingOperations(const TdxPDFColor& color) {
  TOperation operation(*this);
  WriteColor(color, true);
}

void TdxPDFCommandConstructor::SetColorForNonStrokingOperations(const TdxPDFARGBColor& color) {
  TOperation operation(*this);
  // Checked here although WriteColor checks again, because the parameter set is registered in
  // between and a rollback would not take it out of the resources.
  for (double value : {color.FRed, color.FGreen, color.FBlue}) CheckNumber(value);
  // Colours made from PDF colours carry alpha 1: both 1 and 255 are opaque.
  if (color.FAlpha != 1 && color.FAlpha != 255) {
    RefPtr<TdxPDFGraphicsStateParameters> parameters = TdxPDFGraphicsStateParameters::Create();
    // PDF wants alpha from 0 to 1, so 128 becomes about 0.502.
    parameters->SetNonStrokingColorAlpha(color.FAlpha / 255.0);
    DoSetGraphicsStateParameters(parameters.get());
  }
  WriteColor(color.ToPDFColor(), false);
}

void TdxPDFCommandConstructor::SetColorForStrokingOperations(const TdxPDFARGBColor& color) {
  TOperation operation(*this);
  WriteNumber(color.FRed);
  WriteNumber(color.FGreen);
  WriteNumber(color.FBlue);
  WriteOperator(TdxPDFSetRGBColorSpaceForStrokingOperationsCommand::OperatorName);
}

// Text

void TdxPDFCommandConstructor::BeginText() {
  // Text objects cannot nest in PDF, and nothing here counts them: the caller pairs each BeginText
  // with one EndText.
  WriteOperator(TdxPDFBeginTextCommand::OperatorName);
  FWriter->WriteSpace();
}

void TdxPDFCommandConstructor::EndText() {
  WriteOperator(TdxPDFEndTextCommand::OperatorName);
}

void TdxPDFCommandConstructor::BeginMarkedContent() {
  // The literal brings its own leading space, since WriteString does not go through WriteOperator
  // here. EndMarkedContent must follow to close the sequence.
  FWriter->WriteString(" /Tx BMC");
}

void TdxPDFCommandConstructor::EndMarkedContent() {
  FWriter->WriteString(" EMC");
}

void TdxPDFCommandConstructor::SetTextFont(TdxPDFCustomFont* font, double fontSize) {
  // Comes before AddFont so that a bad size does not leave an unused font in the resources.
  CheckNumber(fontSize);
  SetTextFont(FResources->AddFont(font), fontSize);
}

void TdxPDFCommandConstructor::SetTextFont(const std::string& fontName, double fontSize) {
  TOperation operation(*this);
  // The name is written without a lookup, so it must already be a font name in the resources the
  // content is used with.
  WriteResourceName(fontName);
  WriteNumber(fontSize);
  WriteOperator(TdxPDFSetTextFontCommand::OperatorName);
}

void TdxPDFCommandConstructor::SetObliqueTextMatrix(double x, double y) {
  TOperation operation(*this);
  // The third number shifts x by 0.333 for each unit of height: a point 10 above the baseline
  // moves 3.33 to the right. The operator replaces the text matrix instead of adding to it, so x
  // and y do not build on earlier line offsets.
  FWriter->WriteString(" 1 0 0.333 1");
  WriteNumber(x);
  WriteNumber(y);
  WriteOperator(TdxPDFSetTextMatrixCommand::OperatorName);
}

void TdxPDFCommandConstructor::StartTextLineWithOffsets(double x, double y) {
  TOperation operation(*this);
  // The offsets count from the start of the current text line, not from the end of the text last
  // shown.
  WriteNumber(x);
  WriteNumber(y);
  WriteOperator(TdxPDFStartTextLineWithOffsetsCommand::OperatorName);
}

// Offset i stands before byte i, and one more may follow the last byte. Bytes with a zero offset
// join the string before them: four bytes with offsets 0, 0, 50, 0, -20 give the array of bytes 0
// to 1, the number 50, bytes 2 to 3, and the number -20. PDF subtracts these numbers, in
// thousandths of text space, from the position, so a positive one pulls horizontal text back.
void TdxPDFCommandConstructor::ShowText(std::string_view text,
                                        const std::vector<double>& glyphOffsets) {
  if (text.empty()) return;
  TOperation operation(*this);
  FWriter->WriteSpace();
  if (glyphOffsets.empty()) {
    FWriter->WriteHexadecimalString(text);
    WriteOperator(TdxPDFShowTextCommand::OperatorName);
    return;
  }
  // A list shorter than the text reads as zeros past its end.
  auto offset = [&](size_t i) { return i < glyphOffsets.size() ? glyphOffsets[i] : 0.0; };
  FWriter->WriteOpenBracket();
  size_t i = 0;
  while (i < text.size()) {
    if (offset(i) != 0) {
      FWriter->WriteSpace();
      WriteNumber(offset(i));
    }
    FWriter->WriteSpace();
    // Starts one past i, so each round takes at least one byte and the loop ends even when every
    // offset is non-zero.
    size_t end = i + 1;
    while (end < text.size() && offset(end) == 0) ++end;
    FWriter->WriteHexadecimalString(text.substr(i, end - i));
    i = end;
  }
  // The loop covers only offsets that stand before a byte, so the trailing one is written here.
  if (offset(text.size()) != 0) {
    FWriter->WriteSpace();
    WriteNumber(offset(text.size()));
  }
  FWriter->WriteCloseBracket();
  WriteOperator(TdxPDFShowTextWithGlyphPositioningCommand::OperatorName);
}

// Images and forms

void TdxPDFCommandConstructor::DoDrawXObject(TdxPDFXObject* xobject,
                                             const TdxPDFTransformationMatrix& matrix) {
  // The save and restore around the drawing keep the matrix from affecting whatever is drawn next.
  DoSaveGraphicsState();
  DoModifyTransformationMatrix(matrix);
  // Registered only after the matrix has passed its checks, so a refused matrix adds no entry to
  // the resources.
  WriteResourceName(FResources->AddXObject(xobject));
  WriteOperator(TdxPDFPaintXObjectCommand::OperatorName);
  DoRestoreGraphicsState();
}

void TdxPDFCommandConstructor::DrawXObject(TdxPDFXObject* xobject,
                                           const TdxPDFTransformationMatrix& matrix) {
  TOperation operation(*this);
  DoDrawXObject(xobject, matrix);
}

void TdxPDFCommandConstructor::DrawImage(TdxPDFXObject* image, const TdxPDFRectangle& rect) {
  TOperation operation(*this);
  // PDF paints an image into the unit square, so the matrix scales that square to the rectangle.
  // Left 10, bottom 20, right 110, top 70 gives 100, 0, 0, 50, 10, 20, which takes the corner (1,
  // 1) to (110, 70). The absolute value keeps a negative height from flipping the image.
  DoDrawXObject(image, TdxPDFTransformationMatrix::Create(
                           rect.Width(), 0, 0, std::fabs(rect.Height()), rect.FLeft, rect.FBottom));
}

void TdxPDFCommandConstructor::DrawForm(TdxPDFXForm* form,
                                        const TdxPDFTransformationMatrix& matrix) {
  // Checked ahead of DrawXObject so that a bad matrix does not use up an object number.
  CheckMatrix(matrix);
  if (form->Number() == dxPDFUndefinedNumber) {
    if (TdxPDFDocumentRepository* repository = form->GetRepository()) repository->AddSlot(form);
  }
  DrawXObject(form, matrix);
}

// TdxPDFXFormCommandConstructor

namespace {

// A free function because it runs in the initialiser of the base class, before FForm is set. The
// base keeps the plain pointer returned, so the form has to keep its resources for as long as the
// constructor is used.
TdxPDFResources* EnsureResources(TdxPDFXForm* form) {
  if (!form->Resources()) form->SetResources(TdxPDFObject::Create<TdxPDFResources>(form).get());
  return form->Resources();
}

}  // namespace

TdxPDFXFormCommandConstructor::TdxPDFXFormCommandConstructor(TdxPDFXForm* form)
    : TdxPDFCommandConstructor(EnsureResources(form)), FForm(form) {
  const TdxPDFRectangle& box = form->BBox();
  const double cx = (box.FLeft + box.FRight) / 2, cy = (box.FBottom + box.FTop) / 2;
  // Half the shorter side. A box from (0, 0) to (100, 40) has its centre at (50, 20) and h = 20,
  // so the square runs from (30, 0) to (70, 40). The height counts without its sign, so top and
  // bottom may be swapped.
  const double h = std::min<double>(box.FRight - box.FLeft, std::fabs(box.FTop - box.FBottom)) / 2;
  FContentSquare = TdxPDFRectangle::Create(cx - h, cy - h, cx + h, cy + h);
}

// Asks the form at each call, while the content square is worked out once at construction and does
// not follow a later change of the box.
const TdxPDFRectangle& TdxPDFXFormCommandConstructor::BoundingBox() const {
  return FForm->BBox();
}

// Null comes back in three cases: the form has no repository, the repository has no document, or
// its document is not a TdxPDFDocument.
TdxPDFCatalog* TdxPDFXFormCommandConstructor::Catalog() const {
  TdxPDFDocumentRepository* repository = FForm->GetRepository();
  auto* document = repository ? dynamic_cast<TdxPDFDocument*>(repository->Document()) : nullptr;
  return document ? document->Catalog() : nullptr;
}
