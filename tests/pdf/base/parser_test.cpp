#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"

namespace {

// A compact text of a parsed object, so a table can state what it expects.
std::string Describe(const TdxPDFBase* object) {
  if (!object) return "nil";
  auto bytes = [](const std::string& value, bool name) {
    std::string text;
    for (unsigned char c : value) {
      if (c > 32 && c < 127 && c != '#' && c != '\\' && !(name && (c == '/' || c == ' '))) {
        text += static_cast<char>(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, name ? "#%02X" : "\\x%02X", c);
        text += hex;
      }
    }
    return text;
  };
  switch (object->ObjectType()) {
    case otInteger:
      return std::to_string(static_cast<const TdxPDFInteger*>(object)->Value());
    case otDouble: {
      char text[40];
      std::snprintf(text, sizeof text, "r%g",
                    static_cast<const TdxPDFNumericObject*>(object)->AsDouble());
      return text;
    }
    case otIndirectReference:
      return std::to_string(object->Number()) + " " + std::to_string(object->Generation()) + " R";
    case otName:
      return "/" + bytes(static_cast<const TdxPDFName*>(object)->Value(), true);
    case otString:
      return "(" + bytes(static_cast<const TdxPDFString*>(object)->Value(), false) + ")";
    case otComment:
      return "%" + static_cast<const TdxPDFComment*>(object)->Value();
    case otBoolean:
      return static_cast<const TdxPDFBoolean*>(object)->Value() ? "true" : "false";
    case otArray: {
      std::string text = "[";
      for (const auto& element : static_cast<const TdxPDFArray*>(object)->ElementList())
        text += (text.size() > 1 ? " " : "") + Describe(element.get());
      return text + "]";
    }
    case otDictionary: {
      std::string text = "<<";
      for (const auto& entry : static_cast<const TdxPDFDictionary*>(object)->Entries())
        text += (text.size() > 2 ? " /" : "/") + entry.first + " " + Describe(entry.second.get());
      return text + ">>";
    }
    case otStream: {
      auto* stream = static_cast<const TdxPDFStream*>(object);
      return Describe(stream->Dictionary()) + "stream(" +
             bytes(BytesToString(stream->Data()), false) + ")";
    }
    case otNull:
      return "null";
    default:
      return "?";
  }
}

// A stand-in for the document repository: objects are kept as raw bytes and
// parsed on first look-up, under the repository's cycle guard, as the real one does.
class TestRepository : public TdxPDFCustomRepository {
 public:
  void AddRaw(int32_t number, const std::string& text) {
    Add(number, new TdxPDFIndirectObject(number, ToBytes(text), 0), true);
  }
  TdxPDFReferencedObject* LookupObject(int32_t number) override {
    auto* raw = dynamic_cast<TdxPDFIndirectObject*>(TdxPDFCustomRepository::LookupObject(number));
    if (!raw) return TdxPDFCustomRepository::LookupObject(number);
    TdxPDFParseObjectScope scope(*this, number);
    if (!scope.Entered()) return nullptr;
    ++FParses;
    RefPtr<TdxPDFStructureParser> parser = MakeRef<TdxPDFStructureParser>(this);
    RefPtr<TdxPDFBase> object = parser->ReadObject(raw->Data(), 0);
    if (!object) return nullptr;
    object->SetNumber(number);
    Add(number, object.get(), true);
    return object.get();
  }
  RefPtr<TdxPDFDictionary> CreateDictionary() override {
    ++FDictionariesCreated;
    return TdxPDFCustomRepository::CreateDictionary();
  }
  int FParses = 0;
  int FDictionariesCreated = 0;
};

struct Snippet {
  const char* input;
  const char* expected;  // Describe of the result, or "abort"
  int position;          // where the parser stands afterwards; -1: not checked
};

// Reads one object with a structure parser over the text.
std::string ReadOne(const std::string& text, int64_t* position = nullptr,
                    TdxPDFCustomRepository* repository = nullptr) {
  TdxPDFStructureParser parser(repository);
  try {
    RefPtr<TdxPDFBase> object = parser.ReadObject(ToBytes(text), 0);
    if (position) *position = parser.CurrentPosition();
    return Describe(object.get());
  } catch (const EdxPDFAbortException&) {
    return "abort";
  }
}

void CheckTable(const std::vector<Snippet>& table) {
  for (const Snippet& s : table) {
    int64_t position = -1;
    EXPECT_EQ(ReadOne(s.input, &position), s.expected) << "input: " << s.input;
    if (s.position >= 0 && std::string(s.expected) != "abort") {
      EXPECT_EQ(position, s.position) << "input: " << s.input;
    }
  }
}

TEST(StructureParser, Numbers) {
  CheckTable({
      {"1,5", "r1.5", 3},
      {"--5", "-5", 3},
      {"0.00-5", "r0", 6},
      {"0.5-3.4 7", "r0.5", 7},
      {"1.5E3", "r1500", 5},
      {"1.5E-2", "r0.015", 6},
      {"1.0E40", "r0", 6},
      {"3.5E38", "r0", 6},
      {"1E3", "1", 1},
      {"-.5", "r-0.5", 3},
      {".5", "r0.5", 2},
      {"+17", "17", 3},
      {"-17.25", "r-17.25", 6},
      {"12.5.3", "r12.5", 4},
      {"-", "nil", 0},
      {"-x", "nil", 0},
      {"+", "abort", -1},
      {"1.5E", "abort", -1},
      {"1.5E2.5", "abort", -1},
      {"1.5Ex", "abort", -1},
      // Ten-digit offsets above 2 GiB keep their value; beyond 64 bits the value saturates.
      {"3000000000", "3000000000", 10},
      {"4294967296", "4294967296", 10},
      {"99999999999999999999999", "9223372036854775807", 23},
      // A real's integer part does not saturate.
      {"1000000000000000000000000000000.5", "r1e+30", 33},
      {"-123456789012345678901234.", "r-1.23457e+23", 26},
      {"999999999999999999999999999999999999999999.0", "r0", 44},
      {"0.1", "r0.1", 3},
  });
}

TEST(StructureParser, ExponentBoundary) {
  // Values up to the largest single-precision real keep their value; an
  // exponent of 39 or more, or a value past that real, reads as 0 whatever the mantissa.
  CheckTable({
      {"1.0E38", "r1e+38", 6},
      {"3.4E38", "r3.4e+38", 6},
      {"-3.4E+38", "r-3.4e+38", 8},
      {"3.41E38", "r0", 7},
      {"0.01E39", "r0", 7},
      {"1.0E-38", "r1e-38", 7},
      {"1.0E-46", "r0", 7},
      {"1.0E-9999999999999999999999", "r0", 27},
      {"1.0E9999999999999999999999", "r0", 26},
  });
}

TEST(StructureParser, References) {
  CheckTable({
      {"12 0 R", "12 0 R", 6},
      {"12 0 RG", "12", 3},
      {"12 0 R>>", "12 0 R", 6},
      {"12 0 R/Name", "12 0 R", 6},
      {"12 0 R<", "12 0 R", 6},
      {"12 0.0 R", "12", 3},
      {"12 % note\n 0 R", "12 0 R", 14},
      {"12 0", "12", 3},
      {"12 /A", "12", 3},
      {"3000000000 0 R", "3000000000", 11},
      {"[1 0 R 2 0 R 3]", "[1 0 R 2 0 R 3]", 15},
  });
}

TEST(StructureParser, LiteralStrings) {
  CheckTable({
      {"(a\\101\\9x)", "(aA\\x09x)", 10},
      {"(a\r\nb)", "(a\\x0Ab)", 6},
      {"(a\rb)", "(a\\x0Ab)", 5},
      {"(a(b)c)", "(a(b)c)", 7},
      {"(a(b)c", "()", 6},
      {"(abc", "()", 4},
      {"(a\\\nb)", "(ab)", 6},
      {"(a\\\r\nb)", "(ab)", 7},
      {"(\\n\\r\\t\\b\\f)", "(\\x0A\\x0D\\x09\\x08\\x0C)", 12},
      {"(\\(\\)\\\\\\q)", "(()\\x5Cq)", 10},
      {"(\\0053)", "(\\x053)", 7},
      {"(\\777)", "(\\xFF)", 6},
      {"(a)b", "(a)", 3},
      {"(a\\", "abort", -1},
      {"(a\r", "abort", -1},
  });
}

TEST(StructureParser, HexadecimalStrings) {
  CheckTable({
      {"<4 1>", "(A)", 5},
      {"<414>", "(A@)", 5},
      {"<>", "()", 2},
      {"<41 % c\n42>", "(AB)", 11},
      {"<41", "nil", 3},
      {"<4G>", "abort", -1},
      {"<", "abort", -1},
      {"<4", "abort", -1},
      {"<< /Panose <0 1 2 > >>", "<</Panose (\\x00\\x01\\x02)>>", 22},
      {"<< /Panose <0 1 2> >>", "<</Panose (\\x00\\x01\\x20)>>", 21},
      {"<< /Other <0 1 2> >>", "<</Other (\\x01\\x20)>>", 20},
  });
}

TEST(StructureParser, NamesKeywordsAndComments) {
  CheckTable({
      {"/A#42", "/AB", 5},
      {"/A#4", "/A#234", 4},
      // A malformed escape keeps the byte that ended it.
      {"/A#zB", "/A#23zB", 5},
      {"/A#20B", "/A#20B", 6},
      {"/Name<<", "/Name", 5},
      {"/a/b", "/a", 2},
      {"/ 1", "/", 1},
      {"/", "abort", -1},
      {"true", "true", 4},
      {"truex", "true", 4},
      {"false", "false", 5},
      {"null", "null", 4},
      {"nul", "nil", 0},
      {"nulx", "nil", 0},
      {"endobj", "nil", 0},
      {"% c\n5", "5", 5},
      {")", "nil", 1},
      {"]", "nil", 1},
  });
}

TEST(StructureParser, ArraysAndDictionaries) {
  CheckTable({
      {"[1 [2 3] /x (s) <41> true null]", "[1 [2 3] /x (s) (A) true null]", 31},
      {"[]", "[]", 2},
      {"[1 2", "nil", 1},
      {"[1 ) 2]", "nil", 1},
      {"[[1 2]", "nil", 1},
      {"[", "abort", -1},
      {"<< /A 1 /B [2] /C << /D (x) >> >>", "<</A 1 /B [2] /C <</D (x)>>>>", 33},
      {"<</A 1>x/B 2", "<</A 1>>", 8},
      {"<</A 1 ]>>", "<</A 1>>", 7},
      {"<</A endobj /B 2>>", "<<>>", 5},
      {"<</A )/B 2>>", "<</B 2>>", 12},
      {"<</A 1 /A 2>>", "<</A 2>>", 13},
      {"<</A 1", "<</A 1>>", 6},
      {"<</A", "abort", -1},
      {"<</A 1 0 R>>", "<</A 1 0 R>>", 12},
      // A value that cannot be read is passed over; the entries after it stay.
      {"<</Foo bar /B 2>>", "<</B 2>>", 17},
      {"<</Foo 1e3 /B 2>>", "<</Foo 1 /B 2>>", 17},
      {"<</A 1 2 /B 3>>", "<</A 1 /B 3>>", 15},
      // A structure keyword still ends a dictionary that lacks its ">>".
      {"<</A 1 endstream", "<</A 1>>", 7},
      {"<</A bar endobj /B 2>>", "<<>>", 9},
  });
}

TEST(StructureParser, NestingIsCapped) {
  std::string deepest(TdxPDFBaseLimits::MaxObjectNesting, '[');
  deepest += std::string(TdxPDFBaseLimits::MaxObjectNesting, ']');
  std::string expected = std::string(TdxPDFBaseLimits::MaxObjectNesting, '[') +
                         std::string(TdxPDFBaseLimits::MaxObjectNesting, ']');
  EXPECT_EQ(ReadOne(deepest), expected);
  EXPECT_EQ(ReadOne("[" + deepest + "]"), "abort");
  // A few kilobytes of openers end in the silent abort, not a stack overflow.
  EXPECT_EQ(ReadOne(std::string(20000, '[')), "abort");
  std::string dictionaries;
  for (int i = 0; i < 5000; ++i) dictionaries += "<</A ";
  EXPECT_EQ(ReadOne(dictionaries), "abort");
  // Openers without keys do not nest: the first "<<" ends at the next "<".
  EXPECT_EQ(ReadOne(std::string(20000, '<')), "<<>>");
}

TEST(StructureParser, UnclosedArraysInsideUnclosedDictionariesAreReadOnce) {
  // Each unclosed array is read again from after its bracket by the
  // dictionary around it: read in full every time, 200 levels would never end.
  std::string levels;
  for (int i = 0; i < 200; ++i) levels += "<</K [";
  levels += " ";
  EXPECT_EQ(ReadOne(levels), "<<>>");
  EXPECT_EQ(ReadOne("[" + levels + "]"), "nil");
  EXPECT_EQ(ReadOne("<</A [1 <</B [2>> /C 3>>"), "<<>>");
}

TEST(StructureParser, UsesTheRepositoryForDictionaries) {
  TestRepository repository;
  EXPECT_EQ(ReadOne("<</A <</B 1>>>>", nullptr, &repository), "<</A <</B 1>>>>");
  EXPECT_EQ(repository.FDictionariesCreated, 2);
}

TEST(StructureParser, ObjectHeaderIsNoReference) {
  // "1 0 obj": the integer 1, and the position back at the generation.
  TdxPDFStructureParser parser(nullptr);
  RefPtr<TdxPDFBase> object = parser.ReadObject(ToBytes("1 0 obj << /A 2 0 R >> endobj"), 0);
  EXPECT_EQ(Describe(object.get()), "1");
  EXPECT_EQ(parser.CurrentPosition(), 2);
  EXPECT_EQ(Describe(parser.ReadObject(ToBytes("1 0 obj << /A 2 0 R >> endobj"), 8).get()),
            "<</A 2 0 R>>");
}

// The lexer of content streams: every token comes back, "n" included, and reading ends.
class TokenParser : public TdxPDFBaseParser {
 public:
  using TdxPDFBaseParser::DoReadObject;
  using TdxPDFBaseParser::TdxPDFBaseParser;
};

std::string ReadAllTokens(const std::string& text) {
  TokenParser parser(ToBytes(text), 0);
  std::string result;
  for (int guard = 0; guard < 100; ++guard) {
    int64_t before = parser.CurrentPosition();
    RefPtr<TdxPDFBase> object = parser.DoReadObject(false);
    if (!object && parser.CurrentPosition() == before) break;
    result += (result.empty() ? "" : " ") + Describe(object.get());
  }
  return result;
}

TEST(BaseParser, ContentTokensAndTheNullKeyword) {
  EXPECT_EQ(ReadAllTokens("0 0 m 10 10 l n"), "0 0 (m) 10 10 (l) (n)");
  EXPECT_EQ(ReadAllTokens("null n nu f* true"), "null (n) (nu) (f*) true");
  EXPECT_EQ(ReadAllTokens("n"), "(n)");
  // No reference in the base lexer, and "<" is not a token.
  EXPECT_EQ(ReadAllTokens("12 0 R"), "12 0 (R)");
  EXPECT_EQ(ReadAllTokens("<<"), "");
}

TEST(BaseParser, ReadDictionary) {
  TdxPDFBaseParser parser;
  EXPECT_EQ(Describe(parser.ReadDictionary(ToBytes("  % x\n<</A 1>>")).get()), "<</A 1>>");
  EXPECT_EQ(Describe(parser.ReadDictionary(ToBytes("[1]")).get()), "nil");
  EXPECT_EQ(Describe(parser.ReadDictionary(ToBytes("")).get()), "nil");
  EXPECT_EQ(Describe(parser.ReadObject(ToBytes("  "), 0).get()), "nil");
  EXPECT_EQ(Describe(parser.ReadObject(ToBytes("1 2 3"), 4).get()), "3");
}

TEST(BaseParser, MovesStayInsideTheData) {
  class Mover : public TdxPDFBaseParser {
   public:
    using TdxPDFBaseParser::FCurrent;
    using TdxPDFBaseParser::MoveBackward;
    using TdxPDFBaseParser::MoveForward;
    using TdxPDFBaseParser::TdxPDFBaseParser;
  };
  Mover parser(ToBytes("ab"), 0);
  EXPECT_TRUE(parser.MoveForward());
  EXPECT_FALSE(parser.MoveForward());
  EXPECT_FALSE(parser.MoveForward());
  EXPECT_EQ(parser.CurrentPosition(), 2);
  EXPECT_EQ(parser.FCurrent, 'b');
  EXPECT_TRUE(parser.MoveBackward());
  EXPECT_TRUE(parser.MoveBackward());
  EXPECT_FALSE(parser.MoveBackward());
  parser.SetCurrentPosition(-5);
  EXPECT_EQ(parser.CurrentPosition(), 0);
  parser.SetCurrentPosition(1000);
  EXPECT_EQ(parser.CurrentPosition(), 2);
  parser.SaveCurrentPosition();
  parser.SetCurrentPosition(0);
  parser.RestoreCurrentPosition();
  EXPECT_EQ(parser.CurrentPosition(), 2);
}

// Streams and their /Length.

std::string ReadStream(const std::string& dictionary, const std::string& rest,
                       TdxPDFCustomRepository* repository = nullptr) {
  return ReadOne(dictionary + rest, nullptr, repository);
}

TEST(StructureParser, StreamLengthFallback) {
  TestRepository repository;
  repository.AddRaw(2, "5");
  repository.AddRaw(3, "(five)");
  const std::string body = "stream\nHello\nendstream\nendobj";
  struct Case {
    const char* dictionary;
    const char* data;
  } cases[] = {
      {"<</Length 5>>", "Hello"},
      {"<</Length 3>>", "Hello"},      // too short: up to "endstream"
      {"<</Length 50>>", "Hello"},     // too long
      {"<<>>", "Hello"},               // missing
      {"<</Length 0>>", "Hello"},      // zero
      {"<</Length -3>>", "Hello"},     // negative
      {"<</Length 5.0>>", "Hello"},    // not an integer
      {"<</Length 2 0 R>>", "Hello"},  // resolves to 5
      {"<</Length 3 0 R>>", "Hello"},  // resolves to a string
      {"<</Length 9 0 R>>", "Hello"},  // resolves to nothing
  };
  for (const Case& c : cases) {
    RefPtr<TdxPDFStructureParser> parser = MakeRef<TdxPDFStructureParser>(&repository);
    RefPtr<TdxPDFBase> object = parser->ReadObject(ToBytes(std::string(c.dictionary) + body), 0);
    auto* stream = PDFCast<TdxPDFStream>(object.get());
    ASSERT_NE(stream, nullptr) << c.dictionary;
    EXPECT_EQ(BytesToString(stream->Data()), c.data) << c.dictionary;
    // Reading goes on after "endstream".
    std::string all = std::string(c.dictionary) + body;
    std::string rest = all.substr(static_cast<size_t>(parser->CurrentPosition()));
    EXPECT_EQ(rest.substr(rest.find_first_not_of('\n')), "endobj") << c.dictionary;
  }
}

TEST(StructureParser, StreamDataEdges) {
  // The line end after "stream": spaces, then LF or CR LF or CR.
  EXPECT_EQ(ReadStream("<</Length 2>>", "stream  \r\nab\r\nendstream"), "<</Length 2>>stream(ab)");
  EXPECT_EQ(ReadStream("<</Length 2>>", "stream\rab endstream"), "<</Length 2>>stream(ab)");
  EXPECT_EQ(ReadStream("<</Length 2>>", "stream ab endstream"), "abort");
  EXPECT_EQ(ReadStream("<</Length 2>>", "stream"), "abort");
  // "stream" must follow the dictionary (after white space and comments).
  EXPECT_EQ(ReadStream("<</Length 2>>", " % c\nstream\nab\nendstream"), "<</Length 2>>stream(ab)");
  EXPECT_EQ(ReadStream("<<>>", " streak"), "<<>>");
  // Without its end token, 20 bytes keep their first 10.
  EXPECT_EQ(ReadStream("<<>>", "stream\n01234567890123456789"), "<<>>stream(0123456789)");
  // The first "endstream" followed by white space ends the data, less the byte before it.
  EXPECT_EQ(ReadStream("<<>>", "stream\nabc endstreamx endstream\nendstream"),
            "<<>>stream(abc\\x20endstreamx)");
  // A CR LF before "endstream" keeps its CR: only one line-end byte is taken off.
  EXPECT_EQ(ReadStream("<<>>", "stream\r\nab\r\nendstream\r\n"), "<<>>stream(ab\\x0D)");
  // An empty stream with its usual line ends.
  EXPECT_EQ(ReadStream("<</Length 0>>", "stream\r\n\r\nendstream\r\n"), "<</Length 0>>stream()");
  // Data is never read as a comment: a program that starts with "%!" keeps that line.
  EXPECT_EQ(ReadStream("<</Length 99>>", "stream\n%!PS-Font\nxyz\nendstream\n"),
            "<</Length 99>>stream(%!PS-Font\\x0Axyz)");
  EXPECT_EQ(ReadStream("<<>>", "stream\n"), "<<>>stream()");
}

TEST(StructureParser, LengthCyclesFallBackToTheSearch) {
  TestRepository repository;
  repository.AddRaw(1, "<</Length 2 0 R>>stream\nAAAA\nendstream");
  repository.AddRaw(2, "<</Length 1 0 R>>stream\nBBBBBB\nendstream");
  repository.AddRaw(3, "<</Length 3 0 R>>stream\nCC\nendstream");
  auto* first = PDFCast<TdxPDFStream>(repository.GetObject(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BytesToString(first->Data()), "AAAA");
  auto* second = PDFCast<TdxPDFStream>(repository.GetObject(2));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(BytesToString(second->Data()), "BBBBBB");
  auto* self = PDFCast<TdxPDFStream>(repository.GetObject(3));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(BytesToString(self->Data()), "CC");
  EXPECT_FALSE(repository.IsObjectBeingParsed(1));
}

TEST(StructureParser, LongLengthChainsStayBounded) {
  // Each stream's /Length points at the next stream: the nesting of parses is capped.
  TestRepository repository;
  const int count = 2000;
  for (int i = 1; i <= count; ++i)
    repository.AddRaw(i, "<</Length " + std::to_string(i + 1) + " 0 R>>stream\nxy\nendstream");
  auto* first = PDFCast<TdxPDFStream>(repository.GetObject(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BytesToString(first->Data()), "xy");
  EXPECT_LE(repository.FParses, TdxPDFBaseLimits::MaxNestedParses + 1);
}

TEST(StructureParser, ParseScopes) {
  TestRepository repository;
  repository.AddRaw(4, "44");
  {
    TdxPDFParseObjectScope outer(repository, 4);
    EXPECT_TRUE(outer.Entered());
    TdxPDFParseObjectScope again(repository, 4);
    EXPECT_FALSE(again.Entered());
    EXPECT_EQ(repository.GetObject(4), nullptr);
  }
  EXPECT_EQ(Describe(repository.GetObject(4)), "44");
}

// Raw data readers of inline images.

class DataParser : public TdxPDFStructureParser {
 public:
  DataParser(const std::string& text, int64_t position, int confirmAfter = 0)
      : TdxPDFStructureParser(nullptr, ToBytes(text), position), FConfirmAfter(confirmAfter) {}
  int FConfirmAfter;
  int FAsked = 0;

 protected:
  bool ConfirmDataEnd() override { return ++FAsked > FConfirmAfter; }
};

std::string UntilToken(DataParser& parser, bool stopAtFirst, int trim,
                       const char* second = nullptr) {
  TdxPDFTokenDescription token("EI");
  TdxPDFTokenDescription secondToken(second ? second : "");
  TBytes data;
  parser.ReadDataUntilToken(token, stopAtFirst, data, trim, second ? &secondToken : nullptr);
  return BytesToString(data);
}

TEST(StructureParser, ReadDataUntilToken) {
  {
    DataParser parser("data EI Q", 0);
    EXPECT_EQ(UntilToken(parser, false, 1), "data");
    EXPECT_EQ(parser.CurrentPosition(), 8);
  }
  {
    // Another "EI" within the next ten bytes: the first was inside the data.
    DataParser parser("ab EI cd EI Q", 0);
    EXPECT_EQ(UntilToken(parser, false, 1), "ab EI cd");
  }
  {
    DataParser parser("ab EI cd EI Q", 0);
    EXPECT_EQ(UntilToken(parser, true, 1), "ab");
  }
  {
    // Running to the end of the data right after the token keeps what came before it.
    DataParser parser("abc EI", 0);
    EXPECT_EQ(UntilToken(parser, false, 1), "abc");
  }
  {
    // The end-of-data marker of a filter cuts the data right after it.
    DataParser parser("xx~> EI Q", 0);
    EXPECT_EQ(UntilToken(parser, false, 0, "~>"), "xx~>");
  }
  {
    // The subclass declines the first end.
    DataParser parser("ab EI 1 2 3 4 5 6 EI Q", 0, 1);
    EXPECT_EQ(UntilToken(parser, false, 0), "ab EI 1 2 3 4 5 6 ");
    EXPECT_EQ(parser.FAsked, 2);
  }
  {
    // A mismatching byte is not tried again as a first byte.
    DataParser parser("EEI x", 0);
    EXPECT_EQ(UntilToken(parser, true, 0), "EEI");
  }
  {
    DataParser parser("", 0);
    EXPECT_EQ(UntilToken(parser, true, 1), "");
  }
}

TEST(StructureParser, ReadStreamData) {
  TdxPDFTokenDescription token("EI");
  TBytes data;
  {
    DataParser parser("ID abcd EI Q", 2);
    parser.ReadStreamData(4, token, data);
    EXPECT_EQ(BytesToString(data), "abcd");
    EXPECT_EQ(parser.CurrentPosition(), 11);
  }
  {
    DataParser parser("ID abcd EI Q", 2);
    parser.ReadStreamData(dxPDFUndefinedNumber, token, data);
    EXPECT_EQ(BytesToString(data), "abcd");
  }
  {
    // More than there is: what there is, and the position at the end.
    DataParser parser("ID ab", 2);
    parser.ReadStreamData(int64_t{1} << 62, token, data);
    EXPECT_EQ(BytesToString(data), "ab");
    EXPECT_TRUE(parser.IsEOF());
  }
  {
    DataParser parser("ID", 1);
    EXPECT_THROW(parser.ReadStreamData(4, token, data), EdxPDFAbortException);
  }
}

}  // namespace
