/*
 * Feeds a small Type 1 font, as clear text plus an already decrypted portion, to
 * TdxPDFPostScriptFontRunner and checks the dictionary that comes out. One form of Run returns
 * that dictionary; the other works on the caller's interpreter, whose font directory can be
 * examined afterwards. Further tests cover input without a font, a font that holds itself, and the
 * operation budget that tells a long file from a long loop in a short one.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/postscript/postscript_font_runner.h"
#include "platform/bytes.h"

namespace {

// A small Type 1 font program as its clear text and decrypted portion.
const char kClearText[] =
    "%!PS-AdobeFont-1.0: Test 001\n"
    "12 dict begin\n"
    "/FontInfo 2 dict dup begin /FullName (Test Font) readonly def end readonly def\n"
    "/FontName /Test def\n"
    "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n"
    "dup 65 /A put readonly def\n"
    "/PaintType 0 def /FontType 1 def\n"
    "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
    "/FontBBox {-10 -20 1000 900} readonly def\n"
    "currentdict end\n"
    "currentfile eexec\n";

std::string DecryptedPortion() {
  // Relies on the clear text leaving the font dictionary on the operand stack. The first line
  // turns that into font, font, /Private, private, so the later "2 index" reaches the font again
  // to receive CharStrings.
  std::string text =
      "dup /Private 8 dict dup begin\n"
      "/RD{string currentfile exch readstring pop}executeonly def\n"
      "/ND{noaccess def}executeonly def\n"
      "/NP{noaccess put}executeonly def\n"
      "/lenIV 4 def\n"
      "/Subrs 1 array\n"
      "dup 0 3 RD \x0B\x0C\x0D NP\n"
      "ND\n"
      "2 index /CharStrings 2 dict dup begin\n"
      "/A 5 -| ";
  // The explicit length keeps the zero byte, at which a plain literal would end. It must equal the
  // 5 announced before -|, because the data is read by count.
  text += std::string("\xFE\xFF\x00\x7D\x20", 5) + " |-\n";
  text += "/.notdef 2 RD \x8B\x0E ND\n";
  // The first put stores CharStrings in the font, the second stores Private, and only then does
  // definefont register it. The open brace after closefile would begin an unfinished procedure if
  // it were still scanned.
  text +=
      "end\n"
      "end\n"
      "readonly put\n"
      "noaccess put\n"
      "dup/FontName get exch definefont pop\n"
      "mark currentfile closefile\n"
      "this text after closefile is never read {";
  return text;
}

}  // namespace

TEST(PostScriptFontRunner, RunsClearTextAndEexecPortionIntoAFontDictionary) {
  std::string decrypted = DecryptedPortion();
  RefPtr<TdxPDFPostScriptDictionary> font =
      TdxPDFPostScriptFontRunner::Run(ToBytes(kClearText), ToBytes(decrypted));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetString("FontName"), "Test");
  EXPECT_EQ(font->GetInteger("FontType"), 1);
  EXPECT_DOUBLE_EQ(font->GetMatrix("FontMatrix")[0], 0.001);
  EXPECT_EQ(font->GetDictionary("FontInfo")->GetString("FullName"), "Test Font");
  TdxPDFArray* encoding = font->GetArray("Encoding");
  ASSERT_NE(encoding, nullptr);
  ASSERT_EQ(encoding->Count(), 256);
  // Code 65 was set after the loop; 66 still has the .notdef that the loop put in all 256 places.
  EXPECT_EQ(static_cast<TdxPDFString*>(encoding->GetElement(65))->Value(), "A");
  EXPECT_EQ(static_cast<TdxPDFString*>(encoding->GetElement(66))->Value(), ".notdef");
  TdxPDFPostScriptDictionary* priv = font->GetDictionary("Private");
  ASSERT_NE(priv, nullptr);
  EXPECT_EQ(priv->GetInteger("lenIV"), 4);
  TdxPDFArray* subrs = priv->GetArray("Subrs");
  ASSERT_NE(subrs, nullptr);
  // The last byte is a carriage return, which belongs to the string because its length decides and
  // not white space.
  EXPECT_EQ(static_cast<TdxPDFString*>(subrs->GetElement(0))->Value(), "\x0B\x0C\x0D");
  TdxPDFPostScriptDictionary* charStrings = font->GetDictionary("CharStrings");
  ASSERT_NE(charStrings, nullptr);
  // Binary charstrings, one beginning with FE FF, stay byte for byte.
  EXPECT_EQ(charStrings->GetString("A"), std::string("\xFE\xFF\x00\x7D\x20", 5));
  EXPECT_EQ(charStrings->GetString(".notdef"), "\x8B\x0E");
}

TEST(PostScriptFontRunner, FindsTheFontThroughTheFontDirectory) {
  TdxPDFPostScriptInterpreter interpreter;
  std::string decrypted = DecryptedPortion();
  // The font is registered under Test, the value that the program itself fetches from FontName for
  // definefont.
  TdxPDFPostScriptFontRunner::Run(interpreter, ToBytes(kClearText), ToBytes(decrypted));
  EXPECT_TRUE(interpreter.FileIsClosed());
  TdxPDFReferencedObject* program = interpreter.FontDirectory()->GetObject("Test");
  ASSERT_NE(dynamic_cast<TdxPDFPostScriptFontProgram*>(program), nullptr);
  // get on a font program yields its CharStrings whatever the key.
  TdxPDFPostScriptInterpreter other;
  other.Stack().Push(program);
  other.Execute(ToBytes("/anything get"));
  auto* charStrings = dynamic_cast<TdxPDFPostScriptDictionary*>(other.Stack().Peek());
  ASSERT_NE(charStrings, nullptr);
  EXPECT_TRUE(charStrings->ContainsKey("A"));
}

TEST(PostScriptFontRunner, ClearTextWithoutAFontGivesNothing) {
  // The run succeeds but leaves only a number and defines no font, which is answered with null and
  // not with an exception.
  EXPECT_EQ(TdxPDFPostScriptFontRunner::Run(ToBytes("1 2 add"), ToBytes("")), nullptr);
}

// With d for the font dictionary, the second portion goes from d to d d, then d /Self d, then d
// /Self d d. The roll makes that d d /Self d, and put stores d in itself, leaving one d on the
// stack as an ordinary font would.
TEST(PostScriptFontRunner, AFontDictionaryHoldingItselfIsRefused) {
  // Run under the leak checker: handed out, the cycle would never be freed.
  EXPECT_THROW(TdxPDFPostScriptFontRunner::Run(
                   ToBytes("2 dict begin /FontName /T def currentdict end currentfile eexec"),
                   ToBytes("dup /Self exch dup 3 1 roll put")),
               EdxPDFAbortException);
}

TEST(PostScriptFontRunner, ALargeFontFileRunsPastTheFixedBudget) {
  // As many operations as a font of a hundred thousand charstrings runs: the
  // budget of a file grows with its length, a loop in a short one does not.
  std::string text;
  // Each pass adds two operations, the number and pop, so the text holds 1200000 of them in 3.6
  // million bytes, enough for the count checked below.
  for (int i = 0; i < 600000; ++i) text += "1 pop ";
  TdxPDFPostScriptInterpreter interpreter;
  interpreter.Execute(ToBytes(text));
  EXPECT_GT(interpreter.OperationCount(), 1000000);
  TdxPDFPostScriptInterpreter looping;
  // Only 17 bytes of program ask for about a thousand million passes, so the length earns no
  // budget for them.
  EXPECT_THROW(looping.Execute(ToBytes("0 1 1e9 {pop} for")), EdxPDFAbortException);
}
