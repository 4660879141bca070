// The content constructor: each operation's exact operator text, the
// resources it registers, the matrix it follows, and what it refuses.
#include "pdf/content/command_constructor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/xobject.h"

namespace {

using TConstructor = TdxPDFCommandConstructor;

// Commands() hands out a finished copy with open saves already closed, so this can be called
// halfway through a test and again later. The tests compare the whole string, spaces included.
std::string Text(const TConstructor& constructor) {
  TBytes bytes = constructor.Commands();
  return std::string(bytes.begin(), bytes.end());
}

// Takes the four edges, not a size, while the "re" operator takes a corner and a size: (10, 20,
// 110, 70) is expected as "10 20 100 50 re".
TdxPDFRectangle CommandConstructorRect(float left, float bottom, float right, float top) {
  return TdxPDFRectangle::Create(left, bottom, right, top);
}

// One segment of each kind, with the coordinates 1 to 10 in order, so a swapped or dropped number
// shows in the expected text. The closed flag adds only the final "h".
std::unique_ptr<TdxPDFGraphicsPath> SamplePath(bool closed) {
  auto path = std::make_unique<TdxPDFGraphicsPath>(TdxPointF(1, 2));
  path->AppendLineSegment({3, 4});
  path->AppendBezierSegment({5, 6}, {7, 8}, {9, 10});
  path->SetClosed(closed);
  return path;
}

// One row of the operator table: a call on a fresh constructor and the exact text it has to leave.
struct TCase {
  const char* Name;
  // Has to build its own arguments, because it is handed nothing but the constructor.
  std::function<void(TConstructor&)> Run;
  // Compared byte for byte. Operators normally bring their own leading space, and a few, such as "
  // h " and " BT ", a trailing one too.
  std::string Expected;
};

const std::vector<TCase>& Cases() {
  // Built once, on the first call. In the ellipse rows the curve handles lie 0.552285 of a half
  // axis from the axis points: for a box of 100 by 50 that is 25 + 25 * 0.552285 = 38.807119 and
  // 50 + 50 * 0.552285 = 77.614237.
  static const std::vector<TCase> cases = {
      // Paths
      {"rectangle",
       [](TConstructor& c) { c.AppendRectangle(CommandConstructorRect(10, 20, 110, 70)); },
       " 10 20 100 50 re"},
      {"polygon of one point",
       [](TConstructor& c) {
         // A single point makes no edge, so not even the "m" is written.
         c.AppendPolygon({{1, 1}});
       },
       ""},
      {"polygon",
       [](TConstructor& c) {
         // Appending leaves the outline open: there is no "h" and no line back to (0, 0). Closing
         // it is left to the painting operator or to ClosePath.
         c.AppendPolygon({{0, 0}, {10, 0}, {10, 10}});
       },
       " 0 0 m 10 0 l 10 10 l"},
      {"ellipse", [](TConstructor& c) { c.AppendEllipse(CommandConstructorRect(0, 0, 100, 50)); },
       " 100 25 m 100 38.807119 77.614237 50 50 50 c 22.385763 50 0 38.807119 0 25 c"
       " 0 11.192881 22.385763 0 50 0 c 77.614237 0 100 11.192881 100 25 c"},
      {"closed path", [](TConstructor& c) { c.AppendPath(*SamplePath(true)); },
       " 1 2 m 3 4 l 5 6 7 8 9 10 c h"},
      {"open path", [](TConstructor& c) { c.AppendPath(*SamplePath(false)); },
       " 1 2 m 3 4 l 5 6 7 8 9 10 c"},
      {"close", [](TConstructor& c) { c.ClosePath(); }, " h "},
      // Painting and clipping
      {"stroke", [](TConstructor& c) { c.StrokePath(); }, " S"},
      {"close and stroke", [](TConstructor& c) { c.CloseAndStrokePath(); }, " s"},
      {"fill nonzero", [](TConstructor& c) { c.FillPath(true); }, " f"},
      {"fill even-odd", [](TConstructor& c) { c.FillPath(false); }, " f*"},
      {"fill a path", [](TConstructor& c) { c.FillPath(*SamplePath(false), false); },
       " 1 2 m 3 4 l 5 6 7 8 9 10 c f*"},
      {"fill paths",
       [](TConstructor& c) {
         // Both paths go out before a single "f", so the fill rule sees them as one shape. The
         // closed flag belongs to each path: the first gets its "h", and the second, a bare start
         // point, gives just "0 0 m".
         TdxPDFGraphicsPaths paths;
         paths.push_back(SamplePath(true));
         paths.push_back(std::make_unique<TdxPDFGraphicsPath>(TdxPointF(0, 0)));
         c.FillPath(paths, true);
       },
       " 1 2 m 3 4 l 5 6 7 8 9 10 c h 0 0 m f"},
      {"fill and stroke", [](TConstructor& c) { c.FillAndStrokePath(true); }, " B"},
      {"fill and stroke even-odd", [](TConstructor& c) { c.FillAndStrokePath(false); }, " B*"},
      {"clip rectangle",
       [](TConstructor& c) { c.IntersectClip(CommandConstructorRect(0, 0, 10, 10)); },
       " 0 0 10 10 re W n"},
      {"clip path even-odd", [](TConstructor& c) { c.IntersectClip(*SamplePath(true), false); },
       " 1 2 m 3 4 l 5 6 7 8 9 10 c h W* n"},
      {"clip paths",
       [](TConstructor& c) {
         // "W" only marks the path as a clip, which takes effect at the next painting operator.
         // The "n" after it ends the path without drawing it.
         TdxPDFGraphicsPaths paths;
         paths.push_back(SamplePath(false));
         c.IntersectClip(paths, true);
       },
       " 1 2 m 3 4 l 5 6 7 8 9 10 c W n"},
      {"line",
       [](TConstructor& c) {
         c.DrawLine({1, 2}, {3, 4});
       },
       " 1 2 m 3 4 l S"},
      {"lines",
       [](TConstructor& c) {
         c.DrawLines({{1, 2}, {3, 4}});
       },
       " 1 2 m 3 4 l S"},
      {"polygon outline",
       [](TConstructor& c) {
         // The outline ends in "s", which closes and then strokes, so the edge from (3, 4) back to
         // (1, 2) needs no operator of its own. DrawLines with the same points ends in "S" and
         // stays open.
         c.DrawPolygon({{1, 2}, {3, 4}});
       },
       " 1 2 m 3 4 l s"},
      {"rectangle outline",
       [](TConstructor& c) { c.DrawRectangle(CommandConstructorRect(1, 2, 3, 5)); },
       " 1 2 2 3 re S"},
      {"filled rectangle",
       [](TConstructor& c) { c.FillRectangle(CommandConstructorRect(1, 2, 3, 5)); },
       " 1 2 2 3 re f"},
      {"ellipse outline",
       [](TConstructor& c) { c.DrawEllipse(CommandConstructorRect(0, 0, 0, 0)); },
       " 0 0 m 0 0 0 0 0 0 c 0 0 0 0 0 0 c 0 0 0 0 0 0 c 0 0 0 0 0 0 c s"},
      {"filled ellipse", [](TConstructor& c) { c.FillEllipse(CommandConstructorRect(0, 0, 0, 0)); },
       " 0 0 m 0 0 0 0 0 0 c 0 0 0 0 0 0 c 0 0 0 0 0 0 c 0 0 0 0 0 0 c h f"},
      {"filled polygon",
       [](TConstructor& c) {
         // No "h" is needed here, since a PDF fill closes open subpaths by itself. The false
         // selects the even-odd rule, "f*".
         c.FillPolygon({{1, 2}, {3, 4}}, false);
       },
       " 1 2 m 3 4 l f*"},
      // Graphics state
      {"save and restore",
       [](TConstructor& c) {
         // With the save already matched, handing out the content adds no further "Q".
         c.SaveGraphicsState();
         c.RestoreGraphicsState();
       },
       " q Q"},
      {"matrix",
       [](TConstructor& c) {
         // The six numbers keep the order in which Create takes them, and whole values are written
         // without a decimal point.
         c.ModifyTransformationMatrix(TdxPDFTransformationMatrix::Create(2, 0, 0, 0.5, 10, -20));
       },
       " 2 0 0 0.5 10 -20 cm"},
      {"line width", [](TConstructor& c) { c.SetLineWidth(1.5); }, " 1.5 w"},
      {"miter limit", [](TConstructor& c) { c.SetMiterLimit(4); }, " 4 M"},
      {"character spacing", [](TConstructor& c) { c.SetCharacterSpacing(0.25); }, " 0.25 Tc"},
      {"word spacing", [](TConstructor& c) { c.SetWordSpacing(-1); }, " -1 Tw"},
      {"horizontal scaling", [](TConstructor& c) { c.SetTextHorizontalScaling(90); }, " 90 Tz"},
      {"round cap", [](TConstructor& c) { c.SetLineCapStyle(lcsRound); }, " 1 J"},
      {"bevel join", [](TConstructor& c) { c.SetLineJoinStyle(ljsBevel); }, " 2 j"},
      {"rendering mode", [](TConstructor& c) { c.SetTextRenderingMode(trmInvisible); }, " 3 Tr"},
      {"dash",
       [](TConstructor& c) {
         // The style is a temporary that dies at the end of this statement, which is enough
         // because the text is written during the call. The dash lengths go inside the brackets
         // and the phase, 1, follows them.
         c.SetLineStyle(TdxPDFLineStyle::Create({3, 2}, 1).get());
       },
       " [ 3 2] 1 d"},
      {"solid dash", [](TConstructor& c) { c.SetLineStyle(TdxPDFLineStyle::Create({}, 0).get()); },
       " [] 0 d"},
      {"no line style", [](TConstructor& c) { c.SetLineStyle(nullptr); }, ""},
      // Colour
      {"gray fill",
       [](TConstructor& c) {
         // The number of components picks the operator: one gives "g", three "rg" and four "k".
         // Stroking uses the same letters in upper case.
         c.SetColorForNonStrokingOperations(TdxPDFColor::Create(std::vector<double>{0.5}));
       },
       " 0.5 g"},
      {"gray stroke",
       [](TConstructor& c) {
         c.SetColorForStrokingOperations(TdxPDFColor::Create(std::vector<double>{0.5}));
       },
       " 0.5 G"},
      {"RGB fill",
       [](TConstructor& c) {
         c.SetColorForNonStrokingOperations(TdxPDFColor::Create(std::vector<double>{1, 0, 0.25}));
       },
       " 1 0 0.25 rg"},
      {"RGB stroke",
       [](TConstructor& c) {
         c.SetColorForStrokingOperations(TdxPDFColor::Create(std::vector<double>{1, 0, 0.25}));
       },
       " 1 0 0.25 RG"},
      {"CMYK fill",
       [](TConstructor& c) {
         c.SetColorForNonStrokingOperations(
             TdxPDFColor::Create(std::vector<double>{0, 0.1, 0.2, 1}));
       },
       " 0 0.1 0.2 1 k"},
      {"CMYK stroke",
       [](TConstructor& c) {
         c.SetColorForStrokingOperations(TdxPDFColor::Create(std::vector<double>{0, 0.1, 0.2, 1}));
       },
       " 0 0.1 0.2 1 K"},
      {"five components take three",
       [](TConstructor& c) {
         // Any count that reaches this row's branch is shown by five: the first three are written
         // as RGB and the rest dropped. Values above 1 pass through unclamped.
         c.SetColorForNonStrokingOperations(
             TdxPDFColor::Create(std::vector<double>{1, 2, 3, 4, 5}));
       },
       " 1 2 3 rg"},
      {"two components",
       [](TConstructor& c) {
         // Two components match no operator, so nothing is written and the colour set before stays
         // in force.
         c.SetColorForNonStrokingOperations(TdxPDFColor::Create(std::vector<double>{1, 2}));
       },
       ""},
      {"null colour", [](TConstructor& c) { c.SetColorForStrokingOperations(TdxPDFColor::Null()); },
       ""},
      {"opaque ARGB fill",
       [](TConstructor& c) {
         // Alpha 1 writes the colour alone, with no "gs" in front, unlike the alpha of 128 in
         // RegistersResourcesItUses.
         c.SetColorForNonStrokingOperations(TdxPDFARGBColor::Create(1, 0.5, 0, 1));
       },
       " 1 0.5 0 rg"},
      {"ARGB stroke ignores alpha",
       [](TConstructor& c) {
         // The alpha of 7 leaves no trace in the text: stroking writes the three colour components
         // only.
         c.SetColorForStrokingOperations(TdxPDFARGBColor::Create(0, 0.5, 1, 7));
       },
       " 0 0.5 1 RG"},
      // Text
      {"begin text", [](TConstructor& c) { c.BeginText(); }, " BT "},
      {"end text", [](TConstructor& c) { c.EndText(); }, " ET"},
      {"marked content",
       [](TConstructor& c) {
         c.BeginMarkedContent();
         c.EndMarkedContent();
       },
       " /Tx BMC EMC"},
      {"font by name", [](TConstructor& c) { c.SetTextFont(std::string("Helv"), 12); },
       "/Helv 12 Tf"},
      {"oblique matrix", [](TConstructor& c) { c.SetObliqueTextMatrix(5, 7); },
       " 1 0 0.333 1 5 7 Tm"},
      {"text line", [](TConstructor& c) { c.StartTextLineWithOffsets(5, -7.5); }, " 5 -7.5 Td"},
      {"empty text", [](TConstructor& c) { c.ShowText(""); }, ""},
      {"text", [](TConstructor& c) { c.ShowText("AB"); }, " <4142> Tj"},
      {"text with offsets",
       [](TConstructor& c) {
         // Offset i stands before character i and the last one after the text, so two characters
         // take three offsets. The leading 0 is not written; -100 falls between the characters and
         // 50 after them.
         c.ShowText("AB", {0, -100, 50});
       },
       " [ <41>  -100 <42>  50] TJ"},
      {"text runs",
       [](TConstructor& c) {
         // A zero offset does not split the string: after the 20, all three characters share one
         // hex string.
         c.ShowText("ABC", {20, 0, 0, 0});
       },
       " [  20 <414243>] TJ"},
      // Raw content
      {"no commands", [](TConstructor& c) { c.AddCommands({}); }, ""},
      {"commands",
       [](TConstructor& c) {
         // Raw bytes get a space in front so that they cannot run into the operator before them.
         // An empty list, as in the row above, does not add even that.
         c.AddCommands({'0', ' ', 'g'});
       },
       " 0 g"},
  };
  return cases;
}

}  // namespace

