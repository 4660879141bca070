/*
 * Runs short PostScript programs and compares the operand stack they leave, written as text, with
 * the expected text. RunProgram gives each program a new interpreter and uses Describe for every
 * object on the stack, or returns "abort" when the run is ended by EdxPDFAbortException. Most
 * behaviour is pinned by one table of programs; separate tests cover the standard encoding, raw
 * reads from the program's own bytes, and programs that build reference cycles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/postscript/postscript_interpreter.h"
#include "pdf/postscript/postscript_standard_encoding.h"
#include "platform/bytes.h"

namespace {

// Integers are tested ahead of TdxPDFNumericObject and names ahead of TdxPDFString, so an object
// that passes both casts is given its narrower kind. The prefix keeps equal values of different
// kinds apart, as i3 and r3.
std::string Describe(const TdxPDFReferencedObject* object) {
  // The stack can hold a null pointer: "1 9 index" reaches below the bottom and leaves one. It
  // prints as -, unlike the PostScript null object, which prints as null.
  if (!object) return "-";
  if (auto* integer = dynamic_cast<const TdxPDFInteger*>(object))
    return "i" + std::to_string(integer->Value());
  if (auto* real = dynamic_cast<const TdxPDFNumericObject*>(object)) {
    std::ostringstream text;
    // A stream writes six significant digits by default, so the square root of two is expected as
    // r1.41421.
    text << "r" << real->AsDouble();
    return text.str();
  }
  if (auto* value = dynamic_cast<const TdxPDFBoolean*>(object)) return value->Value() ? "T" : "F";
  if (auto* name = dynamic_cast<const TdxPDFName*>(object)) return "/" + name->Value();
  if (auto* text = dynamic_cast<const TdxPDFString*>(object)) return "(" + text->Value() + ")";
  // Only the count is written, so an array that contains itself can be described too.
  if (auto* array = dynamic_cast<const TdxPDFArray*>(object))
    return "[" + std::to_string(array->Count()) + "]";
  if (dynamic_cast<const TdxPDFPostScriptDictionary*>(object)) return "dict";
  if (dynamic_cast<const TdxPDFPostScriptMark*>(object)) return "mark";
  if (dynamic_cast<const TdxPDFPostScriptFontProgram*>(object)) return "font";
  if (dynamic_cast<const TdxPDFNull*>(object)) return "null";
  return "?";
}

// The operand stack bottom first, or "abort" when the run ended.
std::string RunProgram(const std::string& program) {
  TdxPDFPostScriptInterpreter interpreter;
  // Any other kind of exception passes through and fails the test, so "abort" stands for an
  // orderly refusal only.
  try {
    interpreter.Execute(ToBytes(program));
  } catch (const EdxPDFAbortException&) {
    return "abort";
  }
  std::string result;
  // PeekAtIndex counts from the top, so the loop runs downwards: after "3 4" index 1 is 3 and
  // index 0 is 4, giving "i3 i4".
  for (int i = interpreter.Stack().Count() - 1; i >= 0; --i) {
    if (!result.empty()) result += ' ';
    result += Describe(interpreter.Stack().PeekAtIndex(i));
  }
  return result;
}

// An empty Stack means that the run finished and left nothing, which is not the same as "abort".
struct TCase {
  const char* Program;
  const char* Stack;
};

// The result's kind matters as much as its value: add gives a real, sub of integers stays an
// integer. Roll counts wrap, so 3 4 roll moves by one place and 3 -4 roll by one the other way; a
// roll deeper than the stack changes nothing. In 2#102 the digit 2 is outside the base, so 2#10
// gives 2 and a new number 2 follows. Division by zero consumes its operands and leaves nothing.
const TCase kCases[] = {
    // Arithmetic keeps the kinds the reader of font programs relies on.
    {"1 2 add", "r3"},
    {"5 2 sub", "i3"},
    {"2.5 cvi", "r2"},
    {"3 4 mul", "r12"},
    {"3 /x mul", ""},
    {"-3 abs", "r3"},
    {"7 2 div", "r3.5"},
    {"4 cvr", "r4"},
    // Stack operators.
    {"/a /b /c 3 1 roll", "/c /a /b"},
    {"/a /b /c 3 -1 roll", "/b /c /a"},
    {"/a /b /c 3 4 roll", "/c /a /b"},
    {"/a /b 0 1 roll", "/a /b"},
    {"/a /b /c /d 3 2 roll", "/a /c /d /b"},
    {"/a /b /c 3 -4 roll", "/b /c /a"},
    {"/a /b 5 1 roll", "/a /b"},
    {"1 2 3 2 copy", "i1 i2 i3 i2 i3"},
    {"1 2 3 1 index", "i1 i2 i3 i2"},
    {"1 9 index", "i1 -"},
    {"1 2 exch pop dup", "i2 i2"},
    {"mark", "mark"},
    // Radix numbers and the Type 1 tokens.
    {"8#17", "i15"},
    {"16#fF", "i255"},
    {"2#102", "i2 i2"},
    {"36#Z", "i0"},
    {"1e3 -2.5E-1", "r1000 r-0.25"},
    // Control.
    {"true {1} {2} ifelse", "i1"},
    {"false {1} {2} ifelse", "i2"},
    {"true 5 {2} ifelse", ""},
    {"true {7} if false {8} if", "i7"},
    {"{3 4} exec", "i3 i4"},
    {"0 1 2 {} for", "i0 i1 i2"},
    {"0 0.5 1 {} for", "r0 r0.5 r1"},
    {"0 0 1 {} for", ""},
    {"3 -1 1 {} for", "i3 i2 i1"},
    // Dictionaries: def needs a dictionary on the dictionary stack.
    {"/x 1 def", "/x i1"},
    {"1 dict begin /x 1 def /x 2 def currentdict /x get end", "i1"},
    {"1 dict dup /k 5 put dup /k known exch /z known", "T F"},
    {"userdict begin /v 3 def end userdict /v get", "i3"},
    {"1 dict begin 5 6 def end", ""},
    // Unregistered names do nothing; (strings) and hexadecimal words.
    {"1 cvs foo <414243> << >>", "i1"},
    {"(a\\)b) /n", "(a)b) /n"},
    {"% comment\n4", "i4"},
    {"null true false", "null T F"},
    // Added operators of the calculator set.
    {"-5 neg 2.5 neg", "i5 r-2.5"},
    {"7 3 mod -7 3 mod 7 3 idiv -7 3 idiv", "i1 i-1 i2 i-2"},
    {"16 sqrt -1 sqrt", "r4"},
    {"90 sin 0 cos 1 1 atan -1 0 atan", "r1 r1 r45 r270"},
    {"100 log 1 ln", "r2 r0"},
    {"2.5 floor -2.5 ceiling 2.5 round -2.5 round 2.7 truncate 3 floor", "r2 r-2 r3 r-2 r2 i3"},
    {"1 1 eq 1 1.0 eq (a) (a) eq /a /b ne true false eq", "T T T T F"},
    {"true false and true false or true true xor false not 12 10 and 12 10 or 12 10 xor 5 not",
     "F T F T i8 i14 i6 i-6"},
    {"1 4 bitshift 16 -2 bitshift 1 70 bitshift", "i16 i4 i0"},
    {"2 3 exp 2 0.5 exp -8 0.5 exp", "r8 r1.41421"},
    {"1 2 ge 1 2 gt 1 2 le 1 2 lt", "F F T T"},
    // Defined results instead of undefined behaviour.
    {"1 0 div 1 0 idiv 1 0 mod", ""},
    {"9223372036854775807 neg 1 sub", "i-9223372036854775808"},
    {"9223372036854775807 neg 1 sub -1 idiv", "i-9223372036854775808"},
    {"1e300 1e300 mul cvi", "rinf"},
    // Limits end the run.
    {"{dup exec} dup exec", "abort"},
    {"100000000000000000000 1 200000000000000000000 {} for", "abort"},
    {"9223372036854775807 1 9223372036854775807 {} for", "abort"},
    {"0 1e-300 1 {} for", "abort"},
    {"1e20 1 2e20 {} for", "abort"},
    {"0 0.0000001 1 {pop} for", "abort"},
    {"100000000 string", "abort"},
    {"100000000 array", "abort"},
    {"100000000 dict", "abort"},
    {"1 2 100 copy", "abort"},
    {"0 1 2000000 {} for", "abort"},
    {"-1 array length -5 string", "[0] ()"},
    {"1 dict 5 add", "abort"},
    {"mark 1 lt", "abort"},
    {"[1 2] 5 0 put", "abort"},
};

}  // namespace

// Several loops abort for different reasons. At 1e20 adding 1 does not change a double, so the
// counter would never advance; 9223372036854775807 is the largest 64-bit integer, so the next step
// would overflow; a step of 1e-300 would need far too many passes. A step of zero does not abort:
// the loop just does not run.
TEST(PostScriptInterpreter, ProgramsLeaveTheirOperandStacks) {
  for (const TCase& test : kCases) EXPECT_EQ(RunProgram(test.Program), test.Stack) << test.Program;
}

TEST(PostScriptInterpreter, StandardEncodingIsTheTableOfTheFontFormat) {
  const auto& names = PostScriptStandardEncoding();
  EXPECT_EQ(names[0x00], ".notdef");
  EXPECT_EQ(names[0x20], "space");
  // Differs from ASCII, where 0x27 and 0x60 are the straight apostrophe and the grave accent.
  EXPECT_EQ(names[0x27], "quoteright");
  EXPECT_EQ(names[0x41], "A");
  EXPECT_EQ(names[0x60], "quoteleft");
  EXPECT_EQ(names[0x7E], "asciitilde");
  EXPECT_EQ(names[0x7F], ".notdef");
  EXPECT_EQ(names[0x99], ".notdef");
  EXPECT_EQ(names[0xA4], "fraction");
  EXPECT_EQ(names[0xE1], "AE");
  EXPECT_EQ(names[0xFF], "ydieresis");
  // The word length leaves the stack alone here, as "-1 array length" in the table shows too. So
  // dup and pop cancel out and the array itself remains, described by its 256 entries.
  EXPECT_EQ(RunProgram("StandardEncoding dup length exch pop"), "[256]");
}

TEST(PostScriptInterpreter, ReadStringKeepsRawBytesAndReportsShortReads) {
  // The bytes follow the readstring that reads them, after one white-space byte.
  std::string data =
      "currentfile 4 string readstring \xFE\xFF\x01\x02"
      " currentfile 9 string readstring ab";
  TdxPDFPostScriptInterpreter interpreter;
  interpreter.Execute(ToBytes(data));
  // Each readstring leaves a string with its boolean on top, so the first pair lies at indexes 3
  // and 2.
  ASSERT_EQ(interpreter.Stack().Count(), 4);
  auto* first = dynamic_cast<TdxPDFString*>(interpreter.Stack().PeekAtIndex(3));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Value(), std::string("\xFE\xFF\x01\x02", 4));
  EXPECT_EQ(Describe(interpreter.Stack().PeekAtIndex(2)), "T");
  EXPECT_EQ(Describe(interpreter.Stack().PeekAtIndex(1)), "(ab)");
  EXPECT_EQ(Describe(interpreter.Stack().PeekAtIndex(0)), "F");
}

TEST(PostScriptInterpreter, CyclesAProgramBuildsDoNotLeak) {
  // Run under the leak checker: these would keep themselves alive.
  EXPECT_EQ(RunProgram("1 dict dup begin /self currentdict def end pop"), "");
  // With a for the array, three copies and 0 exch give a a 0 a; put stores a in its own first
  // place, and pop removes the last copy, leaving just the cycle.
  EXPECT_EQ(RunProgram("1 array dup dup 0 exch put pop"), "");
  // Here "2 index" fetches the dictionary for its own /me entry, and definefont then registers it,
  // so the font directory is involved as well.
  EXPECT_EQ(RunProgram("/F 1 dict dup /me 2 index put definefont pop"), "");
  // Both ends of the loop count, so 20001 cycles arise in one run. The first pop drops the loop
  // counter; without it the stack would not end empty.
  std::string many = "0 1 20000 { pop 1 array dup dup 0 exch put pop } for";
  EXPECT_EQ(RunProgram(many), "");
}
