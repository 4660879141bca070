/*
 * Runs small content streams through the command interpreter and checks the painting calls, text
 * advances and graphics state that come out. Parse turns the text into a command list,
 * TRecordingInterpreter executes it, and Joined gives the recorded calls as one string separated
 * by "; ". Tests that need state rather than calls keep the interpreter and read its graphics
 * state after Export. Fonts, graphics states and forms come from resource dictionaries written
 * inline, and the form tests add a repository so that indirect references resolve.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/content_commands.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "tests/pdf/content/content_test_support.h"

using ContentTest::AddObject;
using ContentTest::Parse;
using ContentTest::ParseObject;

namespace {

// The export parameters are null here, so tests that need a scale, a page box or cancelling call
// Export themselves.
std::string RunContent(std::string_view content, TdxPDFResources* resources = nullptr,
                       TdxPDFCustomRepository* repository = nullptr) {
  TdxPDFCommandListPtr list = Parse(content, resources, repository);
  TRecordingInterpreter interpreter;
  interpreter.Export(list.get(), nullptr);
  return interpreter.Joined();
}

// Builds resources straight from dictionary text. The dictionary is handed to Read as a raw
// pointer, and the local reference keeps it alive for that call.
RefPtr<TdxPDFResources> ResourcesOf(std::string_view dictionary,
                                    TdxPDFDocumentRepository* repository = nullptr) {
  RefPtr<TdxPDFResources> resources = TdxPDFObject::CreateEx<TdxPDFResources>(repository);
  RefPtr<TdxPDFBase> parsed = ParseObject(dictionary, repository);
  resources->Read(PDFCast<TdxPDFDictionary>(parsed.get()));
  return resources;
}

// A command that fails the way a reader of a broken file can.
class TFailingCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TFailingCommand)
  explicit TFailingCommand(int kind) : FKind(kind) {}
  void Execute(IdxPDFCommandInterpreter&) const override {
    // No break is needed: should the call in case 0 or 1 return, control falls through to a later
    // case that throws, so the command cannot succeed by accident.
    switch (FKind) {
      case 0:
        TdxPDFUtils::Abort();
      case 1:
        TdxPDFUtils::RaiseException("broken");
      case 2:
        throw std::out_of_range("List index out of bounds");
      case 3:
        throw EInvalidCast();
      default:
        throw std::bad_cast();
    }
  }

 private:
  int FKind;
};

}  // namespace

// A recorded path reads as start point, plus its segment count, plus "closed". The closing line
// counts: "m l l h" gives +3, and "m c v y s" gives 3 curves and a close, +4. A rectangle has four
// segments whatever its size, so the 4 is not a height. A trailing "stroke " with nothing after it
// shows that the operator before it had already used up the path.
TEST(CommandInterpreter, PaintingEndsThePathAndAppliesThePendingClip) {
  struct TCase {
    const char* Content;
    const char* Calls;
  } cases[] = {
      {"0 0 m 10 0 l 10 10 l h S", "stroke path(0,0+3,closed)"},
      {"1 2 3 4 re f", "fill rect(1,2+4,closed)"},
      {"1 2 3 4 re 5 6 7 8 re f*", "fill-evenodd rect(1,2+4,closed) rect(5,6+4,closed)"},
      {"0 0 m 5 5 l b", "fill path(0,0+2,closed); stroke path(0,0+2,closed)"},
      {"0 0 m 5 5 l B* S", "fill-evenodd path(0,0+1); stroke path(0,0+1); stroke "},
      {"0 0 m 1 1 2 2 3 3 c 4 4 5 5 v 6 6 7 7 y s", "stroke path(0,0+4,closed)"},
      // "W n" clips and leaves no path; "W f" fills and then clips.
      {"0 0 5 5 re W n S", "clip rect(0,0+4,closed); stroke "},
      {"0 0 5 5 re W* f", "fill rect(0,0+4,closed); clip-evenodd rect(0,0+4,closed)"},
      // Segments without a path go nowhere.
      {"5 5 l 1 1 2 2 3 3 c h S", "stroke "},
      // The old spelling "F" fills like "f" and ends the path.
      {"0 0 5 5 re F S", "fill rect(0,0+4,closed); stroke "},
  };
  for (const TCase& c : cases) EXPECT_EQ(RunContent(c.Content), c.Calls) << c.Content;
}

// The operands 1 and 2 do not show in the record, just the operator's name.
TEST(CommandInterpreter, UnknownOperatorsReachTheInterpreter) {
  EXPECT_EQ(RunContent("1 2 MP"), "unknown MP");
}

// The first Q meets an empty stack and does nothing, so width 2 becomes the outer state. The pair
// q and Q puts it back after 5 w, and the last Q again finds nothing to restore.
TEST(CommandInterpreter, StateStackIgnoresAnUnmatchedRestore) {
  TdxPDFCommandListPtr list = Parse("Q 2 w q 5 w Q Q");
  TRecordingInterpreter interpreter;
  interpreter.Export(list.get(), nullptr);
  EXPECT_EQ(interpreter.GraphicsStateStackCount(), 0);
  EXPECT_EQ(interpreter.GraphicsState()->Parameters()->LineWidth(), 2);
}

TEST(CommandInterpreter, ColoursGoThroughTheirColourSpace) {
  TdxPDFCommandListPtr list = Parse("0.5 0.2 0.1 rg 2 G /DeviceCMYK cs 0.1 0.2 0.3 0.4 sc");
  TRecordingInterpreter interpreter;
  interpreter.Export(list.get(), nullptr);
  TdxPDFGraphicsState* state = interpreter.GraphicsState();
  EXPECT_EQ(state->NonStrokingColorSpace()->GetTypeName(), "DeviceCMYK");
  EXPECT_EQ(state->NonStrokingColor().FComponents.size(), 4u);
  EXPECT_EQ(state->StrokingColorSpace()->GetTypeName(), "DeviceGray");
  // The operand 2 of G lies outside the range of a gray component and is held to 1.
  EXPECT_EQ(state->StrokingColor().FComponents, std::vector<double>{1});
  // A colour space the resources do not know leaves colours unchanged.
  TdxPDFCommandListPtr unknown = Parse("/CS9 cs 0.7 sc");
  TRecordingInterpreter other;
  other.Export(unknown.get(), nullptr);
  EXPECT_EQ(other.GraphicsState()->NonStrokingColorSpace(), nullptr);
  // Both operators are without effect: the color space stays unset, and 0.7 does not replace the
  // initial 0.
  EXPECT_EQ(other.GraphicsState()->NonStrokingColor().FComponents, std::vector<double>{0});
}

TEST(CommandInterpreter, ExtGStateChangesOnlyWhatItCarries) {
  RefPtr<TdxPDFResources> resources =
      ResourcesOf("<< /ExtGState << /GS0 << /CA 0.5 >> /GS1 << /LW 3 /BM /Foo >> >> >>");
  TdxPDFCommandListPtr list = Parse("7 w 0.25 i /GS0 gs", resources.get());
  TRecordingInterpreter interpreter;
  interpreter.Export(list.get(), nullptr);
  // This pointer is read again after the second content has run, so the test also relies on gs
  // changing the same parameters object in place.
  TdxPDFGraphicsStateParameters* parameters = interpreter.GraphicsState()->Parameters();
  EXPECT_EQ(parameters->StrokingColorAlpha(), 0.5);
  EXPECT_EQ(parameters->NonStrokingColorAlpha(), 1.0);
  EXPECT_EQ(parameters->LineWidth(), 7);
  EXPECT_EQ(parameters->FlatnessTolerance(), 0.25);
  TdxPDFCommandListPtr second = Parse("/GS1 gs", resources.get());
  // Continues from the state the first content left: /GS1 sets the width to 3, its unknown blend
  // mode gives bmNormal, and the alpha of 0.5 from /GS0 must survive.
  interpreter.ExecuteContent(second.get());
  EXPECT_EQ(parameters->LineWidth(), 3);
  EXPECT_EQ(parameters->BlendMode(), bmNormal);
  EXPECT_EQ(parameters->StrokingColorAlpha(), 0.5);
}

// An advance is (width / 1000 * size + Tc, + Tw for a space) * Tz. With size 10, Tc 1, Tw 3 and Tz
// 50%, A gives (6 + 1) * 0.5 = 3.5 and the space (2.5 + 1 + 3) * 0.5 = 3.25. "A A" therefore ends
// at 10.25, where B starts. A number in a TJ array is subtracted in thousandths of the size: 6 +
// 0.5 * 10 = 11.
TEST(CommandInterpreter, TextAdvancesByWidthsPositioningAndSpacing) {
  // Widths from the space (250) to "A" (600) and "B" (700).
  std::string widths = "250";
  // Codes 33 to 64 get zero widths so that 600 lands on code 65, "A", counting from /FirstChar 32.
  for (int code = 33; code < 65; ++code) widths += " 0";
  widths += " 600 700";
  RefPtr<TdxPDFResources> resources = ResourcesOf(
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Test /FirstChar 32 /Widths [" +
      widths +
      "] >> /F2 << /Subtype /Type0 /BaseFont /Wide /DescendantFonts [<< /Subtype /CIDFontType2 /DW "
      "500 >>] >> >> >>");
  // [(A) -500 (B)] at size 10: B moves 5 units beyond the width of A (6).
  EXPECT_EQ(RunContent("BT /F1 10 Tf 100 200 Td [(A) -500 (B)] TJ ET", resources.get()),
            "text AB at 100,200 advances 11 7");
  // The advance after the string moves the text matrix; Tc, Tw and Tz apply.
  EXPECT_EQ(RunContent("BT /F1 10 Tf 1 Tc 3 Tw 50 Tz (A A) Tj (B) Tj ET", resources.get()),
            "text A A at 0,0 advances 3.5 3.25 3.5; text B at 10.25,0 advances 4");
  // Only the single byte 32 is a word space: a two-byte code 0x0020 is not.
  const char expected[] = "text \0 \0  at 0,0 advances 5 5";
  // The expected text holds zero bytes, so it is built with an explicit length; a plain C string
  // would end at the first of them. Each code advances 500 / 1000 * 10 = 5, without the 100 of Tw.
  EXPECT_EQ(RunContent("BT /F2 10 Tf 100 Tw <00200020> Tj ET", resources.get()),
            std::string(expected, sizeof expected - 1));
  // Text without a font draws nothing.
  EXPECT_EQ(RunContent("BT (A) Tj ET"), "");
}

TEST(CommandInterpreter, OneFailingCommandIsSkipped) {
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kind);
    TdxPDFCommandListPtr list = Parse("0 0 1 1 re f");
    // Index 1 lies between re and f, so the path under construction has to outlive the failure for
    // the fill to appear.
    list->Insert(1, MakeRef<TFailingCommand>(kind));
    list->Add(MakeRef<TFailingCommand>(kind));
    TdxPDFCommandListPtr tail = Parse("q Q");
    // These commands follow the second failure; their save and restore in the record prove that
    // execution went on.
    for (const auto& command : *tail) list->Add(command);
    TRecordingInterpreter interpreter;
    EXPECT_NO_THROW(interpreter.Export(list.get(), nullptr));
    EXPECT_EQ(interpreter.Joined(), "fill rect(0,0+4,closed); save; restore");
  }
}

TEST(CommandInterpreter, CancellingStopsBeforeTheNextCommand) {
  TdxPDFCommandListPtr list = Parse("q 0 0 1 1 re f Q BX q EX q");
  TRecordingInterpreter interpreter;
  TdxPDFExportParameters parameters;
  parameters.ScaleFactor = 1;
  int asked = 0;
  // The fifth question is the first answered with true.
  parameters.CancelCallback = [&] { return ++asked > 4; };
  interpreter.Export(list.get(), &parameters);
  // q, re, f and Q ran; the group and what follows did not.
  EXPECT_EQ(interpreter.Joined(), "save; fill rect(0,0+4,closed); restore");
  // The callback is asked once before each of q, re, f and Q, and once before the BX group, which
  // counts as a single command here. After that answer it is not asked again.
  EXPECT_EQ(asked, 5);
}

TEST(CommandInterpreter, PageSizeFollowsTheRotation) {
  TdxPDFExportParameters parameters;
  parameters.Bounds = TdxRectF(0, 792, 612, 0);
  parameters.ScaleFactor = 1;
  TRecordingInterpreter upright;
  // With a null list there is nothing to execute; size and offset come from the parameters alone.
  upright.Export(static_cast<TdxPDFCommandList*>(nullptr), &parameters);
  EXPECT_EQ(upright.ActualSize(), (TdxSize{612, 792}));
  EXPECT_EQ(upright.BoundsOffset().Y, 792);
  parameters.Angle = raPlus90;
  TRecordingInterpreter turned;
  turned.Export(static_cast<TdxPDFCommandList*>(nullptr), &parameters);
  EXPECT_EQ(turned.ActualSize(), (TdxSize{792, 612}));
  EXPECT_EQ(turned.BoundsOffset().Y, 0);
  // A page box far outside the integers gives the largest size, not an overflow.
  parameters.Bounds = TdxRectF(0, 3e38f, 3e38f, 0);
  // The quarter turn is still set, so the width checked below comes from the box's height; both
  // sides are 3e38, far above INT32_MAX.
  TRecordingInterpreter huge;
  huge.Export(static_cast<TdxPDFCommandList*>(nullptr), &parameters);
  EXPECT_EQ(huge.ActualSize().Width, INT32_MAX);
}

// Holds a repository with two forms that can draw themselves or each other. Call AddForms before
// RunPage, which reads its resources from object 1.
class CommandInterpreterForms : public testing::Test {
 protected:
  // The forms name resources 12, which in turn lists the forms, so resolved objects can refer to
  // each other in a ring. They are released while the repository still exists.
  void TearDown() override { TdxPDFRepositoryObjects::ReleaseResolvedObjects(FRepository.get()); }

  // Forms 10 and 11 with the given contents, listed as /A and /B by the
  // resources 12 that both use.
  void AddForms(std::string_view a, std::string_view b) {
    // /Length is computed from the content, so a test can change a form's text freely.
    auto form = [](std::string_view content) {
      return "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 12 0 R /Length " +
             std::to_string(content.size()) + " >>\nstream\n" + std::string(content) +
             "\nendstream";
    };
    AddObject(*FRepository, 10, form(a));
    AddObject(*FRepository, 11, form(b));
    AddObject(*FRepository, 12, "<< /XObject << /A 10 0 R /B 11 0 R >> >>");
    AddObject(*FRepository, 1, "<< /Resources 12 0 R >>");
  }

  std::string RunPage(std::string_view content) {
    RefPtr<TdxPDFResources> resources =
        TdxPDFRepositoryObjects::CreateResources(FRepository.get(), FRepository->GetDictionary(1));
    return RunContent(content, resources.get(), FRepository.get());
  }

  RefPtr<TdxPDFDocumentRepository> FRepository = MakeRef<TdxPDFDocumentRepository>();
};

// The form leaves two q operators open. They are undone at its end together with the interpreter's
// own save, hence three restores before end-form, and the page's stroke runs in the state it had
// before.
TEST_F(CommandInterpreterForms, FormIsDrawnClippedToItsBoxAndPutsTheStateBack) {
  AddForms("q q 0 0 1 1 re f", "");
  EXPECT_EQ(RunPage("/A Do 0 0 2 2 re S"),
            "form 10; save; clip rect(0,0+4,closed); save; save; fill rect(0,0+4,closed); "
            "restore; restore; restore; end-form; stroke rect(0,0+4,closed)");
}

// The inner Do is still recorded as "form 10; end-form", but without save, clip or content, which
// is how the recursion ends.
TEST_F(CommandInterpreterForms, FormsThatDrawThemselvesAreDrawnOnce) {
  AddForms("/A Do", "/B Do");
  EXPECT_EQ(RunPage("/A Do"),
            "form 10; save; clip rect(0,0+4,closed); form 10; end-form; restore; end-form");
}

// The form already being drawn is two levels up here, so checking just the innermost form would
// not stop the ring.
TEST_F(CommandInterpreterForms, FormsDrawingEachOtherAreDrawnOnce) {
  AddForms("/B Do", "/A Do");
  EXPECT_EQ(RunPage("/A Do"),
            "form 10; save; clip rect(0,0+4,closed); form 11; save; clip rect(0,0+4,closed); "
            "form 10; end-form; restore; end-form; restore; end-form");
}
