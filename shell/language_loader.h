#pragma once

#include <string>
#include <vector>

#include "platform/bytes.h"

// One text of the current language.
struct TqvLanguageLoaderRecord {
  std::string Code;
  std::string Text;
};

// The texts of one language from the language table (an XML document: root
// "lang", one "item" per text with its "code" and one element per language).
class TqvLanguageLoader {
 public:
  // Loads from FileXML when that file exists, else from FileStreamXML when set.
  void Open();
  // Raises std::runtime_error when the table cannot be parsed.
  void LoadXML(const std::string& fileName);
  // The first text whose code matches without regard to case, else the code
  // followed by " (NO TEXT)".
  std::string GetText(const std::string& code) const;
  // The same without the fallback: nullptr when the language has no such text.
  const std::string* FindText(const std::string& code) const;

  const std::vector<TqvLanguageLoaderRecord>& Texts() const { return FTexts; }

  std::string LanguageCode;
  std::string FileXML;
  // The embedded table; set by the main window for the duration of a load.
  const TBytes* FileStreamXML = nullptr;

 private:
  void LoadDocument(const char* data, size_t size, const std::string& fileName);

  std::vector<TqvLanguageLoaderRecord> FTexts;
};

// The language codes and the list entries of the language combo.
namespace TqvLanguages {
inline constexpr const char* English = "eng";
inline constexpr const char* SerbianLatin = "srb_lat";
inline constexpr const char* SerbianCyrillic = "srb_cyr";

struct TEntry {
  const char* Caption;
  const char* Code;
};
// Sorted by caption, as the combo shows them.
const std::vector<TEntry>& Entries();
// ASCII lower case: the codes are compared after it.
std::string LowerCase(const std::string& text);
bool IsKnownCode(const std::string& code);
}  // namespace TqvLanguages
