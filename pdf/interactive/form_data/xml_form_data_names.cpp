/*
 * Turns a field's full name into a usable XML element name, byte by byte.
 */
#include "pdf/interactive/form_data/xml_form_data_names.h"

namespace {

bool IsNameStart(unsigned char c) {
  // Bytes from 0x80 on pass, which keeps UTF-8 sequences whole.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsNameByte(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

std::string TdxXMLFormDataNames::ElementName(std::string_view fullName) {
  std::string name;
  for (char c : fullName) {
    if (c == ' ') continue;
    name += IsNameByte(static_cast<unsigned char>(c)) ? c : '_';
  }
  // "1st name" has become "1stname" here and ends as "_1stname"; an empty name gives "_".
  if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0]))) {
    // Appended, not inserted: GCC 12 warns falsely on the insert at -O3.
    std::string prefixed(1, '_');
    prefixed += name;
    name = std::move(prefixed);
  }
  return name;
}
