#include <gtest/gtest.h>

#include "pdf/content/command_factory.h"
#include "pdf/content/content_commands.h"
#include "tests/pdf/content/content_test_support.h"

using ContentTest::Describe;
using ContentTest::Parse;
using ContentTest::Serialize;

namespace {

struct TOperatorCase {
  const char* Content;
  const char* Fields;   // Describe of the one command made
  const char* Written;  // its line written back, without the line break
};

// Operands in, fields out, bytes written back. Operators with no operands
// are in the second table.
const TOperatorCase kOperators[] = {
    // Text
    {"/F1 12 Tf", "Tf F1 12 no-font", " /F1 12 Tf"},
    {"/F1 Tf", "Tf  0 no-font", " / 0 Tf"},
    {"2 Tc", "Tc 2", " 2 Tc"},
    {"-0.25 Tw", "Tw -0.25", " -0.25 Tw"},
    {"90 Tz", "Tz 90", " 90 Tz"},
    {"14 TL", "TL 14", " 14 TL"},
    {"3 Ts", "Ts 3", " 3 Ts"},
    {"7 Tr", "Tr 7", " 7 Tr"},
    {"9 Tr", "Tr 9", " 9 Tr"},
    {"1 2 Td", "Td 1,2", " 1 2 Td"},
    {"1 -14 TD", "TD 1,-14", " 1 -14 TD"},
    {"1 0 0 1 72 720 Tm", "Tm [1 0 0 1 72 720]", " 1 0 0 1 72 720 Tm"},
    {"(abc) Tj", "Tj 616263", " <616263> Tj"},
    {"<00ff> '", "' 00FF", " <00FF> '"},
    {"1 2 (x) \"", "\" 1 2 78", " 1 2 <78> \""},
    {"[(AB) -250 (C)] TJ", "TJ 414243 [0 0 -250 0]", " [<4142>-250<43>] TJ"},
    {"[-100 (A) 50] TJ", "TJ 41 [-100 50]", " [-100<41>50] TJ"},
    {"[(A) -100 () -100 (B)] TJ", "TJ 4142 [0 -200 0]", " [<41>-200<42>] TJ"},
    {"5 TJ", "TJ  []", " [] TJ"},
    // Arrays of strings and numbers alone are read as values; their strings
    // in every spelling, comments and signed or bare reals between them.
    {"[<41 42> -50.5 (C\\)\\050D) 3] TJ", "TJ 414243292844 [0 0 -50.5 0 0 0 3]",
     " [<4142>-50.5<43292844>3] TJ"},
    {"[(a(b)c)] TJ", "TJ 6128622963 [0 0 0 0 0 0]", " [<6128622963>] TJ"},
    {"[(A) % note\n -100 (B)] TJ", "TJ 4142 [0 -100 0]", " [<41>-100<42>] TJ"},
    {"[+3 (A) .5]TJ", "TJ 41 [3 0.5]", " [3<41>0.5] TJ"},
    // Any other element makes the array an object, read the general way.
    {"[/N (A) 20] TJ", "TJ 41 [0 20]", " [<41>20] TJ"},
    {"[[1] (A) <4>] TJ", "TJ 4140 [0 0 0]", " [<4140>] TJ"},
    // Type 3 glyph metrics
    {"500 0 d0", "d0 500", " 500 0 d0"},
    {"500 0 -10 -20 510 720 d1", "d1 500 [-10 -20 510 720]", " 500 0 -10 -20 510 720 d1"},
    // Colour
    {"0.5 0.2 0.1 rg", "rg [0.5 0.2 0.1]", " 0.5 0.2 0.1 rg"},
    {"0.5 rg", "rg [0.5]", " 0.5 rg"},
    {"1 0 0 RG", "RG [1 0 0]", " 1 0 0 RG"},
    {"0.1 0.2 0.3 0.4 k", "k [0.1 0.2 0.3 0.4]", " 0.1 0.2 0.3 0.4 k"},
    {"0 1 0 0 K", "K [0 1 0 0]", " 0 1 0 0 K"},
    {"1.5 g", "g [1]", " 1 g"},
    {"-0.5 G", "G [0]", " 0 G"},
    {"0.25 g", "g [0.25]", " 0.25 g"},
    {"0.5 1 2 3 SC", "SC [0.5 1 2 3]", " 0.5 1 2 3 SC"},
    {"1 sc", "sc [1]", " 1 sc"},
    {"/P0 scn", "scn [] pattern=P0 no-pattern", " /P0 scn"},
    {"0.3 0.4 0.5 /P1 scn", "scn [0.3 0.4 0.5] pattern=P1 no-pattern", " 0.3 0.4 0.5 /P1 scn"},
    {"0.3 0.4 0.5 SCN", "SCN [0.3 0.4 0.5] no-pattern", " 0.3 0.4 0.5 SCN"},
    {"/DeviceRGB cs", "cs DeviceRGB space=DeviceRGB", " /DeviceRGB cs"},
    {"/CS0 CS", "CS CS0 no-space", " /CS0 CS"},
    // Graphics state
    {"1 0 0 1 0 0 cm", "cm [1 0 0 1 0 0]", " 1 0 0 1 0 0 cm"},
    {"0.5 w", "w 0.5", " 0.5 w"},
    {"1000000000000 w", "w 999999995904", " 2147483647 w"},
    {"1 J", "J 1", " 1 J"},
    {"1.0 J", "J 0", " 0 J"},
    {"2 j", "j 2", " 2 j"},
    {"4 M", "M 4", " 4 M"},
    {"[3 2] 0 d", "d [3 2] 0", " [ 3 2] 0 d"},
    {"[] 0 d", "d [] 0", " [] 0 d"},
    {"d", "d [] 0", " [] 0 d"},
    {"/Perceptual ri", "ri Perceptual", " /Perceptual ri"},
    {"/Foo ri", "ri AbsoluteColorimetric", " /AbsoluteColorimetric ri"},
    {"200 i", "i 100", " 100 i"},
    {"-3 i", "i 0", " 0 i"},
    {"/GS0 gs", "gs GS0 no-parameters", " /GS0 gs"},
    // Paths
    {"10 20 m", "m 10,20", " 10 20 m"},
    {"m", "m 0,0", " 0 0 m"},
    {"30 40 l", "l 30,40", " 30 40 l"},
    {"1 2 3 4 5 6 c", "c 1,2 3,4 5,6", " 1 2 3 4 5 6 c"},
    {"3 4 5 6 v", "v 3,4 5,6", " 3 4 5 6 v"},
    {"1 2 5 6 y", "y 1,2 5,6", " 1 2 5 6 y"},
    {"1 2 3 4 re", "re 1,2 3x4", " 1 2 3 4 re"},
    // XObjects and shadings without resources
    {"/Im0 Do", "Do Im0 no-xobject", " /Im0 Do"},
    {"/Sh0 sh", "sh Sh0 no-shading", " /Sh0 sh"},
    // The obsolete spelling of "f" is "f".
    {"F", "f", " f"},
    // Unknown operators keep their operands and write them back.
    {"1 2 /x MP", "unknown MP 1 2 /x", " 1 2 /x MP"},
    {"/Tag << /MCID 3 >> DP", "unknown DP /Tag <</MCID 3>> ", " /Tag <</MCID 3>>  DP"},
    {"[1 (a)] 2.5 foo", "unknown foo [1 (a)] 2.5", " [1 (a)] 2.5 foo"},
};

const char* const kBareOperators[] = {"BT", "ET", "T*", "q", "Q",  "h", "S", "s", "f",
                                      "f*", "B",  "B*", "b", "b*", "n", "W", "W*"};

}  // namespace

