#pragma once

#include <string>
#include <string_view>

#include "pdf/base/objects/pdf_value.h"

// A PDF string. Its value is the string's bytes exactly as in the file; text
// set by the program is encoded once (PDFDocEncoding where it can hold the
// text, else FE FF and UTF-16BE) and decoded by Text.
class TdxPDFString : public TdxPDFValue {
 public:
  explicit TdxPDFString(std::string bytes = {}) : FValue(std::move(bytes)) {}
  // A string holding program text (UTF-8), encoded for the file.
  static RefPtr<TdxPDFString> CreateFromText(std::string_view text);

  TdxPDFBaseType ObjectType() const override { return otString; }
  void Write(TdxPDFWriter& writer) const override;

  const std::string& Value() const { return FValue; }
  void SetValue(std::string bytes) { FValue = std::move(bytes); }
  // The value taken as a PDF text string, as UTF-8.
  std::string Text() const;
  void SetText(std::string_view text) { FValue = EncodeText(text); }

  // Bytes of a text string: PDFDocEncoding when possible, else FE FF + UTF-16BE.
  static std::string EncodeText(std::string_view text);
  // UTF-16BE after FE FF, else PDFDocEncoding.
  static std::string DecodeText(std::string_view bytes);

 protected:
  std::string FValue;
};

// A name: its value has no leading "/" and its #xx escapes already decoded.
class TdxPDFName : public TdxPDFString {
 public:
  explicit TdxPDFName(std::string value = {}) : TdxPDFString(std::move(value)) {}
  TdxPDFBaseType ObjectType() const override { return otName; }
  void Write(TdxPDFWriter& writer) const override;
};

// A comment: its value has no leading "%".
class TdxPDFComment : public TdxPDFString {
 public:
  explicit TdxPDFComment(std::string value = {}) : TdxPDFString(std::move(value)) {}
  TdxPDFBaseType ObjectType() const override { return otComment; }
  void Write(TdxPDFWriter& writer) const override;
};
