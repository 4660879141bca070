#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/writer/custom_stream.h"
#include "platform/bytes.h"

class IdxPDFEncryptionInfo;

// Writes PDF syntax to an output stream: every number, name and string the
// engine writes has one form, given here.
class TdxPDFWriter {
 public:
  TdxPDFWriter(TdxPDFDocumentCustomStream* stream, bool freeStream);
  // Wraps any stream; the wrapper is owned in every case, the stream when asked.
  TdxPDFWriter(TStream* stream, bool freeStream);
  virtual ~TdxPDFWriter();
  TdxPDFWriter(const TdxPDFWriter&) = delete;
  TdxPDFWriter& operator=(const TdxPDFWriter&) = delete;

  TdxPDFDocumentCustomStream* Stream() const { return FStream; }
  // Not owned.
  IdxPDFEncryptionInfo* EncryptionInfo() const { return FEncryptionInfo; }
  int32_t CurrentObjectNumber() const { return FCurrentObjectNumber; }

  void WriteByte(uint8_t value) { FStream->WriteByte(value); }
  void WriteBytes(const TBytes& bytes) { FStream->WriteArray(bytes); }
  void WriteBytes(const void* buffer, int64_t count) { FStream->WriteArray(buffer, count); }
  void WriteSpace() { WriteByte(' '); }
  void WriteLineFeed() { FStream->WriteString("\r\n"); }
  void WriteOpenBracket() { FStream->WriteOpenBracket(); }
  void WriteCloseBracket() { FStream->WriteCloseBracket(); }
  void WriteOpenDictionary() { FStream->WriteString("<<"); }
  void WriteCloseDictionary() { FStream->WriteString(">> "); }
  void WriteInteger(int64_t value);
  // "0.######": at most six decimals, no exponent.
  void WriteDouble(double value);
  // "/" and the name with "#", delimiters and bytes outside 21..7E as #xx.
  void WriteName(std::string_view name);
  // Keywords and other ASCII text, byte for byte.
  void WriteString(std::string_view text, bool withLineEnd = false);
  // A literal string: CR, LF, "(", ")" and "\" escaped, other bytes as they are.
  void WriteStringValue(std::string_view bytes);
  void WriteHexadecimalString(std::string_view bytes);
  void WriteHexadecimalString(const TBytes& bytes);
  // A string's bytes unchanged: literal when printable, hexadecimal otherwise.
  void WriteStringBytes(std::string_view bytes);

  void BeginWriteObject(int32_t number);
  void EndWriteObject();
  // The bytes encrypted for the current object (generation 0), or a copy.
  TBytes Encrypt(const TBytes& bytes);
  TBytes EncryptString(const TBytes& bytes);

  static std::string EscapeName(std::string_view name);

 protected:
  void SetEncryptionInfo(IdxPDFEncryptionInfo* info) { FEncryptionInfo = info; }
  // The object strings and streams are encrypted for, without writing its header.
  void SetCurrentObjectNumber(int32_t number) { FCurrentObjectNumber = number; }

 private:
  bool FFreeStream;
  TdxPDFDocumentCustomStream* FStream;
  int32_t FCurrentObjectNumber = dxPDFUndefinedNumber;
  IdxPDFEncryptionInfo* FEncryptionInfo = nullptr;
};
