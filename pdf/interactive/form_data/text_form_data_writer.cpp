// The text format of form data: a line of names and a line of values, each
// entry ended by a tab, UTF-8 (the system's code page here).
#include <string>
#include <vector>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/interactive/form_data/form_data_value.h"
#include "pdf/interactive/form_data/form_data_writer.h"
#include "platform/stream.h"

namespace {

// A tab would split the entry on reading, and nothing in the format escapes
// one: such data cannot be saved as text.
void CheckNoTab(const std::string& text, const std::string& name, const char* what) {
  if (text.find('\t') != std::string::npos)
    TdxPDFUtils::RaiseException("The form data cannot be saved as text: the " + std::string(what) +
                                " of the field \"" + name + "\" holds a tab.");
}

std::string Quote(const std::vector<std::string>& values) {
  std::string field = "\"";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) field += "\r\n";
    for (char c : values[i]) {
      if (c == '"') field += '"';
      field += c;
    }
  }
  return field + "\"";
}

}  // namespace

void TdxPDFFormDataWriter::WriteTXT(TStream& stream) {
  std::string names;
  std::string fields;
  ForEachItem([&names, &fields](const std::string& name, const std::vector<std::string>& values) {
    CheckNoTab(name, name, "name");
    if (name.find_first_of("\r\n") != std::string::npos)
      TdxPDFUtils::RaiseException(
          "The form data cannot be saved as text: the name of the field \"" + name +
          "\" holds a line break.");
    std::vector<std::string> trimmed;
    for (const std::string& value : values) {
      trimmed.push_back(TdxPDFFormDataValue::PrepareValue(value));
      CheckNoTab(trimmed.back(), name, "value");
      // Inside a quoted list CR LF separates the values.
      if (values.size() > 1 && trimmed.back().find("\r\n") != std::string::npos)
        TdxPDFUtils::RaiseException(
            "The form data cannot be saved as text: a value of the field \"" + name +
            "\" holds a line break.");
    }
    names += name + "\t";
    // One value is written as it is, unless reading would take it for a quoted list.
    if (trimmed.size() == 1 &&
        (trimmed[0].empty() ||
         (trimmed[0][0] != '"' && trimmed[0].find_first_of("\r\n") == std::string::npos)))
      fields += trimmed[0];
    else
      fields += Quote(trimmed);
    fields += "\t";
  });
  const std::string text = names + "\r\n" + fields + "\r\n";
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}
