/*
 * Converts between program text in UTF-8 and the bytes of PDF strings, and writes strings, names
 * and comments. Text is encoded when it is set and decoded when it is asked for, so the stored
 * value can go to the writer as it is.
 */
#include "pdf/base/objects/pdf_string.h"

#include "pdf/base/writer/pdf_writer.h"
#include "platform/text_encoding.h"

RefPtr<TdxPDFString> TdxPDFString::CreateFromText(std::string_view text) {
  return MakeRef<TdxPDFString>(EncodeText(text));
}

std::string TdxPDFString::EncodeText(std::string_view text) {
  std::string bytes;
  if (TextEncoding::TryEncodePDFDoc(text, bytes)) return bytes;
  return "\xFE\xFF" + TextEncoding::EncodeUtf16BE(text);
}

std::string TdxPDFString::DecodeText(std::string_view bytes) {
  if (bytes.size() > 1 && static_cast<uint8_t>(bytes[0]) == 0xFE &&
      static_cast<uint8_t>(bytes[1]) == 0xFF) {
    // Lenient: a stray odd byte is dropped and unpaired surrogates become U+FFFD,
    // rather than losing the whole text.
    std::u16string units;
    // Bytes pair up high first: 20 AC becomes the unit 0x20AC. The loop starts at 2 to pass over
    // the FE FF mark.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) |
                                     static_cast<uint8_t>(bytes[i + 1]));
    return TextEncoding::Utf16ToUtf8(units);
  }
  return TextEncoding::DecodePDFDoc(bytes);
}

std::string TdxPDFString::Text() const {
  return DecodeText(FValue);
}

void TdxPDFString::Write(TdxPDFWriter& writer) const {
  if (writer.EncryptionInfo()) {
    // Encrypted bytes can take any value, so they are written in hexadecimal, which needs no
    // escapes.
    TBytes encrypted = writer.EncryptString(ToBytes(FValue));
    writer.WriteHexadecimalString(encrypted);
    return;
  }
  writer.WriteStringBytes(FValue);
}

void TdxPDFName::Write(TdxPDFWriter& writer) const {
  writer.WriteName(FValue);
}

void TdxPDFComment::Write(TdxPDFWriter& writer) const {
  writer.WriteByte('%');
  writer.WriteString(FValue);
}
