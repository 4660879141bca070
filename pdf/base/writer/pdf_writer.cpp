/*
 * Turns numbers, names, strings and object frames into PDF tokens and passes them to one output
 * stream. The escaping routines build their text in memory first and hand it over in one call.
 * BeginWriteObject stores the object number that Encrypt and EncryptString use, so encryption has
 * to happen before EndWriteObject clears it. Without encryption information both return the bytes
 * unchanged.
 */
#include "pdf/base/writer/pdf_writer.h"

#include <charconv>

#include "pdf/base/objects/encryption_info.h"
#include "pdf/base/utils/pdf_utils.h"

TdxPDFWriter::TdxPDFWriter(TdxPDFDocumentCustomStream* stream, bool freeStream)
    : FFreeStream(freeStream), FStream(stream) {}

TdxPDFWriter::TdxPDFWriter(TStream* stream, bool freeStream)
    : FFreeStream(true), FStream(new TdxPDFDocumentCustomStream(stream, freeStream)) {}

TdxPDFWriter::~TdxPDFWriter() {
  if (FFreeStream) delete FStream;
}

void TdxPDFWriter::WriteInteger(int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room. No terminator is written, hence the length taken from result.ptr.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  FStream->WriteArray(buffer, result.ptr - buffer);
}

void TdxPDFWriter::WriteDouble(double value) {
  FStream->WriteString(TdxPDFUtils::FormatPDFNumber(value));
}

std::string TdxPDFWriter::EscapeName(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(name.size());
  for (char c : name) {
    // Unsigned, or a byte from 80 up could turn negative and index outside kHex.
    uint8_t b = static_cast<uint8_t>(c);
    // The range test catches blanks, controls and non-ASCII bytes; the switch adds the printable
    // characters that would end the name or be taken for an escape. "A B#" becomes "A#20B#23".
    bool escape = b < 0x21 || b > 0x7E;
    switch (b) {
      case '#':
      case '/':
      case '(':
      case ')':
      case '<':
      case '>':
      case '[':
      case ']':
      case '{':
      case '}':
      case '%':
        escape = true;
        break;
    }
    if (escape) {
      result += '#';
      result += kHex[b >> 4];
      result += kHex[b & 15];
    } else {
      result += c;
    }
  }
  return result;
}

void TdxPDFWriter::WriteName(std::string_view name) {
  WriteByte('/');
  FStream->WriteString(EscapeName(name));
}

void TdxPDFWriter::WriteString(std::string_view text, bool withLineEnd) {
  FStream->WriteString(text);
  if (withLineEnd) WriteLineFeed();
}

void TdxPDFWriter::WriteStringValue(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '(';
  for (char c : bytes) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      // A raw CR in a literal string is read back as LF, so it would not survive unescaped.
      case '\r':
        out += "\\r";
        break;
      case '(':
      case ')':
      case '\\':
        out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
  out += ')';
  FStream->WriteString(out);
}

void TdxPDFWriter::WriteHexadecimalString(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2 + 2);
  out += '<';
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  out += '>';
  FStream->WriteString(out);
}

void TdxPDFWriter::WriteHexadecimalString(const TBytes& bytes) {
  WriteHexadecimalString(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TdxPDFWriter::WriteStringBytes(std::string_view bytes) {
  // Binary and non-ASCII bytes go out in hexadecimal, which no reader or
  // transport can alter; plain text stays readable.
  for (char c : bytes) {
    // One such byte sends the whole string to hexadecimal: 41 80 becomes <4180>. Tab, CR and LF do
    // not.
    uint8_t b = static_cast<uint8_t>(c);
    if ((b < 0x20 && b != '\n' && b != '\r' && b != '\t') || b > 0x7E) {
      WriteHexadecimalString(bytes);
      return;
    }
  }
  WriteStringValue(bytes);
}

void TdxPDFWriter::BeginWriteObject(int32_t number) {
  FCurrentObjectNumber = number;
  WriteInteger(number);
  FStream->WriteString(" 0 obj\r\n");
}

void TdxPDFWriter::EndWriteObject() {
  // The leading line break keeps endobj apart from the last token of the body.
  FStream->WriteString("\r\nendobj\r\n");
  FCurrentObjectNumber = dxPDFUndefinedNumber;
}

TBytes TdxPDFWriter::Encrypt(const TBytes& bytes) {
  if (!FEncryptionInfo) return bytes;
  return FEncryptionInfo->Encrypt(bytes, FCurrentObjectNumber, 0);
}

TBytes TdxPDFWriter::EncryptString(const TBytes& bytes) {
  if (!FEncryptionInfo) return bytes;
  return FEncryptionInfo->EncryptString(bytes, FCurrentObjectNumber, 0);
}
