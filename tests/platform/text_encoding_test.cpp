/*
 * Checks conversions between UTF-8 and PDFDoc, Windows-1252 and UTF-16BE in both valid and
 * malformed cases.
 */
#include <gtest/gtest.h>

#include "platform/text_encoding.h"

using namespace TextEncoding;

TEST(TextEncoding, PDFDocRoundTripsEveryDefinedByte) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x16 || b == 0x7F || b == 0x9F || b == 0xAD) continue;  // read as other characters
    std::string bytes(1, static_cast<char>(b)), back;
    ASSERT_TRUE(TryEncodePDFDoc(DecodePDFDoc(bytes), back)) << b;
    EXPECT_EQ(back, bytes) << b;
  }
  EXPECT_EQ(DecodePDFDoc("\x16"), "\x17");
  EXPECT_EQ(DecodePDFDoc("\x9F"), "-");
  std::string out;
  EXPECT_FALSE(TryEncodePDFDoc("\xD0\x9F", out));  // Cyrillic has no byte
}

TEST(TextEncoding, Windows1252AndUtf16) {
  EXPECT_EQ(DecodeWindows1252("\x80\xFE"), "\xE2\x82\xAC\xC3\xBE");
  std::string text;
  // A surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The explicit length keeps the
  // trailing zero byte.
  EXPECT_TRUE(TryDecodeUtf16BE(std::string("\xD8\x3D\xDE\x00", 4), text));
  EXPECT_EQ(text, "\xF0\x9F\x98\x80");
  // A high surrogate with no low one after it is refused, as is the odd byte count below.
  EXPECT_FALSE(TryDecodeUtf16BE(std::string("\xD8\x3D", 2), text));
  EXPECT_FALSE(TryDecodeUtf16BE("abc", text));
  EXPECT_EQ(EncodeUtf16BE("\xF0\x9F\x98\x80"), std::string("\xD8\x3D\xDE\x00", 4));
  EXPECT_TRUE(IsValidUtf8("\xC3\xA9"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));  // overlong
}
