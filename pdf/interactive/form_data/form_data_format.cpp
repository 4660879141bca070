/*
 * Picks a form data format, for saving from a file name and for loading from the first bytes of a
 * stream. Both fall back to text, so neither reports an unknown format.
 */
#include "pdf/interactive/form_data/form_data_format.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/scope_exit.h"
#include "platform/stream.h"

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Only the text is lowered, so the prefix must be given in lower case.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

TdxPDFFormDataFormat GetFormDataFormatByExtension(std::string_view fileName) {
  size_t slash = fileName.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  // Searched after the last slash, so a dot in a folder name does not count: "a.fdf/data" gives
  // text.
  size_t dot = base.find_last_of('.');
  std::string extension;
  if (dot != std::string_view::npos)
    for (char c : base.substr(dot + 1))
      extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "xml") return dfXML;
  if (extension == "xfd") return dfXFDF;
  if (extension == "fdf") return dfFDF;
  return dfTXT;
}

TdxPDFFormDataFormat DetectFormDataFormat(TStream& stream) {
  const int64_t position = stream.GetPosition();
  TdxScopeExit restore([&stream, position] { stream.SetPosition(position); });
  // A position at or past the end gives 0, hence an empty head and text.
  const int64_t count = std::clamp<int64_t>(stream.GetSize() - position, 0, 50);
  std::string head(static_cast<size_t>(count), '\0');
  head.resize(static_cast<size_t>(stream.Read(head.data(), count)));
  std::string_view text = head;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (StartsWithIgnoringCase(text, "%fdf-")) return dfFDF;
  if (StartsWithIgnoringCase(text, "<?xml")) return dfXML;
  return dfTXT;
}