// Runs each row on its own resources and constructor, so no colour, matrix or open save carries
// over from one row to the next.
TEST(CommandConstructor, OperatorTextOfEachOperation) {
  for (const TCase& test : Cases()) {
    // Declared before the constructor, which is given only a raw pointer, so the resources are
    // destroyed after it.
    auto resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
    TConstructor constructor(resources.get());
    test.Run(constructor);
    // A failed row is reported by name and the loop goes on to the others.
    EXPECT_EQ(Text(constructor), test.Expected) << test.Name;
  }
}

// The exact texts in the other tests rely on this: there is no prologue, and the matrix starts as
// the identity.
TEST(CommandConstructor, ANewConstructorHasNoCommands) {
  auto resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
  TConstructor constructor(resources.get());
  EXPECT_TRUE(constructor.Commands().empty());
  EXPECT_TRUE(constructor.CurrentTransformationMatrix().IsIdentity());
}

// Resources come back under the names the resources made up, written
// directly after the preceding operator.
TEST(CommandConstructor, RegistersResourcesItUses) {
  auto resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
  TConstructor constructor(resources.get());
  auto image = TdxPDFObject::Create<TdxPDFDocumentImage>(nullptr);
  auto parameters = TdxPDFGraphicsStateParameters::Create();
  auto pattern = TdxPDFObject::Create<TdxPDFShadingPattern>(nullptr);
  // A second pattern, so that the fill name and the stroke name can be told apart in the text.
  auto strokePattern = TdxPDFObject::Create<TdxPDFShadingPattern>(nullptr);

  // An image fills the unit square, so the rectangle becomes the matrix 100 0 0 50 0 0. The "q"
  // and "Q" around it keep that matrix from reaching the later operations.
  constructor.DrawImage(image.get(), CommandConstructorRect(0, 0, 100, 50));
  constructor.SetGraphicsStateParameters(parameters.get());
  // The component 0.5 is written before the pattern's name. The stroke colour below has no
  // components, so there the name stands alone.
  constructor.SetColorForNonStrokingOperations(TdxPDFColor::Create(pattern.get(), {0.5}));
  constructor.SetColorForStrokingOperations(TdxPDFColor::Create(strokePattern.get(), {}));
  // PDF colour operators carry no alpha, so the constructor has to register a graphics state of
  // its own and select it with "gs" before the colour.
  constructor.SetColorForNonStrokingOperations(TdxPDFARGBColor::Create(1, 0, 0, 128));

  std::string imageName, parametersName, patternName, strokePatternName, alphaName;
  ASSERT_TRUE(resources->GetXObjects()->TryGetName(image.get(), imageName));
  ASSERT_TRUE(
      resources->GetGraphicsStateParametersList()->TryGetName(parameters.get(), parametersName));
  ASSERT_TRUE(resources->GetPatterns()->TryGetName(pattern.get(), patternName));
  ASSERT_TRUE(resources->GetPatterns()->TryGetName(strokePattern.get(), strokePatternName));
  // Exactly two entries, the caller's and the one made for the alpha. The search below depends on
  // it, since it takes whichever object is not the caller's.
  ASSERT_EQ(resources->GetGraphicsStateParametersList()->Count(), 2);
  TdxPDFGraphicsStateParameters* alpha = nullptr;
  resources->GetGraphicsStateParametersList()->Enum([&](TdxPDFObject* object) {
    if (object != parameters.get()) alpha = static_cast<TdxPDFGraphicsStateParameters*>(object);
  });
  ASSERT_NE(alpha, nullptr);
  ASSERT_TRUE(resources->GetGraphicsStateParametersList()->TryGetName(alpha, alphaName));
  // The value alone would not prove that it was set, so the assigned flag is checked too. An alpha
  // of 128 is stored as a fraction, 128 / 255, about 0.502.
  EXPECT_TRUE(alpha->IsAssigned(TdxPDFGraphicsStateParameters::gspNonStrokingColorAlpha));
  EXPECT_NEAR(alpha->NonStrokingColorAlpha(), 128 / 255.0, 1e-9);

  // The names are looked up rather than spelled out, so the test does not depend on how they are
  // made. No space is needed before one, because "/" is a delimiter in PDF syntax.
  EXPECT_EQ(Text(constructor), " q 100 0 0 50 0 0 cm/" + imageName + " Do Q/" + parametersName +
                                   " gs /Pattern cs 0.5 /" + patternName + " scn /Pattern CS /" +
                                   strokePatternName + " SCN/" + alphaName + " gs 1 0 0 rg");
  EXPECT_TRUE(constructor.CurrentTransformationMatrix().IsIdentity());
}

