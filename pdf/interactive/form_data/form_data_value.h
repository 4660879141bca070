#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"

// The value holder of a form data node: one entry per value (a multi-select
// list gives several). A holder bound to a document field reads its list from
// the field and hands every change back to it.
class TdxPDFFormDataValue {
 public:
  TdxPDFFormDataValue() = default;
  virtual ~TdxPDFFormDataValue() = default;
  TdxPDFFormDataValue(const TdxPDFFormDataValue&) = delete;
  TdxPDFFormDataValue& operator=(const TdxPDFFormDataValue&) = delete;

  // The kind of the field a bound holder belongs to.
  virtual TdxPDFInteractiveFormFieldType GetFieldType() const { return ftUnknown; }
  // The list (a bound holder refills it from its field first).
  virtual const std::vector<std::string>& GetValue() { return FValue; }
  // Empties the list (a bound holder also gives its field its default value).
  virtual void Reset() { FValue.clear(); }

  // Replace or extend the list; each change is reported through Changed.
  void SetValues(std::vector<std::string> values);
  void AddValue(std::string value);

  // The entries joined by CR LF.
  static std::string JoinLines(const std::vector<std::string>& lines);
  // One entry per line; CR LF, CR and LF end lines, and a line end at the
  // very end starts no further entry (so "" gives no entries).
  static std::vector<std::string> SplitLines(std::string_view text);
  // The text without the bytes below 33 (spaces and control characters) at both ends.
  static std::string PrepareValue(std::string_view text);

 protected:
  // The list changed; a bound holder hands its text to the field.
  virtual void Changed() {}

  std::vector<std::string> FValue;
};
