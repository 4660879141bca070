/*
 * Supplies font data to the tests: fonts made by a Python script, fonts installed on the machine,
 * and containers put together from tables in memory. Build runs the script through a temporary
 * file and keeps the result for the life of the process. PutU16 and PutU32 append big-endian
 * numbers, and AssembleSfnt uses them to write a directory followed by the tables.
 */
#include "tests/fontfile/support/font_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "tests/support/process.h"

namespace FontFixtures {

TBytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(file), {});
}

TBytes Build(const std::string& name) {
  static std::mutex lock;
  static std::map<std::string, TBytes> built;
  // Held while the script runs as well, so threads asking for the same font wait for one build
  // rather than sharing an output file.
  std::lock_guard<std::mutex> guard(lock);
  if (auto it = built.find(name); it != built.end()) return it->second;
  // The process id keeps test processes running side by side from overwriting each other's file.
  const std::string output = (std::filesystem::temp_directory_path() /
                              ("qv_fixture_" + std::to_string(getpid()) + "_" + name + ".ttf"))
                                 .string();
  auto result = TestProcess::Run("/usr/bin/python3 " +
                                 TestProcess::Quote(std::string(QV_SOURCE_DIR) +
                                                    "/tests/fontfile/sfnt/build_fixture_font.py") +
                                 " " + name + " " + TestProcess::Quote(output));
  EXPECT_EQ(result.Status, 0) << result.Err;
  TBytes bytes = ReadBytes(output);
  std::filesystem::remove(output);
  // The result is kept even when empty, so a failed script isn't run again in this process and
  // later calls get the empty bytes.
  return built[name] = bytes;
}

std::vector<std::string> InstalledFonts() {
  std::vector<std::string> result;
  for (const char* dir :
       {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
        "/usr/share/fonts/opentype/urw-base35"}) {
    std::error_code error;
    // With the error code a missing directory gives an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      const auto ext = entry.path().extension();
      if (ext == ".ttf" || ext == ".otf") result.push_back(entry.path().string());
    }
  }
  // Directory order is unspecified; sorting makes the order of the checks repeatable.
  std::sort(result.begin(), result.end());
  return result;
}

// Keeps just the low 16 bits, so larger values are cut without notice.
void PutU16(TBytes& bytes, uint32_t value) {
  bytes.push_back(static_cast<uint8_t>(value >> 8));
  bytes.push_back(static_cast<uint8_t>(value));
}

void PutU32(TBytes& bytes, uint32_t value) {
  PutU16(bytes, value >> 16);
  PutU16(bytes, value & 0xFFFF);
}

TBytes AssembleSfnt(const std::map<std::string, TBytes>& tables, bool openType) {
  TBytes out;
  if (openType)
    out = {'O', 'T', 'T', 'O'};
  else
    PutU32(out, 0x00010000);
  PutU16(out, static_cast<uint32_t>(tables.size()));
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, 0);
  // Offsets are worked out before the data is written, so both loops must go through the tables in
  // the same order and round alike. Tables of 5 and 6 bytes start at 12 + 32 = 44 and 52, and the
  // font ends at 60.
  uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
  for (const auto& [tag, data] : tables) {
    // Tags must be four characters long, or the 16-byte records after this one would be shifted.
    out.insert(out.end(), tag.begin(), tag.end());
    // Checksums and the search fields above are left 0, so these fonts suit readers that don't
    // verify them.
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, static_cast<uint32_t>(data.size()));
    offset += (static_cast<uint32_t>(data.size()) + 3) / 4 * 4;
  }
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), data.begin(), data.end());
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return out;
}

}  // namespace FontFixtures