// The matrix follows "cm" and returns at "Q"; a restore without a save
// writes "Q" and keeps it.
TEST(CommandConstructor, TracksTheMatrixAcrossSaveAndRestore) {
  auto resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
  TConstructor constructor(resources.get());
  constructor.ModifyTransformationMatrix(TdxPDFTransformationMatrix::Create(1, 0, 0, 1, 10, 20));
  constructor.SaveGraphicsState();
  constructor.ModifyTransformationMatrix(TdxPDFTransformationMatrix::Create(2, 0, 0, 3, 0, 0));
  const TdxPDFTransformationMatrix& m = constructor.CurrentTransformationMatrix();
  // The new matrix first, then the one before: (1, 1) goes to (2, 3), then to (12, 23).
  EXPECT_EQ(m.Transform({1, 1}), TdxPointF(12, 23));
  // Drops the scaling made since the save and leaves the shift by (10, 20): (1, 1) goes to (11,
  // 21).
  constructor.RestoreGraphicsState();
  EXPECT_EQ(constructor.CurrentTransformationMatrix().Transform({1, 1}), TdxPointF(11, 21));
  // The save stack is empty by now, so this restore has no matrix to go back to.
  constructor.RestoreGraphicsState();
  EXPECT_EQ(constructor.CurrentTransformationMatrix().Transform({1, 1}), TdxPointF(11, 21));
  EXPECT_EQ(Text(constructor), " 1 0 0 1 10 20 cm q 2 0 0 3 0 0 cm Q Q");
}

