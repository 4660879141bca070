#pragma once
// Font programs for the tests: fixtures built with fontTools, installed
// fonts, and sfnt files assembled from raw tables.
#include <map>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace FontFixtures {

// The font of tests/fontfile/sfnt/build_fixture_font.py NAME; empty (and a
// test failure) when the script cannot run.
TBytes Build(const std::string& name);
TBytes ReadBytes(const std::string& path);
// The TrueType and OpenType files of fonts-dejavu, fonts-liberation and fonts-urw-base35.
std::vector<std::string> InstalledFonts();
// An sfnt file of the given tables (tag to bytes), directory in tag order.
TBytes AssembleSfnt(const std::map<std::string, TBytes>& tables, bool openType = false);
// Big-endian helpers for table bytes.
void PutU16(TBytes& bytes, uint32_t value);
void PutU32(TBytes& bytes, uint32_t value);

}  // namespace FontFixtures