TEST(OperatorTable, OperandsFieldsAndBytesWrittenBack) {
  for (const TOperatorCase& row : kOperators) {
    SCOPED_TRACE(row.Content);
    TdxPDFCommandListPtr list = Parse(row.Content);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(Describe(*list->GetItem(0)), row.Fields);
    std::string written = Serialize(*list);
    EXPECT_EQ(written, std::string(row.Written) + "\r\n");
    // What was written reads back as a command that writes the same bytes.
    TdxPDFCommandListPtr again = Parse(written);
    ASSERT_EQ(again->Count(), 1);
    EXPECT_EQ(again->GetItem(0)->GetName(), list->GetItem(0)->GetName());
    EXPECT_EQ(Serialize(*again), written);
  }
  for (const char* name : kBareOperators) {
    SCOPED_TRACE(name);
    TdxPDFCommandListPtr list = Parse(name);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0)->GetName(), name);
    EXPECT_EQ(Serialize(*list), std::string(" ") + name + "\r\n");
  }
}

TEST(OperatorTable, RegistryHoldsTheOperatorsAndTheCatchAll) {
  TdxPDFCommandFactory& factory = TdxPDFCommandFactory::Instance();
  EXPECT_EQ(factory.Count(), 63);
  EXPECT_TRUE(factory.IsKnownCommand(""));
  for (const TOperatorCase& row : kOperators) {
    std::string name = Parse(row.Content)->GetItem(0)->GetName();
    if (!name.empty()) {
      EXPECT_TRUE(factory.IsKnownCommand(name)) << name;
    }
  }
  for (const char* name : kBareOperators) EXPECT_TRUE(factory.IsKnownCommand(name)) << name;
  for (const char* name : {"MP", "DP", "BI", "ID", "EI", "BX", "EX", "BDC", "BMC", "EMC", "re "})
    EXPECT_FALSE(factory.IsKnownCommand(name)) << name;
  // The old spelling of "f" is taken as "f" without a registration of its own.
  EXPECT_TRUE(factory.IsKnownCommand("F"));
}