// Saves the caller leaves open are closed in the content handed out.
TEST(CommandConstructor, ClosesSavesLeftOpen) {
  auto resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
  TConstructor constructor(resources.get());
  constructor.SaveGraphicsState();
  constructor.SaveGraphicsState();
  constructor.FillRectangle(CommandConstructorRect(0, 0, 1, 1));
  constructor.RestoreGraphicsState();
  // Two saves less one restore. Of the two "Q" in the text below, the first is the caller's and
  // the second is added on handing out.
  EXPECT_EQ(constructor.SaveDepth(), 1);
  EXPECT_EQ(Text(constructor), " q q 0 0 1 1 re f Q Q");
  // Handing the content out does not change what is written next.
  constructor.RestoreGraphicsState();
  // The same text by another route: both "Q" are now the caller's and none is added. Had the
  // earlier call stored its closing "Q", there would be three.
  EXPECT_EQ(Text(constructor), " q q 0 0 1 1 re f Q Q");
}

// Numbers that are not finite, or beyond what readers parse, are refused
// before anything is written; nothing registered, the matrix unchanged.
TEST(CommandConstructor, RefusesNumbersThatCannotBeWritten) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Rectangles and points take floats, so they get a NaN of that type.
  const float fnan = std::numeric_limits<float>::quiet_NaN();
  // Each entry has to throw. The value -1e39 is finite as a double but lies beyond single
  // precision, which ends near 3.4e38. The image is passed in for the two entries that draw one.
  const std::vector<std::function<void(TConstructor&, TdxPDFXObject*)>> operations = {
      [&](TConstructor& c, TdxPDFXObject*) { c.SetLineWidth(nan); },
      [&](TConstructor& c, TdxPDFXObject*) { c.SetMiterLimit(inf); },
      [&](TConstructor& c, TdxPDFXObject*) { c.SetWordSpacing(-1e39); },
      [&](TConstructor& c, TdxPDFXObject*) {
        c.FillRectangle(CommandConstructorRect(0, 0, fnan, 1));
      },
      [&](TConstructor& c, TdxPDFXObject*) {
        c.DrawEllipse(CommandConstructorRect(0, 0, 1, fnan));
      },
      [&](TConstructor& c, TdxPDFXObject*) {
        // The first two points are good and only the third is not, so every point has to be
        // checked before the first "m" is written.
        c.DrawLines({{0, 0}, {1, 1}, {fnan, 2}});
      },
      [&](TConstructor& c, TdxPDFXObject*) {
        c.FillPath(*std::make_unique<TdxPDFGraphicsPath>(TdxPointF(fnan, 0)), true);
      },
      [&](TConstructor& c, TdxPDFXObject*) {
        c.ModifyTransformationMatrix(TdxPDFTransformationMatrix::Create(inf, 0, 0, 1, 0, 0));
      },
      [&](TConstructor& c, TdxPDFXObject* image) {
        // Drawing an image also writes "q" and registers a name, so the matrix has to be checked
        // before either happens.
        c.DrawImage(image, CommandConstructorRect(0, 0, fnan, 1));
      },
      [&](TConstructor& c, TdxPDFXObject* image) {
        c.DrawXObject(image, TdxPDFTransformationMatrix::Create(1, 0, 0, 1, nan, 0));
      },
      [&](TConstructor& c, TdxPDFXObject*) {
        c.SetColorForNonStrokingOperations(TdxPDFColor::Create(std::vector<double>{nan, 0, 0}));
      },
      [&](TConstructor& c, TdxPDFXObject*) {
        // The alpha of 128 would register a graphics state, so the colour has to be checked first
        // or the list would end with one entry.
        c.SetColorForNonStrokingOperations(TdxPDFARGBColor::Create(nan, 0, 0, 128));
      },
      [&](TConstructor& c, TdxPDFXObject*) {
        // The bad length comes second, so a check made while writing would already have left "[ 1"
        // behind.
        c.SetLineStyle(TdxPDFLineStyle::Create({1, inf}, 0).get());
      },
      [&](TConstructor& c, TdxPDFXObject*) {
        c.ShowText("AB", {0, nan, 0});
      },
      [&](TConstructor& c, TdxPDFXObject*) { c.SetTextFont(std::string("F"), inf); },
      [&](TConstructor& c, TdxPDFXObject*) { c.StartTextLineWithOffsets(0, nan); },
  };
  for (size_t i = 0; i < operations.size(); ++i) {
    auto resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
    auto image = TdxPDFObject::Create<TdxPDFDocumentImage>(nullptr);
    TConstructor constructor(resources.get());
    // Starts from a state that is not the default, one open save and a shift by (5, 5), so that a
    // refusal which reset the state would be noticed too.
    constructor.SaveGraphicsState();
    constructor.ModifyTransformationMatrix(TdxPDFTransformationMatrix::Create(1, 0, 0, 1, 5, 5));
    // Taken after the setup and includes the closing "Q", so equal text afterwards also means that
    // the save count has not moved.
    const std::string before = Text(constructor);
    EXPECT_THROW(operations[i](constructor, image.get()), EdxPDFException) << i;
    std::string after = Text(constructor);
    EXPECT_EQ(after, before) << i;
    EXPECT_EQ(after.find("nan"), std::string::npos) << i;
    EXPECT_EQ(after.find("inf"), std::string::npos) << i;
    EXPECT_EQ(constructor.SaveDepth(), 1) << i;
    EXPECT_EQ(constructor.CurrentTransformationMatrix().Transform({0, 0}), TdxPointF(5, 5)) << i;
    EXPECT_EQ(resources->GetXObjects()->Count(), 0) << i;
    EXPECT_EQ(resources->GetGraphicsStateParametersList()->Count(), 0) << i;
  }
}

