#pragma once

#include <cstdint>
#include <string_view>

class TdxPDFDictionary;

// Reading and writing of decode parameters, kept in one place so that it can
// move onto the dictionary's typed accessors. Every reader accepts a null dictionary.
namespace TdxPDFFilterParameters {

// The number under the key (a real rounded half to even, clamped to 32 bits),
// or the default when the key is absent or holds no number.
int32_t GetInteger(const TdxPDFDictionary* dictionary, std::string_view key, int32_t defaultValue);
// The Boolean under the key, or the default when it is absent or of another kind.
bool GetBoolean(const TdxPDFDictionary* dictionary, std::string_view key, bool defaultValue);
// A Boolean, or an integer taken as false for 0 and true otherwise; the default else.
bool GetFlag(const TdxPDFDictionary* dictionary, std::string_view key, bool defaultValue);

void AddInteger(TdxPDFDictionary* dictionary, std::string_view key, int64_t value);
void AddBoolean(TdxPDFDictionary* dictionary, std::string_view key, bool value);

}  // namespace TdxPDFFilterParameters
