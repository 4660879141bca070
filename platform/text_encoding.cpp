/*
 * Converts between UTF-8 and other encodings by way of Unicode code points. NextCodePoint reads
 * UTF-8 and AppendUtf8 writes it, so the conversions share one treatment of bad input: it comes
 * out as U+FFFD. The single-byte encodings combine ranges that map directly with small tables,
 * which are indexed when decoding and searched when encoding. The Try functions hand over their
 * result only at the end, so a failure halfway leaves the output empty.
 */
#include "platform/text_encoding.h"

#include <array>

namespace TextEncoding {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// 0x80..0x9F of Windows-1252.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 0x18..0x1F of PDFDocEncoding.
constexpr std::array<char32_t, 8> kPDFDocLow = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                                0x02DD, 0x02DB, 0x02DA, 0x02DC};
// 0x80..0xA0 of PDFDocEncoding.
constexpr std::array<char32_t, 33> kPDFDocHigh = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x002D, 0x20AC};

// Decodes one UTF-8 sequence at text[i]; advances i. Returns kReplacement for bad input.
char32_t NextCodePoint(std::string_view text, size_t& i, bool& valid) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t b0 = byte(i);
  valid = true;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // The lead byte's high bits give the length and its low bits the first part of the value. E2 82
  // AC starts with cp = 0x02, becomes 0x82 after the second byte and 0x20AC after the third.
  int length;
  char32_t cp;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
  } else {
    // A stray continuation byte, or F8 to FF. Each failure moves on by just one byte, so the
    // callers' loops advance and reading can pick up at the next good lead byte.
    ++i;
    valid = false;
    return kReplacement;
  }
  // A sequence cut off by the end of the text gives one U+FFFD for each byte left: a final E2 82
  // gives two.
  if (i + length > text.size()) {
    ++i;
    valid = false;
    return kReplacement;
  }
  for (int k = 1; k < length; ++k) {
    uint8_t b = byte(i + k);
    // Skipping the lead byte alone keeps the byte that broke the sequence: C3 41 gives U+FFFD and
    // then "A".
    if ((b & 0xC0) != 0x80) {
      ++i;
      valid = false;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest value that needs each length, indexed by length. It rejects overlong forms: C0 80
  // decodes to 0, below the 0x80 a two-byte sequence must reach.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    valid = false;
    return kReplacement;
  }
  i += length;
  return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string Utf8ToCodePoints(std::string_view text) {
  std::u32string result;
  // A code point takes at least one byte, so the byte count is enough room.
  result.reserve(text.size());
  bool valid;
  for (size_t i = 0; i < text.size();) result += NextCodePoint(text, i, valid);
  return result;
}

std::string CodePointsToUtf8(std::u32string_view codePoints) {
  std::string result;
  result.reserve(codePoints.size());
  for (char32_t cp : codePoints) AppendUtf8(result, cp);
  return result;
}

bool IsValidUtf8(std::string_view bytes) {
  bool valid = true;
  // The flag decides, not the returned value: a properly encoded U+FFFD in the input is valid.
  // Empty input is valid too.
  for (size_t i = 0; i < bytes.size() && valid;) NextCodePoint(bytes, i, valid);
  return valid;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string result;
  result.reserve(text.size());
  bool valid;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = NextCodePoint(text, i, valid);
    if (cp >= 0x10000) {
      // Above U+FFFF the value less 0x10000 is split into two ten-bit halves. U+1F600 leaves
      // 0xF600, which gives D83D and DE00.
      cp -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (cp >> 10));
      result += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      result += static_cast<char16_t>(cp);
    }
  }
  return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low surrogate went into this character; without the extra step it would be read again
      // as an unpaired one.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = kReplacement;
    }
    AppendUtf8(result, u);
  }
  return result;
}

bool TryDecodeUtf16BE(std::string_view bytes, std::string& text) {
  text.clear();
  if (bytes.size() % 2 != 0) return false;
  std::string result;
  result.reserve(bytes.size());
  size_t n = bytes.size() / 2;
  // The high byte comes first: 20 AC gives 0x20AC.
  auto unit = [&](size_t k) {
    return static_cast<char32_t>((static_cast<uint8_t>(bytes[2 * k]) << 8) |
                                 static_cast<uint8_t>(bytes[2 * k + 1]));
  };
  for (size_t i = 0; i < n; ++i) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      // Unlike Utf16ToUtf8, which puts U+FFFD for an unpaired surrogate, this refuses the whole
      // input.
      if (i + 1 >= n) return false;
      char32_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
    AppendUtf8(result, u);
  }
  text = std::move(result);
  return true;
}

