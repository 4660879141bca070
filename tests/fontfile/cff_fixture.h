#pragma once
// Small CFF programs built byte by byte for the tests: offsets in the Top
// DICT are 5-byte integers, so the layout is known before the data.
#include <functional>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace CFFFixture {
TBytes Int(int value);
// One operator: a byte, or 0x0C00 + the byte after the escape.
TBytes Op(int key);
TBytes Index(const std::vector<TBytes>& objects);
TBytes Join(const std::vector<TBytes>& parts);
// n charstrings that are just endchar.
TBytes CharStrings(int count);
// Header, Name INDEX, Top DICT INDEX (made by topDict from the offset at
// which data starts), String INDEX, empty Global Subr INDEX, then data.
TBytes Build(const std::function<TBytes(int base)>& topDict, const TBytes& data,
             const std::vector<std::string>& strings = {}, const std::string& name = "Test");
}  // namespace CFFFixture
