#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"

class TdxPDFDictionary;

// The reads of /Encrypt dictionary entries, all in one place. References are
// followed where the dictionary's GetObject follows them.
class TdxPDFEncryptDictionaryValues {
 public:
  // An integer, or a real rounded half to even; the default otherwise.
  static int64_t GetInteger(const TdxPDFDictionary* dictionary, std::string_view key,
                            int64_t defaultValue);
  static bool GetBoolean(const TdxPDFDictionary* dictionary, std::string_view key,
                         bool defaultValue);
  // A string's bytes (a name's too); empty otherwise.
  static TBytes GetBytes(const TdxPDFDictionary* dictionary, std::string_view key);
  // A name's (or string's) value; the default otherwise.
  static std::string GetName(const TdxPDFDictionary* dictionary, std::string_view key,
                             const std::string& defaultValue = {});
  static const TdxPDFDictionary* GetDictionary(const TdxPDFDictionary* dictionary,
                                               std::string_view key);
  static bool Contains(const TdxPDFDictionary* dictionary, std::string_view key);
};