std::string EncodeUtf16BE(std::string_view text) {
  // Malformed UTF-8 does not fail here: it has become U+FFFD and is written as FF FD.
  std::u16string units = Utf8ToUtf16(text);
  std::string result;
  result.reserve(units.size() * 2);
  for (char16_t u : units) {
    result += static_cast<char>(u >> 8);
    result += static_cast<char>(u & 0xFF);
  }
  return result;
}

char32_t Windows1252ToCodePoint(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
  return byte;
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(result, Windows1252ToCodePoint(static_cast<uint8_t>(c)));
  return result;
}

bool TryEncodeWindows1252(std::string_view text, std::string& bytes) {
  bytes.clear();
  std::string result;
  for (char32_t cp : Utf8ToCodePoints(text)) {
    // 0x80 to 0x9F are left to the table. The unassigned bytes stand there as themselves, so
    // U+0081 gives byte 0x81, while U+0080 is not in it and fails.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      result += static_cast<char>(cp);
      continue;
    }
    bool found = false;
    for (size_t k = 0; k < kWindows1252High.size() && !found; ++k)
      if (kWindows1252High[k] == cp) {
        result += static_cast<char>(0x80 + k);
        found = true;
      }
    // Malformed UTF-8 ends here as well, since U+FFFD is in neither the direct ranges nor the
    // table.
    if (!found) return false;
  }
  bytes = std::move(result);
  return true;
}

char32_t PDFDocToCodePoint(uint8_t byte) {
  // The exceptions are tested before the fall-through, where a byte stands for the code point of
  // the same value. Byte 0xA0 is the table's last entry and reads as U+20AC, not as a no-break
  // space.
  if (byte == 0x16) return 0x17;
  if (byte >= 0x18 && byte <= 0x1F) return kPDFDocLow[byte - 0x18];
  if (byte == 0x7F || byte == 0xAD) return 0x2D;
  if (byte >= 0x80 && byte <= 0xA0) return kPDFDocHigh[byte - 0x80];
  return byte;
}

std::string DecodePDFDoc(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(result, PDFDocToCodePoint(static_cast<uint8_t>(c)));
  return result;
}

bool TryEncodePDFDoc(std::string_view text, std::string& bytes) {
  bytes.clear();
  std::string result;
  for (char32_t cp : Utf8ToCodePoints(text)) {
    // Characters that read back as themselves.
    if ((cp < 0x18 && cp != 0x16) || (cp >= 0x20 && cp < 0x7F) ||
        (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD)) {
      result += static_cast<char>(cp);
      continue;
    }
    // What gets here has a table entry or no byte at all. U+20AC gives 0xA0, but U+00A0 and U+00AD
    // fail, because the bytes of those values read back as other characters.
    bool found = false;
    for (size_t k = 0; k < kPDFDocLow.size() && !found; ++k)
      if (kPDFDocLow[k] == cp) {
        result += static_cast<char>(0x18 + k);
        found = true;
      }
    for (size_t k = 0; k < kPDFDocHigh.size() && !found; ++k)
      if (kPDFDocHigh[k] == cp && cp != 0x2D) {
        result += static_cast<char>(0x80 + k);
        found = true;
      }
    if (!found) return false;
  }
  bytes = std::move(result);
  return true;
}

std::string DecodeLatin1(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size());
  // The cast matters where char is signed: byte 0xE9 would otherwise widen to a huge value, and
  // AppendUtf8 would write U+FFFD.
  for (char c : bytes) AppendUtf8(result, static_cast<uint8_t>(c));
  return result;
}

bool TryDecodeAscii(std::string_view bytes, std::string& text) {
  text.clear();
  for (char c : bytes)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  // ASCII bytes are already UTF-8, so they are copied unchanged.
  text = std::string(bytes);
  return true;
}

}  // namespace TextEncoding
