/*
 * Reads the language table's XML and keeps the texts of one language as code and text pairs.
 * Callers set LanguageCode and a source, the file name or the embedded bytes, then call Open,
 * which picks the source; LoadXML gets the bytes and LoadDocument parses them. A load replaces the
 * texts of the one before, and the lookups search whatever the last load left.
 */
#include "shell/language_loader.h"
#include "shell/trim.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <stdexcept>

namespace TqvLanguages {

const std::vector<TEntry>& Entries() {
  static const std::vector<TEntry> entries = {
      {"English", English},
      {"Srpski (latinica)", SerbianLatin},
      {"Српски (ћирилица)", SerbianCyrillic},
  };
  return entries;
}

std::string LowerCase(const std::string& text) {
  std::string result = text;
  // Bytes outside A to Z pass unchanged, so UTF-8 sequences survive whatever the locale is.
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return result;
}

bool IsKnownCode(const std::string& code) {
  // The entry codes are not lowered here, so they must be written in lower case: "SRB_LAT" matches
  // "srb_lat".
  std::string lower = LowerCase(code);
  return std::any_of(Entries().begin(), Entries().end(),
                     [&](const TEntry& entry) { return lower == entry.Code; });
}

}  // namespace TqvLanguages

void TqvLanguageLoader::Open() {
  if (FileXML.empty() && !FileStreamXML) return;
  std::error_code error;
  // The error_code overload turns a bad path into false instead of an exception, which lets the
  // embedded table step in.
  if (!FileXML.empty() && std::filesystem::is_regular_file(FileXML, error)) {
    LoadXML(FileXML);
  } else if (FileStreamXML) {
    LoadXML({});
  }
}

void TqvLanguageLoader::LoadXML(const std::string& fileName) {
  std::string name = Trim(fileName);
  if (LanguageCode.empty()) LanguageCode = TqvLanguages::English;
  // Emptied before reading: after a load that throws, there are no texts rather than the old
  // language's.
  FTexts.clear();
  if (!name.empty()) {
    std::ifstream file(name, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot open " + name);
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LoadDocument(data.data(), data.size(), name);
  } else if (FileStreamXML) {
    LoadDocument(reinterpret_cast<const char*>(FileStreamXML->data()), FileStreamXML->size(),
                 "the language table");
  }
}

void TqvLanguageLoader::LoadDocument(const char* data, size_t size, const std::string& fileName) {
  pugi::xml_document document;
  pugi::xml_parse_result parsed =
      document.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    throw std::runtime_error(std::string(parsed.description()) + " in " + fileName + " at offset " +
                             std::to_string(parsed.offset));
  }
  // Without a "lang" root this is a null node with no children, so the result is an empty table
  // and no error.
  pugi::xml_node root = document.child("lang");
  // Element names are compared exactly below, so the table has to name its languages in lower
  // case. The lowered code stays in the public field.
  LanguageCode = TqvLanguages::LowerCase(LanguageCode);
  for (pugi::xml_node item : root.children()) {
    for (pugi::xml_node child : item.children()) {
      // The first element of the language wins. An item without one adds no record, and GetText
      // then answers with its fallback.
      if (LanguageCode == child.name()) {
        FTexts.push_back({item.child("code").child_value(), child.child_value()});
        break;
      }
    }
  }
}

const std::string* TqvLanguageLoader::FindText(const std::string& code) const {
  std::string lower = TqvLanguages::LowerCase(code);
  for (const TqvLanguageLoaderRecord& record : FTexts) {
    // The pointer leads into FTexts and is valid until the next load.
    if (TqvLanguages::LowerCase(record.Code) == lower) return &record.Text;
  }
  return nullptr;
}

std::string TqvLanguageLoader::GetText(const std::string& code) const {
  const std::string* text = FindText(code);
  return text ? *text : code + " (NO TEXT)";
}
