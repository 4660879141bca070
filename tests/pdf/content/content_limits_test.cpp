// Hostile content ends within the engine's limits: huge runs of one operator,
// of operands, of path segments, of failing commands, and fans of forms.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_limits.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "tests/pdf/content/content_test_support.h"

using ContentTest::AddObject;
using ContentTest::Parse;

namespace {

std::string Repeat(std::string_view text, int64_t count) {
  std::string result;
  result.reserve(text.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) result += text;
  return result;
}

// Lowers a limit for the test's life, so that the test stays quick.
class TLowerLimit {
 public:
  TLowerLimit(int64_t& limit, int64_t value) : FLimit(limit), FSaved(limit) { limit = value; }
  ~TLowerLimit() { FLimit = FSaved; }

 private:
  int64_t& FLimit;
  int64_t FSaved;
};

// Counts what a device would be asked for, without recording it.
class TCountingInterpreter : public TdxPDFCustomCommandInterpreter {
 public:
  int64_t FUnknown = 0;
  void ExecuteUnknownCommand(const std::string&) override { ++FUnknown; }
};

TEST(ContentLimits, StreamKeepsNoMoreCommandsThanTheLimit) {
  TLowerLimit limit(TdxPDFContentLimits::MaxCommandsPerStream, 1000);
  // Groups count with what they hold.
  TdxPDFCommandListPtr list = Parse("BX " + Repeat("n ", 500) + "EX " + Repeat("n ", 1000));
  // The group and the 500 commands in it count 501: 499 more fit.
  EXPECT_EQ(list->Count(), 500);
}

TEST(ContentLimits, JunkOperatorsEndTheStreamPastTheirLimit) {
  TLowerLimit limit(TdxPDFContentLimits::MaxUnknownOperators, 10);
  struct TCase {
    const char* Name;
    std::string Content;
    int Count;           // top-level commands kept
    const char* Ending;  // the last command's written form
  };
  const TCase cases[] = {
      // The eleventh unknown operator ends the stream: the move never comes.
      {"junk tokens", "1 w " + Repeat("xx ", 50) + "0 0 m", 11, " xx\r\n"},
      {"long junk words", Repeat("zzzzzz ", 50) + "0 0 m", 10, " zzzzzz\r\n"},
      {"ten are kept", Repeat("-- ", 10) + "0 0 m", 11, " 0 0 m\r\n"},
      // A compatibility section may hold any number of them.
      {"inside BX", "BX " + Repeat("xx ", 50) + "EX 0 0 m", 2, " 0 0 m\r\n"},
      // Marked-content points and stray ends of groups are operators too.
      {"marked content", Repeat("/P MP EMC EX ", 50) + "0 0 m", 151, " 0 0 m\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxPDFCommandListPtr list = Parse(c.Content);
    ASSERT_EQ(list->Count(), c.Count);
    TdxPDFCommandList last;
    last.Add(list->GetItem(list->Count() - 1));
    EXPECT_EQ(ContentTest::Serialize(last), c.Ending);
  }
}

TEST(ContentLimits, OperandsNoOperatorTakesAreDropped) {
  // Thousands of numbers, then an operator that keeps every operand it gets.
  TdxPDFCommandListPtr list = Parse(Repeat("1 ", 10000) + "2 3 foo");
  ASSERT_EQ(list->Count(), 1);
  auto* unknown = dynamic_cast<TdxPDFUnknownCommand*>(list->GetItem(0).get());
  ASSERT_NE(unknown, nullptr);
  EXPECT_LE(unknown->Operands().size(),
            static_cast<size_t>(TdxPDFContentLimits::MaxOperandsPerOperator));
  // The newest operands are the ones kept, in order.
  ASSERT_GE(unknown->Operands().size(), 2u);
  auto* last = PDFCast<TdxPDFInteger>(unknown->Operands().back().get());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Value(), 3);
  // Operators that take their operands still find them.
  EXPECT_EQ(ContentTest::Serialize(*Parse(Repeat("7 ", 1000) + "1 0 0 1 5 6 cm")),
            " 1 0 0 1 5 6 cm\r\n");
}

TEST(ContentLimits, SavedStatesStopAtTheDepthAndRestoresStayMatched) {
  const int extra = 50;
  const int depth = TdxPDFContentLimits::MaxGraphicsStateDepth + extra;
  // Deep saves, a width set at the bottom, every save restored but one.
  TdxPDFCommandListPtr list =
      Parse("3 w " + Repeat("q ", depth) + "9 w " + Repeat("Q ", depth - 1));
  TCountingInterpreter interpreter;
  interpreter.Export(list.get(), nullptr);
  EXPECT_EQ(interpreter.GraphicsStateStackCount(), 1);
  // One more restore comes back to the width of the bottom state.
  TdxPDFCommandListPtr last = Parse("Q");
  interpreter.ExecuteCommand(last.get());
  EXPECT_EQ(interpreter.GraphicsStateStackCount(), 0);
  EXPECT_EQ(interpreter.GraphicsState()->Parameters()->LineWidth(), 3);
}

TEST(ContentLimits, PathsStopGrowingAtTheSegmentLimit) {
  TLowerLimit limit(TdxPDFContentLimits::MaxPathSegments, 1000);
  TdxPDFCommandListPtr list = Parse(Repeat("0 0 m ", 900) + Repeat("1 1 l ", 200));
  TCountingInterpreter interpreter;
  interpreter.Export(list.get(), nullptr);
  EXPECT_EQ(interpreter.Paths().size(), 900u);
  // The last path took the segments left, and no more.
  EXPECT_EQ(interpreter.Paths().back()->SegmentCount(), 100);
  // Painting empties the paths; new ones are taken again.
  TdxPDFCommandListPtr more = Parse("n 0 0 m 1 1 l");
  interpreter.ExecuteCommand(more.get());
  EXPECT_EQ(interpreter.Paths().size(), 1u);
}

// A command that raises what it is given.
class TRaisingCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TRaisingCommand)
  explicit TRaisingCommand(int kind) : FKind(kind) {}
  void Execute(IdxPDFCommandInterpreter&) const override {
    switch (FKind) {
      case 0:
        TdxPDFUtils::Abort();
      case 1:
        throw std::bad_alloc();
      default:
        throw EdxPDFCanceledException();
    }
  }

 private:
  int FKind;
};

