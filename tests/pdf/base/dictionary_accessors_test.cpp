/*
 * Checks the typed getters and adders of the PDF dictionary: getters start from a dictionary
 * parsed from PDF text, adders end in text produced by the writer. The getters differ in what they
 * do when a key is absent or has the wrong type: some give a default or null, others throw, and
 * the tests hold each to its own behaviour. A small repository and dictionary class stand in for a
 * loaded document, to show which getters follow indirect references and which see the stored
 * reference itself. Dates are read in one time zone and written in another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/geometry/pdf_quadrilateral.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/writer/custom_stream.h"
#include "pdf/base/writer/pdf_writer.h"
#include "tests/support/time_zone_scope.h"

namespace {

// A reader dictionary in miniature: GetObject and arrays resolve references
// through the repository that made it.
class ResolvingDictionary : public TdxPDFDictionary {
 public:
  // The repository is held as a plain pointer and must outlive each dictionary it makes.
  explicit ResolvingDictionary(TdxPDFCustomRepository* repository) : FRepository(repository) {}
  // GetValue returns what is stored, possibly a reference, while GetObject returns its target. A
  // getter follows references only if it goes through this method.
  TdxPDFBase* GetObject(std::string_view key) const override {
    return FRepository->ResolveReference(GetValue(key));
  }
  // The array is changed in place: after the call its reference elements have been replaced by
  // their targets. Other elements are left alone.
  void ResolveArrayReferences(TdxPDFArray* array) const override {
    for (int i = 0; i < array->Count(); ++i)
      if (array->GetElement(i)->ObjectType() == otIndirectReference)
        array->SetElement(i, FRepository->ResolveReference(array->GetElement(i)));
  }

 private:
  TdxPDFCustomRepository* FRepository;
};

class ReaderRepository : public TdxPDFCustomRepository {
 public:
  // The parser asks its repository for new dictionaries, so text parsed with this one yields
  // dictionaries that resolve references.
  RefPtr<TdxPDFDictionary> CreateDictionary() override {
    return MakeRef<ResolvingDictionary>(this);
  }
  void AddParsed(int32_t number, const std::string& text) {
    // The local RefPtr keeps the parsed object alive until Add has received it.
    RefPtr<TdxPDFBase> object = Parse(text);
    Add(number, object.get(), true);
  }
  RefPtr<TdxPDFBase> Parse(const std::string& text) {
    TdxPDFStructureParser parser(this);
    return parser.ReadObject(ToBytes(text), 0);
  }
};

// The repository decides which dictionary class the parser makes, and without one references have
// nothing to be resolved through. Text that is no dictionary is recorded as a failure and returned
// as a null RefPtr, because the ASSERT macros cannot be used in a function that returns a value.
RefPtr<TdxPDFDictionary> Dict(const std::string& text,
                              TdxPDFCustomRepository* repository = nullptr) {
  TdxPDFStructureParser parser(repository);
  RefPtr<TdxPDFBase> object = parser.ReadObject(ToBytes(text), 0);
  auto* dictionary = PDFCast<TdxPDFDictionary>(object.get());
  EXPECT_NE(dictionary, nullptr) << text;
  // The new RefPtr takes its own reference before the parsed object's RefPtr is released.
  return RefPtr<TdxPDFDictionary>(dictionary);
}

std::string Written(const TdxPDFDictionary& dictionary) {
  // The writer owns the stream through its second argument, so nothing is deleted here. The text
  // is taken while the writer still exists, as its end is also that of the stream.
  auto* memory = new TdxPDFMemoryStream();
  TdxPDFWriter writer(memory, true);
  dictionary.Write(writer);
  return BytesToString(memory->Data());
}

TEST(DictionaryAccessors, RectanglesAndPadding) {
  TdxRectF rect = Dict("<</R [10 20 5 0]>>")->GetRectangle("R");
  EXPECT_EQ(rect, TdxRectF(10, 20, 5, 0));  // Left, Top, Right, Bottom: only Top and Bottom ordered
  // An array of the wrong length counts as no rectangle, but a value that is no array at all
  // throws, as the check on 5 below shows.
  EXPECT_EQ(Dict("<</R [1 2 3]>>")->GetRectangle("R"), TdxRectF());
  EXPECT_EQ(Dict("<<>>")->GetRectangle("R"), TdxRectF());
  EXPECT_EQ(Dict("<<>>")->GetRectangle("R", TdxRectF(1, 2, 3, 4)), TdxRectF(1, 2, 3, 4));
  // The second and fourth numbers become Bottom and Top, so [0 0 1 1] has Top 1 and Bottom 0. The
  // default plays no part once the key holds a valid rectangle.
  EXPECT_EQ(Dict("<</R [0 0 1 1]>>")->GetRectangle("R", TdxRectF(1, 2, 3, 4)),
            TdxRectF(0, 1, 1, 0));
  EXPECT_THROW(Dict("<</R 5>>")->GetRectangle("R"), EInvalidCast);

  // Unlike GetRectangle, this one orders both axes: 10 and 5 become left 5 and right 10. Its
  // answer for a missing or too short array is the null rectangle, not an empty one.
  TdxPDFRectangle ex = Dict("<</R [10 20 5 0]>>")->GetRectangleEx("R");
  EXPECT_EQ(ex.FLeft, 5);
  EXPECT_EQ(ex.FBottom, 0);
  EXPECT_EQ(ex.FRight, 10);
  EXPECT_EQ(ex.FTop, 20);
  EXPECT_TRUE(Dict("<</R [10 20 5]>>")->GetRectangleEx("R").IsNull());
  EXPECT_TRUE(Dict("<<>>")->GetRectangleEx("R").IsNull());
  EXPECT_THROW(Dict("<</R (x)>>")->GetRectangleEx("R"), EInvalidCast);

  // Padding is limited to the bounds. Left and right of 10 in a width of 15 are scaled by 15 / 20
  // to 7.5 each, and negative values become 0. In the last row 30 and 10 are first ordered as
  // bottom 10 and top 30, then halved because their sum, 40, is twice the height of 20.
  struct Case {
    const char* rd;
    float width, height;
    float left, bottom, right, top;
  } cases[] = {
      {"[10 0 10 0]", 15, 100, 7.5f, 0, 7.5f, 0},
      {"[1 2 3 4]", 100, 100, 1, 2, 3, 4},
      {"[-5 2 -1 4]", 100, 100, 0, 2, 0, 4},
      {"[0 30 0 10]", 100, 20, 0, 5, 0, 15},
  };
  for (const Case& c : cases) {
    // The bounds start at 0, so the width and height of the row are also its right and top edges.
    TdxPDFRectangle bounds = TdxPDFRectangle::Create(0, 0, c.width, c.height);
    TdxPDFRectangle padding = Dict(std::string("<</RD ") + c.rd + ">>")->GetPadding(bounds);
    EXPECT_FLOAT_EQ(padding.FLeft, c.left) << c.rd;
    EXPECT_FLOAT_EQ(padding.FBottom, c.bottom) << c.rd;
    EXPECT_FLOAT_EQ(padding.FRight, c.right) << c.rd;
    EXPECT_FLOAT_EQ(padding.FTop, c.top) << c.rd;
  }
  EXPECT_TRUE(Dict("<<>>")->GetPadding(TdxPDFRectangle::Create(0, 0, 5, 5)).IsNull());
}

TEST(DictionaryAccessors, NumbersAndDefaults) {
  auto d = Dict(
      "<</I 7 /R 2.5 /R2 3.5 /Big 3000000000 /S (x) /N null /B true /Small 40000 /Neg -2.5"
      " /Ref 4 0 R>>");
  EXPECT_EQ(d->GetInteger("I", 0), 7);
  // The pair 2.5 and 3.5 is needed to tell the rule: rounding halves up would give 3 and 4,
  // rounding them down 2 and 3.
  EXPECT_EQ(d->GetInteger("R", 0), 2);  // halves to even
  EXPECT_EQ(d->GetInteger("R2", 0), 4);
  // The value does not fit in 32 bits, so it shows that integers are read at full width.
  EXPECT_EQ(d->GetInteger("Big", 0), 3000000000);
  EXPECT_EQ(d->GetInteger("S", 9), 9);
  EXPECT_EQ(d->GetInteger("Absent", 9), 9);
  EXPECT_EQ(d->GetInteger("Absent"), dxPDFUndefinedNumber);
  // A text as the second argument is another key to try, not a default. It is used only when the
  // first gives nothing, so "I" followed by "R" stays 7.
  EXPECT_EQ(d->GetInteger("Absent", "I"), 7);
  EXPECT_EQ(d->GetInteger("I", "R"), 7);
  EXPECT_EQ(d->GetInteger("S", "N"), dxPDFUndefinedNumber);
  // 40000 is above the 16-bit maximum of 32767. The default is returned, not the number cut to 16
  // bits.
  EXPECT_EQ(d->GetSmallInt("Small", 7), 7);
  EXPECT_EQ(d->GetSmallInt("R", 7), 2);
  EXPECT_EQ(d->GetSmallInt("Neg", 7), -2);
  EXPECT_EQ(d->GetSmallInt("Absent", 7), 7);
  EXPECT_EQ(d->GetDouble("R", 0), 2.5);
  EXPECT_EQ(d->GetDouble("I", 0), 7);
  EXPECT_EQ(d->GetDouble("S", -1), -1);
  // Without a repository the value stays a reference, and a reference is not a number.
  EXPECT_EQ(d->GetDouble("Ref", -1), -1);
  EXPECT_TRUE(d->GetBoolean("B", false));
  // An integer is not taken as a Boolean: GetBoolean falls back to its default, and TryGetBoolean
  // below reports failure.
  EXPECT_TRUE(d->GetBoolean("I", true));
  EXPECT_FALSE(d->GetBoolean("Absent"));
  bool flag = false;
  EXPECT_TRUE(d->TryGetBoolean("B", flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(d->TryGetBoolean("I", flag));
}

TEST(DictionaryAccessors, ReaderDictionaryResolvesOnlyThroughGetObject) {
  // Declared before the dictionary, and so destroyed after it, because the dictionary keeps a
  // plain pointer to it.
  ReaderRepository repository;
  repository.AddParsed(4, "12");
  repository.AddParsed(5, "[1 2 3 4]");
  repository.AddParsed(6, "<</Inner true>>");
  auto d = Dict("<</N 4 0 R /R 5 0 R /D 6 0 R /E [0 0 4 0 R 8]>>", &repository);
  // If the parser had made an ordinary dictionary, the checks below would say nothing about
  // resolving, so the test stops here.
  ASSERT_NE(dynamic_cast<ResolvingDictionary*>(d.get()), nullptr);
  EXPECT_EQ(d->GetInteger("N", 0), 12);
  // The stored object is a reference: GetDouble gives the default even here.
  EXPECT_EQ(d->GetDouble("N", -1), -1);
  // The whole array is behind a reference, and its numbers are then ordered as usual: [1 2 3 4]
  // gives Top 4 and Bottom 2.
  EXPECT_EQ(d->GetRectangle("R"), TdxRectF(1, 4, 3, 2));
  TdxPDFDictionary* inner = nullptr;
  // TryGetDictionary looks at the stored value, finds a reference and fails, while GetDictionary
  // on the same key follows it.
  EXPECT_FALSE(d->TryGetDictionary("D", inner));
  ASSERT_NE(d->GetDictionary("D"), nullptr);
  EXPECT_TRUE(d->GetDictionary("D")->GetBoolean("Inner"));
  // References among a rectangle's elements are replaced before it is made.
  TdxPDFRectangle ex = d->GetRectangleEx("E");
  // The array is [0 0 12 8] once object 4 has been put in place.
  EXPECT_EQ(ex.FRight, 12);
  EXPECT_EQ(ex.FTop, 8);
}

TEST(DictionaryAccessors, ArraysDictionariesAndStreams) {
  auto d = Dict("<</A [1 2.5 /x] /B [3] /D <</X 1>> /N 5>>");
  EXPECT_EQ(d->GetArray("A")->Count(), 3);
  // For arrays a wrong type gives null, the same as an absent key. GetStream is stricter and
  // throws below.
  EXPECT_EQ(d->GetArray("N"), nullptr);
  EXPECT_EQ(d->GetArray("Absent", "B")->Count(), 1);
  TdxPDFArray* array = nullptr;
  EXPECT_FALSE(d->GetArray("D", array));
  EXPECT_TRUE(d->GetArray("B", array));
  EXPECT_NE(d->GetDictionary("D"), nullptr);
  EXPECT_EQ(d->GetDictionary("A"), nullptr);
  std::vector<double> numbers = d->GetDoubleArray("A");
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[0], 1);
  EXPECT_EQ(numbers[1], 2.5);
  // The name keeps its place in the result as the undefined number, so the positions of the other
  // elements do not shift.
  EXPECT_EQ(numbers[2], dxPDFUndefinedNumber);
  EXPECT_EQ(d->CreateNumericList("A"), numbers);
  EXPECT_TRUE(d->GetDoubleArray("Absent").empty());

  EXPECT_EQ(d->GetStream("Absent"), nullptr);
  EXPECT_THROW(d->GetStream("N"), EInvalidCast);
  TdxPDFStream* stream = nullptr;
  EXPECT_FALSE(d->TryGetStream("D", stream));

  // A stream value, and the dictionary of a stream.
  auto holder = MakeRef<TdxPDFDictionary>();
  TdxPDFStructureParser parser(nullptr);
  // A stream is a dictionary followed by data, and Length must match the two bytes between the
  // keywords.
  RefPtr<TdxPDFBase> parsed = parser.ReadObject(ToBytes("<</Length 2>>stream\nab\nendstream"), 0);
  auto* value = PDFCast<TdxPDFStream>(parsed.get());
  ASSERT_NE(value, nullptr);
  holder->Add("S", value);
  holder->Add("SD", value->Dictionary());
  EXPECT_EQ(holder->GetStream("S"), value);
  // A stream stored under a key is not offered as a dictionary, although it has one.
  EXPECT_EQ(holder->GetDictionary("S"), nullptr);
  EXPECT_TRUE(holder->TryGetStream("S", stream));
  EXPECT_EQ(stream, value);
  // Here the stored value is the stream's dictionary, and the stream is found from it, so both
  // keys lead to the same object.
  EXPECT_TRUE(holder->TryGetStream("SD", stream));
  EXPECT_EQ(stream, value);
}

TEST(DictionaryAccessors, TextsAndNames) {
  // The doubled backslashes leave an octal escape for the PDF parser, so \351 is the single byte
  // 0xE9. The value of U starts with the byte order mark FE FF, which makes it UTF-16 text.
  auto d = Dict(
      "<</A (caf\\351) /U <FEFF00410042> /P (\\200) /L [(a) (b)] /M [1 (a)] /N /Perceptual"
      " /E () /I 5>>");
  EXPECT_EQ(d->GetString("A"), "caf\xC3\xA9");
  EXPECT_EQ(d->GetString("U"), "AB");
  // The byte 0x80 means different characters in the two encodings, so this pair shows that
  // GetString and GetTextString do not decode alike.
  EXPECT_EQ(d->GetString("P"), "\xE2\x82\xAC");      // Windows-1252: the euro sign
  EXPECT_EQ(d->GetTextString("P"), "\xE2\x80\xA2");  // PDFDocEncoding: the bullet
  // The strings of an array are joined with a line break, but one element of another type, as in
  // M, makes the result empty.
  EXPECT_EQ(d->GetString("L"), "a\r\nb");
  EXPECT_EQ(d->GetString("M"), "");
  EXPECT_EQ(d->GetString("N"), "Perceptual");
  // An empty string is treated like an absent one and gives way to the default. TryGetTextString
  // below does tell them apart: it succeeds with empty text.
  EXPECT_EQ(d->GetString("E", "dflt"), "dflt");
  EXPECT_EQ(d->GetString("I", "dflt"), "dflt");
  EXPECT_EQ(d->GetTextString("Absent", "dflt"), "dflt");
  // The bytes come back undecoded, with the byte order mark still in front.
  EXPECT_EQ(d->GetBytes("U"), (TBytes{0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}));
  EXPECT_EQ(d->GetRenderingIntent("N"), riPerceptual);
  EXPECT_EQ(d->GetRenderingIntent("A"), riAbsoluteColorimetric);
  EXPECT_EQ(d->GetRenderingIntent("Absent"), riAbsoluteColorimetric);
  std::string text = "old";
  EXPECT_TRUE(d->TryGetTextString("E", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(d->TryGetTextString("Absent", text));
  EXPECT_TRUE(d->TryGetString("N", text));
  EXPECT_EQ(text, "Perceptual");
  EXPECT_FALSE(d->TryGetString("I", text));
  // A failed TryGetString clears the variable, so an earlier value does not survive in it.
  EXPECT_EQ(text, "");
}

TEST(DictionaryAccessors, PointsQuadrilateralsAndMatrices) {
  auto d = Dict(
      "<</Five [1 2 3 4 5] /Four [1 2 3 4] /QuadPoints [1 2 3 4 5 6 7 8] /M [1 2 3 4 5 6]"
      " /Short [1 2 3]>>");
  // Five numbers cannot be split into pairs, and the whole array is dropped rather than only the
  // last number.
  EXPECT_TRUE(d->GetPoints("Five").empty());
  EXPECT_EQ(d->GetPoints("Four"), (std::vector<TdxPointF>{{1, 2}, {3, 4}}));
  // The key is built into the getter. Eight numbers make one quadrilateral of four points, and the
  // twelve below, one and a half, give none at all.
  std::vector<TdxPDFQuadrilateral> quads = d->GetQuadrilateralArray();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].FP1, TdxPointF(1, 2));
  EXPECT_EQ(quads[0].FP4, TdxPointF(7, 8));
  EXPECT_TRUE(
      Dict("<</QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12]>>")->GetQuadrilateralArray().empty());
  TdxPDFTransformationMatrix m = d->GetMatrix("M");
  EXPECT_EQ(m.A(), 1);
  EXPECT_EQ(m.F(), 6);
  // Fewer than six numbers, or no array, give the identity matrix, so a caller can apply the
  // result without a test.
  EXPECT_TRUE(d->GetMatrix("Short").IsIdentity());
  EXPECT_TRUE(d->GetMatrix("Absent").IsIdentity());
}

TEST(DictionaryAccessors, LineEndingsAndSignatureFlags) {
  // The result is true only for an array of exactly two elements. A single name sets the end style
  // and still returns false, and an unknown name gives lesNone.
  struct Case {
    const char* text;
    bool result;
    TdxPDFAnnotationLineEndingStyle start, end;
  } cases[] = {
      {"<</LE [/Square /ROpenArrow]>>", true, lesSquare, lesROpenArrow},
      {"<</LE [(Circle) /Unknown]>>", true, lesCircle, lesNone},
      {"<</LE [5 /Slash]>>", true, lesDiamond, lesSlash},  // a number leaves the style as it was
      {"<</LE /Butt>>", false, lesDiamond, lesButt},
      {"<</LE [/Square /Square /Square]>>", false, lesDiamond, lesDiamond},
      {"<<>>", false, lesDiamond, lesDiamond},
  };
  for (const Case& c : cases) {
    // lesDiamond marks a style that was not touched. Starting from lesNone would hide the
    // difference between unchanged and set to none.
    TdxPDFAnnotationLineEndingStyle start = lesDiamond, end = lesDiamond;
    EXPECT_EQ(Dict(c.text)->TryGetLineEndingStyle(start, end), c.result) << c.text;
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }

  // Each flag is one bit: 3 is 1 + 2 and sets both. In 7 the further bit 4 is ignored, and without
  // any bit or any entry the set holds sfNone.
  struct FlagCase {
    const char* text;
    TdxPDFSignatureFlags flags;
  } flagCases[] = {
      {"<<>>", {sfNone}},
      {"<</F 0>>", {sfNone}},
      {"<</F 1>>", {sfSignaturesExist}},
      {"<</F 2>>", {sfAppendOnly}},
      {"<</F 3>>", {sfSignaturesExist, sfAppendOnly}},
      {"<</F 7>>", {sfSignaturesExist, sfAppendOnly}},
  };
  for (const FlagCase& c : flagCases)
    EXPECT_EQ(Dict(c.text)->GetSignatureFlags("F"), c.flags) << c.text;
}

// A value equal to its default is left out of the dictionary. Reals are compared with a tolerance:
// 0.3 counts as equal to 0.1 + 0.2, yet 1e6 and 1e6 + 1e-5 are different. For rectangles even 4
// and 4.0005 are equal.
TEST(DictionaryAccessors, AddersSkipDefaults) {
  TdxPDFQuadrilateral quad = TdxPDFQuadrilateral::Create({1, 2}, {3, 4}, {5, 6}, {7, 8});
  // The expected text includes the space the writer puts after a dictionary. An empty text with a
  // default writes the default, while an empty text alone writes nothing.
  struct Case {
    std::function<void(TdxPDFDictionary&)> add;
    const char* written;
  } cases[] = {
      {[](auto& d) { d.Add("K", 5); }, "<</K 5>> "},
      {[](auto& d) { d.Add("K", dxPDFUndefinedNumber); }, "<<>> "},
      {[](auto& d) { d.Add("K", int64_t{3000000000}); }, "<</K 3000000000>> "},
      {[](auto& d) { d.Add("K", 3, 3); }, "<<>> "},
      {[](auto& d) { d.Add("K", 4, 3); }, "<</K 4>> "},
      {[](auto& d) { d.Add("K", true); }, "<</K true>> "},
      {[](auto& d) { d.Add("K", false, false); }, "<<>> "},
      {[](auto& d) { d.Add("K", 0.5); }, "<</K 0.5>> "},
      {[](auto& d) { d.Add("K", -2147483647.5); }, "<<>> "},
      {[](auto& d) { d.Add("K", 0.3, 0.1 + 0.2); }, "<<>> "},
      {[](auto& d) { d.Add("K", 1e6, 1e6 + 1e-5); }, "<</K 1000000>> "},
      {[](auto& d) { d.Add("K", "text"); }, "<</K (text)>> "},
      {[](auto& d) { d.Add("K", ""); }, "<<>> "},
      {[](auto& d) { d.Add("K", "", "dflt"); }, "<</K (dflt)>> "},
      {[](auto& d) { d.Add("K", "a", "dflt"); }, "<</K (a)>> "},
      {[](auto& d) { d.Add("K", "", ""); }, "<<>> "},
      {[](auto& d) {
         // Add writes bytes as a literal string in parentheses, AddBytes in the next such case as
         // hexadecimal digits.
         d.Add("K", TBytes{'a', 'b'});
       },
       "<</K (ab)>> "},
      {[](auto& d) { d.Add("K", TBytes{}); }, "<<>> "},
      {[](auto& d) {
         d.AddBytes("K", TBytes{1, 2});
       },
       "<</K <0102>>> "},
      {[](auto& d) { d.AddName("K", ""); }, "<<>> "},
      {[](auto& d) { d.AddName("K", "", false); }, "<</K />> "},
      {[](auto& d) { d.AddName("K", riPerceptual); }, "<</K /Perceptual>> "},
      {[](auto& d) { d.AddReference("K", 5, 0); }, "<</K 5 0 R>> "},
      {[](auto& d) { d.Add("K", std::vector<double>{}, true); }, "<<>> "},
      {[](auto& d) { d.Add("K", std::vector<double>{}, false); }, "<</K []>> "},
      {[](auto& d) {
         d.Add("K", std::vector<int>{1, 2});
       },
       "<</K [1 2]>> "},
      {[](auto& d) {
         d.Add("K", std::vector<std::string>{"a", "b"});
       },
       "<</K [(a) (b)]>> "},
      {[](auto& d) { d.Add("K", TdxPointF(1, 2)); }, "<</K [1 2]>> "},
      {[](auto& d) {
         // Points are written as one flat list of coordinates, the form GetPoints reads back, and
         // ranges below likewise as pairs of limits.
         d.Add("K", std::vector<TdxPointF>{{1, 2}, {3, 4}});
       },
       "<</K [1 2 3 4]>> "},
      {[](auto& d) {
         d.Add("K", std::vector<TdxDoubleRange>{{0, 1}, {2, 3}});
       },
       "<</K [0 1 2 3]>> "},
      {[](auto& d) { d.Add("K", lesNone, lesNone); }, "<<>> "},
      {[](auto& d) { d.Add("K", lesNone, lesOpenArrow); }, "<</K [/None /OpenArrow]>> "},
      {[](auto& d) {
         // The flags are summed to 1 + 2 = 3. A set with only sfNone is still written, as 0, and
         // is not taken for a default.
         d.Add("K", TdxPDFSignatureFlags{sfSignaturesExist, sfAppendOnly});
       },
       "<</K 3>> "},
      {[](auto& d) { d.Add("K", TdxPDFSignatureFlags{sfNone}); }, "<</K 0>> "},
      {[](auto& d) { d.Add("K", TdxRectF(1, 4, 3, 2), true, true); }, "<</K [1 2 3 4]>> "},
      {[](auto& d) { d.Add("K", TdxRectF(1, 2, 3, 4), true, false); }, "<</K [1 4 3 2]>> "},
      {[](auto& d) { d.Add("K", TdxRectF(), true, false); }, "<<>> "},
      {[](auto& d) { d.Add("K", TdxRectF(), false, false); }, "<</K [0 0 0 0]>> "},
      {[](auto& d) { d.Add("K", TdxRectF(1, 2, 3, 4), TdxRectF(1, 2, 3, 4.0005f)); }, "<<>> "},
      {[](auto& d) { d.Add("K", TdxRectF(1, 2, 3, 4), TdxRectF(0, 0, 0, 0)); },
       "<</K [1 2 3 4]>> "},
      {[](auto& d) { d.Add("K", TdxPDFRectangle::Null(), true); }, "<<>> "},
      {[](auto& d) { d.Add("K", TdxPDFRectangle::Create(1, 2, 3, 4), true); }, "<</K [1 2 3 4]>> "},
      {[](auto& d) { d.Add("K", TdxPDFTransformationMatrix::Create(), true); }, "<<>> "},
      {[](auto& d) { d.Add("K", TdxPDFTransformationMatrix::Null(), true); }, "<<>> "},
      {[](auto& d) { d.Add("K", TdxPDFTransformationMatrix::Create(), false); },
       "<</K [1 0 0 1 0 0]>> "},
      {[](auto& d) { d.AddQuadrilateralArray({}); }, "<<>> "},
      {[quad](auto& d) { d.AddQuadrilateralArray({quad}); }, "<</QuadPoints [1 2 3 4 5 6 7 8]>> "},
      {[](auto& d) { d.AddDate("K", TdxPDFDateTime()); }, "<<>> "},
      {[](auto& d) { d.AddDate("K", TdxPDFDateTime::FromUnixTime(0, 90)); },
       "<</K (D:19700101013000+01'30')>> "},
      // A raw object pointer is stored as the object, never taken for a Boolean.
      {[](auto& d) { d.Add("K", new TdxPDFInteger(7)); }, "<</K 7>> "},
  };
  // Rectangles are written as Left, Bottom, Right, Top: TdxRectF(1, 4, 3, 2) gives [1 2 3 4],
  // while TdxRectF(1, 2, 3, 4) gives [1 4 3 2].
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A fresh dictionary for each case, since they nearly all use the key K and an entry left from
    // before would hide one that was wrongly skipped.
    TdxPDFDictionary dictionary;
    cases[i].add(dictionary);
    EXPECT_EQ(Written(dictionary), cases[i].written) << "case " << i;
  }
  // A real stored by the adders is a plain numeric object, as the writer expects.
  TdxPDFDictionary dictionary;
  dictionary.Add("K", 1.25);
  // typeid on the object itself gives its exact class, so a derived class would fail here where a
  // cast would let it pass.
  EXPECT_EQ(typeid(*dictionary.GetValue("K")), typeid(TdxPDFNumericObject));
}

TEST(DictionaryAccessors, DatesReadAndWrittenBack) {
  TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // NoD lacks the "D:" prefix and Feb31 is no real day, so both give the null date. Utf16 holds
  // "D:20240301200000Z" in two-byte characters and must be decoded before it is parsed.
  auto d = Dict(
      "<</Full (D:20241231235959+01'00') /Year (D:2024) /Feb31 (D:20240231) /NoD (2024)"
      " /Utc (D:20240701120000Z) /Local (D:20240701120000) /West (D:20240101120000-05'30')"
      " /Utf16 <FEFF0044003A0032003000320034003000330030003100320030003000300030005A>>>");
  TdxPDFDateTime full = d->GetDate("Full");
  EXPECT_EQ(full.Clock(), (TdxPDFDateTime::TClock{2024, 12, 31, 23, 59, 59}));
  EXPECT_EQ(full.OffsetMinutes(), 60);
  EXPECT_EQ(d->GetDate("Year").Clock(), (TdxPDFDateTime::TClock{2024, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(d->GetDate("Feb31").IsNull());
  EXPECT_TRUE(d->GetDate("NoD").IsNull());
  EXPECT_TRUE(d->GetDate("Absent").IsNull());
  EXPECT_EQ(d->GetDate("Absent").Value(), dxPDFNullDate);
  EXPECT_EQ(d->GetDate("Utc").OffsetMinutes(), 0);
  // The text has no zone, so the offset comes from the local rules for July and not from the
  // winter offset of 60.
  EXPECT_EQ(d->GetDate("Local").OffsetMinutes(), 120);  // summer time
  EXPECT_EQ(d->GetDate("Utf16").Clock(), (TdxPDFDateTime::TClock{2024, 3, 1, 20, 0, 0}));

  // Written back, each names the same instant with its own offset, wherever it is saved.
  const char* keys[] = {"Full", "Utc", "West", "Local"};
  const char* texts[] = {"D:20241231235959+01'00'", "D:20240701120000Z", "D:20240101120000-05'30'",
                         "D:20240701120000+02'00'"};
  for (int i = 0; i < 4; ++i) {
    // The date is read before the zone changes. For Local this matters, as its offset of 120 is
    // settled at reading and then written out as +02'00'.
    TdxPDFDateTime date = d->GetDate(keys[i]);
    TimeZoneScope elsewhere("EST5EDT,M3.2.0,M11.1.0");
    TdxPDFDictionary out;
    out.AddDate("K", date);
    EXPECT_EQ(out.GetString("K"), texts[i]) << keys[i];
    // Reading back in the second zone gives an equal date, because the saved text names its offset
    // and leaves nothing to the local zone.
    EXPECT_EQ(out.GetDate("K"), date) << keys[i];
  }
}

}  // namespace
