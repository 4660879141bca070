/*
 * Keeps a node's list of values and converts between such a list and plain text. Edits end in
 * Changed, the hook through which a derived holder passes the new list on.
 */
#include "pdf/interactive/form_data/form_data_value.h"

void TdxPDFFormDataValue::SetValues(std::vector<std::string> values) {
  FValue = std::move(values);
  Changed();
}

void TdxPDFFormDataValue::AddValue(std::string value) {
  FValue.push_back(std::move(value));
  // Runs per added value, so a bound field is updated after every single one.
  Changed();
}

std::string TdxPDFFormDataValue::JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

std::vector<std::string> TdxPDFFormDataValue::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF is skipped as a pair: "a\r\n\r\nb" gives "a", "" and "b", not extra empty entries.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::string TdxPDFFormDataValue::PrepareValue(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) < 33) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) < 33) --last;
  // Text with nothing but such bytes leaves first equal to last and gives "".
  return std::string(text.substr(first, last - first));
}