// A new form is numbered after the repository's highest number and
// registered under it.
TEST(CommandConstructor, DrawFormNumbersANewForm) {
  RefPtr<TdxPDFDocumentRepository> repository = MakeRef<TdxPDFDocumentRepository>();
  // Only the number 41 matters here: it makes the highest number in the repository 41, so the next
  // is 42. The integer's value plays no part.
  repository->Add(41, MakeRef<TdxPDFInteger>(7).get(), true);
  // The form is tied to the repository, which is where its number comes from; the resources below
  // are made without one.
  auto form = TdxPDFObject::CreateEx<TdxPDFXForm>(repository.get());
  auto resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
  TConstructor constructor(resources.get());
  constructor.DrawForm(form.get(), TdxPDFTransformationMatrix::Create());
  EXPECT_EQ(form->Number(), 42);
  EXPECT_EQ(repository->MaxObjectNumber(), 42);
  std::string name;
  ASSERT_TRUE(resources->GetXObjects()->TryGetName(form.get(), name));
  EXPECT_EQ(Text(constructor), " q 1 0 0 1 0 0 cm/" + name + " Do Q");
  // Drawn again, it keeps its number.
  constructor.DrawForm(form.get(), TdxPDFTransformationMatrix::Create());
  EXPECT_EQ(form->Number(), 42);
  repository->Clear();
}

