// Reads the text format of form data: a line of names and a line of values,
// both split at tabs.
#include <string>
#include <string_view>
#include <vector>

#include "pdf/interactive/form_data/form_data.h"
#include "pdf/interactive/form_data/form_data_reader.h"
#include "platform/stream.h"
#include "platform/text_encoding.h"

namespace {

// UTF-8 from a byte order mark's encoding; without one UTF-8 when the bytes
// are UTF-8, else Windows-1252 (files made on Windows).
std::string DecodeText(const TBytes& data) {
  std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  const bool littleEndian = bytes.substr(0, 2) == "\xFF\xFE";
  if (littleEndian || bytes.substr(0, 2) == "\xFE\xFF") {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<uint8_t>(bytes[i]);
      const auto second = static_cast<uint8_t>(bytes[i + 1]);
      units += static_cast<char16_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
    }
    return TextEncoding::Utf16ToUtf8(units);
  }
  if (TextEncoding::IsValidUtf8(bytes)) return std::string(bytes);
  return TextEncoding::DecodeWindows1252(bytes);
}

std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  for (;;) {
    size_t tab = line.find('\t');
    parts.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return parts;
    line.remove_prefix(tab + 1);
  }
}

// A quoted list: the quotes around it dropped, doubled quotes made single,
// split at CR LF.
std::vector<std::string> Unquote(std::string_view field) {
  field.remove_prefix(1);
  if (!field.empty()) field.remove_suffix(1);
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    text += field[i];
    if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') ++i;
  }
  std::vector<std::string> values;
  if (text.empty()) return values;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    values.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return values;
    start = end + 2;
  }
}

}  // namespace

void TdxPDFFormDataReader::ReadTXT(TStream& stream) {
  const std::string text = DecodeText(ReadData(stream));
  std::string_view rest = text;
  const size_t lineEnd = rest.find_first_of("\r\n");
  const std::string_view names = rest.substr(0, lineEnd);
  std::string_view fields;
  if (lineEnd != std::string_view::npos) {
    rest.remove_prefix(lineEnd + (rest.substr(lineEnd, 2) == "\r\n" ? 2 : 1));
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
    fields = rest;
  }
  if (names.empty() || fields.empty()) return;
  const std::vector<std::string_view> nameParts = SplitAtTabs(names);
  const std::vector<std::string_view> fieldParts = SplitAtTabs(fields);
  for (size_t i = 0; i < nameParts.size(); ++i) {
    // The tab that ends the line leaves an empty last name: no entry.
    if (nameParts[i].empty()) continue;
    const std::string_view field = i < fieldParts.size() ? fieldParts[i] : std::string_view();
    TdxPDFFormData* node = FRoot.GetItem(nameParts[i]);
    if (!field.empty() && field[0] == '"')
      node->ValueHolder().SetValues(Unquote(field));
    else
      node->SetValue(field);
  }
}
