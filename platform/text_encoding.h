#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text encodings. Every decoded text is UTF-8; "Try" functions return false
// (and leave the output empty) when the input is not valid in that encoding.
namespace TextEncoding {

// Code points of UTF-8 text; invalid sequences give U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view text);
std::string CodePointsToUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);
bool IsValidUtf8(std::string_view bytes);

std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates give U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-16 big-endian bytes; false for an odd byte count or an unpaired surrogate.
bool TryDecodeUtf16BE(std::string_view bytes, std::string& text);
// UTF-16 big-endian bytes of the text, without a byte-order mark.
std::string EncodeUtf16BE(std::string_view text);

// Windows-1252, the fixed "ANSI" code page; its five unassigned bytes map to C1 controls.
std::string DecodeWindows1252(std::string_view bytes);
// False when a character has no byte in Windows-1252.
bool TryEncodeWindows1252(std::string_view text, std::string& bytes);
char32_t Windows1252ToCodePoint(uint8_t byte);

// PDFDocEncoding: byte 0x16 reads as U+0017, the undefined 0x7F, 0x9F and 0xAD read as "-".
std::string DecodePDFDoc(std::string_view bytes);
char32_t PDFDocToCodePoint(uint8_t byte);
// False when a character has no byte in PDFDocEncoding.
bool TryEncodePDFDoc(std::string_view text, std::string& bytes);

// ISO 8859-1: each byte is the code point of the same value.
std::string DecodeLatin1(std::string_view bytes);

bool TryDecodeAscii(std::string_view bytes, std::string& text);

}  // namespace TextEncoding