// Building a constructor on a form that has no resources creates them and attaches them to the
// form, so names registered while drawing end up where the form can find them.
TEST(CommandConstructor, FormConstructorWritesIntoTheFormsResources) {
  auto form = TdxPDFObject::Create<TdxPDFXForm>(nullptr);
  form->SetBBox(CommandConstructorRect(0, 0, 200, 100));
  ASSERT_EQ(form->Resources(), nullptr);
  TdxPDFXFormCommandConstructor constructor(form.get());
  ASSERT_NE(form->Resources(), nullptr);
  EXPECT_EQ(constructor.Resources(), form->Resources());
  // The square's side is the shorter side of the box, centred along the longer one: 200 by 100
  // gives a side of 100, with x from 100 - 50 to 100 + 50.
  EXPECT_TRUE(constructor.ContentSquare().Equals(CommandConstructorRect(50, 0, 150, 100)));
  EXPECT_TRUE(constructor.BoundingBox().Equals(CommandConstructorRect(0, 0, 200, 100)));
  EXPECT_EQ(constructor.Form(), form.get());
  EXPECT_EQ(constructor.Catalog(), nullptr);
  // A box given upside down: the square uses its absolute height.
  form->SetBBox(CommandConstructorRect(0, 100, 40, 0));
  // The height is 0 - 100, so 100 in absolute terms, and the width of 40 is the shorter side.
  // Centred on y = 50, the square runs from 30 to 70.
  TdxPDFXFormCommandConstructor flipped(form.get());
  EXPECT_TRUE(flipped.ContentSquare().Equals(CommandConstructorRect(0, 30, 40, 70)));
}

// Each factor can be written, but the matrix they make overflows single
// precision: the second is refused.
TEST(CommandConstructor, RefusesAMatrixWhoseProductOverflows) {
  auto resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
  TConstructor constructor(resources.get());
  // Accepted, since 1e30 fits in single precision. Multiplied by the same factor again it would be
  // 1e60, far above the limit of about 3.4e38.
  constructor.ModifyTransformationMatrix(TdxPDFTransformationMatrix::Create(1e30, 0, 0, 1, 0, 0));
  const std::string before = Text(constructor);
  EXPECT_THROW(constructor.ModifyTransformationMatrix(
                   TdxPDFTransformationMatrix::Create(1e30, 0, 0, 1, 0, 0)),
               EdxPDFException);
  // The product is checked before "cm" is written, so neither the text nor the tracked matrix
  // shows the refused call.
  EXPECT_EQ(Text(constructor), before);
  EXPECT_FLOAT_EQ(constructor.CurrentTransformationMatrix().A(), 1e30f);
}