namespace {

struct TOtherRectangle : TdxPDFAppendRectangleCommand {
  static constexpr std::string_view OperatorName = "re";
  using TdxPDFAppendRectangleCommand::TdxPDFAppendRectangleCommand;
};

}  // namespace

TEST(OperatorTable, FirstRegistrationOfAnOperatorStays) {
  TdxPDFCommandFactory& factory = TdxPDFCommandFactory::Instance();
  const TdxPDFCustomCommandClass* other = PDFCommandClassOf<TOtherRectangle>();
  factory.RegisterCommand(other);
  TdxPDFCommandListPtr list = Parse("1 2 3 4 re");
  EXPECT_EQ(dynamic_cast<TOtherRectangle*>(list->GetItem(0).get()), nullptr);
  // Unregistering the ignored class leaves the registered one.
  factory.UnregisterCommand(other);
  EXPECT_TRUE(factory.IsKnownCommand("re"));
  EXPECT_EQ(factory.Count(), 63);
}

TEST(OperatorTable, OperandsAnOperatorDoesNotTakeStayForTheNext) {
  // "w" takes 3; 1 and 2 are left for "m".
  EXPECT_EQ(Describe(*Parse("1 2 3 w m")), "w 3\nm 1,2\n");
  // An unknown operator takes every operand left.
  EXPECT_EQ(Describe(*Parse("1 2 3 foo m")), "unknown foo 1 2 3\nm 0,0\n");
}

TEST(OperatorTable, EqualityComparesClassAndLineWidth) {
  TdxPDFCommandListPtr list = Parse("1 w 1 w 2 w q q Q 2 Tc 2 Tw");
  auto item = [&](int i) { return list->GetItem(i); };
  EXPECT_TRUE(item(0)->Equals(item(1).get()));
  EXPECT_FALSE(item(0)->Equals(item(2).get()));
  EXPECT_TRUE(item(3)->Equals(item(4).get()));
  EXPECT_FALSE(item(3)->Equals(item(5).get()));
  EXPECT_FALSE(item(5)->Equals(item(3).get()));
  // "Tw" is a kind of "Tc", not the other way round.
  EXPECT_TRUE(item(6)->Equals(item(7).get()));
  EXPECT_FALSE(item(7)->Equals(item(6).get()));
}
