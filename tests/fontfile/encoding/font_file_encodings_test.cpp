/*
 * Checks the built-in font encodings by looking up single codes and counting whole dictionaries.
 * The encodings are shared instances reached through Instance(), and FindName answers a pointer
 * that is null when a code has no entry. The reversed Mac Roman encoding is tested apart, because
 * it fills only the name-to-code direction.
 */
#include "fontfile/encoding/font_file_encodings.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
  const TdxFontFileCustomEncoding* Encoding;
  uint8_t Code;
  const char* Name;  // nullptr: no entry
};

TEST(FontFileEncodings, CodesAndNames) {
  const auto* standard = &TdxFontFileStandardEncoding::Instance();
  const auto* winAnsi = &TdxFontFileWinAnsiEncoding::Instance();
  const auto* macRoman = &TdxFontFileMacRomanEncoding::Instance();
  const auto* symbol = &TdxFontFileSymbolEncoding::Instance();
  const auto* dingbats = &TdxFontFileZapfDingbatsEncoding::Instance();
  // The cases favour codes where encodings disagree: 0x27 is quoteright in the standard encoding
  // but quotesingle in WinAnsi. WinAnsi also gives one name to several codes, such as bullet at
  // 0x81 and 0x95.
  const CodeCase cases[] = {
      {standard, 0x27, "quoteright"}, {standard, 0x60, "quoteleft"}, {standard, 0xA4, "fraction"},
      {standard, 0x7F, nullptr},      {standard, 0x80, nullptr},     {winAnsi, 0x27, "quotesingle"},
      {winAnsi, 0x60, "grave"},       {winAnsi, 0x80, "Euro"},       {winAnsi, 0x95, "bullet"},
      {winAnsi, 0x81, "bullet"},      {winAnsi, 0xA0, "space"},      {winAnsi, 0x0D, "space"},
      {winAnsi, 0xAD, nullptr},       {winAnsi, 0x09, nullptr},      {macRoman, 0x8E, "eacute"},
      {macRoman, 0xDB, "currency"},   {macRoman, 0xCA, nullptr},     {macRoman, 0xAD, nullptr},
      {macRoman, 0xF0, nullptr},      {symbol, 0x41, "Alpha"},       {symbol, 0xA0, "Euro"},
      {symbol, 0xF0, nullptr},        {symbol, 0x80, nullptr},       {dingbats, 0x21, "a1"},
      {dingbats, 0xF1, "a201"},       {dingbats, 0xF8, "a186"},      {dingbats, 0xF9, "a195"},
      {dingbats, 0xF0, nullptr},      {dingbats, 0x80, nullptr},
  };
  for (const auto& c : cases) {
    const std::string* name = c.Encoding->FindName(c.Code);
    // The null test comes first, so a missing entry fails the expectation instead of being
    // dereferenced.
    if (c.Name)
      EXPECT_TRUE(name && *name == c.Name) << c.Encoding->GetName() << " " << int(c.Code);
    else
      EXPECT_EQ(name, nullptr) << c.Encoding->GetName() << " " << int(c.Code);
  }
  // The totals catch an entry added or lost at a code that the cases above do not try.
  const std::pair<const TdxFontFileCustomEncoding*, size_t> sizes[] = {
      {standard, 149}, {macRoman, 207}, {winAnsi, 225}, {symbol, 189}, {dingbats, 188}};
  for (auto [encoding, size] : sizes)
    EXPECT_EQ(encoding->Dictionary().size(), size) << encoding->GetName();
}

// The reversed size equals the 207 codes of the forward encoding, so no two Mac Roman codes
// compete for one name. The forward dictionary and the name stay empty, as in a plain base object.
TEST(FontFileEncodings, ReversedMacRomanAndEmptyBase) {
  const auto& reversed = TdxFontFileMacRomanReversedEncoding::Instance();
  EXPECT_EQ(reversed.ReversedDictionary().at("eacute"), 0x8E);
  EXPECT_EQ(reversed.ReversedDictionary().at("space"), 0x20);
  EXPECT_EQ(reversed.ReversedDictionary().count("Euro"), 0u);
  EXPECT_EQ(reversed.ReversedDictionary().size(), 207u);
  EXPECT_TRUE(reversed.Dictionary().empty());
  EXPECT_EQ(reversed.GetName(), "");
  TdxFontFileCustomEncoding base;
  EXPECT_TRUE(base.Dictionary().empty());
  EXPECT_EQ(base.GetName(), "");
}

}  // namespace
