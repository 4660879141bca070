#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/byte_search.h"

namespace {

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// Every place of the text in and around the sixteen-byte steps, at the start
// and the end of the data, against memmem; near misses (the first and last
// bytes right, a middle one wrong) are passed over.
TEST(ByteSearch, FindsTheFirstPlaceAsMemmemDoes) {
  for (const std::string text : {"endobj", " obj", "ob", "%%EOF", "endstream"})
    for (size_t size = 0; size < 70; ++size)
      for (size_t place = 0; place <= size + 1; ++place) {
        std::string data(size, 'x');
        // A near miss first, then the text.
        if (text.size() > 2 && size >= 2 * text.size()) {
          std::string miss = text;
          miss[1] = 'y';
          data.replace(0, miss.size(), miss);
        }
        if (place + text.size() <= size) data.replace(place, text.size(), text);
        SCOPED_TRACE(text + " in " + std::to_string(size) + " bytes at " + std::to_string(place));
        const uint8_t* found = FindBytes(Bytes(data), data.size(), text);
        const void* expected =
            size ? memmem(data.data(), data.size(), text.data(), text.size()) : nullptr;
        EXPECT_EQ(static_cast<const void*>(found), expected);
      }
  EXPECT_EQ(FindBytes(Bytes("abc"), 3, ""), nullptr);
  const std::string twice = std::string(40, '.') + "endobj" + std::string(3, '.') + "endobj";
  EXPECT_EQ(FindBytes(Bytes(twice), twice.size(), "endobj"), Bytes(twice) + 40);
}

}  // namespace