TEST(ContentLimits, PageThatKeepsFailingStops) {
  TdxPDFCommandListPtr list = MakeRef<TdxPDFCommandList>();
  TdxPDFCommandListPtr unknown = Parse("foo");
  for (int i = 0; i < 3 * TdxPDFContentLimits::MaxCommandErrors; ++i) {
    list->Add(MakeRef<TRaisingCommand>(0));
    list->Add(RefPtr<TdxPDFCustomCommand>(unknown->GetItem(0)));
  }
  TCountingInterpreter interpreter;
  EXPECT_NO_THROW(interpreter.Export(list.get(), nullptr));
  EXPECT_TRUE(interpreter.IsStopped());
  EXPECT_EQ(interpreter.CommandErrorCount(), TdxPDFContentLimits::MaxCommandErrors);
  EXPECT_EQ(interpreter.FUnknown, TdxPDFContentLimits::MaxCommandErrors - 1);
}

TEST(ContentLimits, OutOfMemoryAndCancellationPassEverySkip) {
  // Inside a compatibility group too, which runs as a nested list.
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    TdxPDFCommandListPtr group = Parse("BX EX");
    group->GetItem(0)->GetCommandList()->Add(MakeRef<TRaisingCommand>(kind));
    TCountingInterpreter interpreter;
    if (kind == 1)
      EXPECT_THROW(interpreter.Export(group.get(), nullptr), std::bad_alloc);
    else
      EXPECT_THROW(interpreter.Export(group.get(), nullptr), EdxPDFCanceledException);
  }
}

TEST(ContentLimits, FanOutOfFormsEndsByTheBudget) {
  // Form i draws form i+1 ten times, ten levels: ten billion draws unbounded.
  RefPtr<TdxPDFDocumentRepository> repository = MakeRef<TdxPDFDocumentRepository>();
  std::string names;
  for (int i = 0; i < 10; ++i)
    names += "/F" + std::to_string(i) + " " + std::to_string(10 + i) + " 0 R ";
  AddObject(*repository, 9, "<< /XObject << " + names + ">> >>");
  for (int i = 0; i < 10; ++i) {
    std::string content =
        i < 9 ? Repeat("/F" + std::to_string(i + 1) + " Do ", 10) : "0 0 1 1 re f";
    AddObject(*repository, 10 + i,
              "<< /Subtype /Form /BBox [0 0 10 10] /Resources 9 0 R /Length " +
                  std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  AddObject(*repository, 1, "<< /Resources 9 0 R >>");
  TLowerLimit limit(TdxPDFContentLimits::MaxFormDraws, 5000);
  {
    RefPtr<TdxPDFResources> resources =
        TdxPDFRepositoryObjects::CreateResources(repository.get(), repository->GetDictionary(1));
    TdxPDFCommandListPtr page = Parse("/F0 Do", resources.get(), repository.get());
    TCountingInterpreter interpreter;
    interpreter.Export(page.get(), nullptr);
    EXPECT_TRUE(interpreter.IsStopped());
    EXPECT_LE(interpreter.ExecutedCommandCount(), TdxPDFContentLimits::MaxExecutedCommands);
    // Every form it entered was left: the page's state is back.
    EXPECT_EQ(interpreter.GraphicsStateStackCount(), 0);
  }
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(repository.get());
}

}  // namespace
