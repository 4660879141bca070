/*
 * Builds small CFF font programs byte by byte for the tests. Build lays out the header and the
 * indexes that follow it and appends the caller's data, while the other helpers encode the
 * numbers, operators and indexes that go inside.
 */
#include "tests/fontfile/cff_fixture.h"

// Takes five bytes whatever the value, so an offset can change without moving what follows: 65536
// gives 29, 0, 1, 0, 0.
TBytes CFFFixture::Int(int value) {
  uint32_t v = static_cast<uint32_t>(value);
  return {29, static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

TBytes CFFFixture::Op(int key) {
  // A key above 0xFF gives the escape and its low byte: 0x0C07 becomes 12, 7.
  if (key > 0xFF) return {12, static_cast<uint8_t>(key & 0xFF)};
  return {static_cast<uint8_t>(key)};
}

TBytes CFFFixture::Join(const std::vector<TBytes>& parts) {
  TBytes result;
  for (const auto& part : parts) result.insert(result.end(), part.begin(), part.end());
  return result;
}

TBytes CFFFixture::Index(const std::vector<TBytes>& objects) {
  TBytes result{static_cast<uint8_t>(objects.size() >> 8), static_cast<uint8_t>(objects.size())};
  if (objects.empty()) return result;
  result.push_back(4);
  uint32_t offset = 1;
  auto put = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) result.push_back(static_cast<uint8_t>(v >> shift));
  };
  // n objects take n + 1 offsets, counted from 1: sizes 3 and 2 give 1, 4, 6.
  put(offset);
  for (const auto& object : objects) put(offset += static_cast<uint32_t>(object.size()));
  for (const auto& object : objects) result.insert(result.end(), object.begin(), object.end());
  return result;
}

TBytes CFFFixture::CharStrings(int count) {
  return Index(std::vector<TBytes>(static_cast<size_t>(count), TBytes{14}));
}

TBytes CFFFixture::Build(const std::function<TBytes(int base)>& topDict, const TBytes& data,
                         const std::vector<std::string>& strings, const std::string& name) {
  std::vector<TBytes> stringObjects;
  for (const auto& text : strings) stringObjects.emplace_back(text.begin(), text.end());
  auto layout = [&](int base) {
    return Join({{1, 0, 4, 4},
                 Index({TBytes(name.begin(), name.end())}),
                 Index({topDict(base)}),
                 Index(stringObjects),
                 Index({})});
  };
  // The first pass only measures and the second writes the real offsets, so topDict must return
  // the same number of bytes for any base.
  int base = static_cast<int>(layout(0).size());
  return Join({layout(base), data});
}
