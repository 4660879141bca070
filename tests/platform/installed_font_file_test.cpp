// Installed families found by name through fontconfig, and their files read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/ft_face.h"
#include "platform/installed_font_file.h"

namespace {

// One name asked for and the installed family it must resolve to.
struct TResolveCase {
  const char* Name;
  const char* Family;  // empty: none
};

TEST(InstalledFontFileTest, NamesResolveToInstalledFamiliesOnly) {
  const TResolveCase cases[] = {
      {"Liberation Sans", "Liberation Sans"},
      // Metric-compatible families stand for the Windows ones.
      {"Times New Roman", "Liberation Serif"},
      {"Arial", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
      // Generic families and fontconfig's own syntax are no family names.
      {"sans-serif", ""},
      {"Liberation Sans:bold", ""},
      {"No Such Family", ""},
      {"", ""},
  };
  for (const TResolveCase& c : cases)
    EXPECT_EQ(InstalledFonts::ResolveFamily(c.Name), c.Family) << c.Name;
  // The explicit length of 7 keeps the embedded NUL and the x after it. Such a name must be
  // refused, not cut down to "Arial", which would resolve.
  EXPECT_EQ(InstalledFonts::ResolveFamily(std::string("Arial\0x", 7)), "");
}

TEST(InstalledFontFileTest, FacesByStyleAndTheirFiles) {
  std::optional<TInstalledFontFile> bold = InstalledFonts::FindFontFile("Arial", true, false);
  ASSERT_TRUE(bold) << "fonts-liberation is missing";
  EXPECT_EQ(bold->FamilyName, "Liberation Sans");
  EXPECT_TRUE(bold->Bold);
  EXPECT_FALSE(bold->Italic);
  EXPECT_NE(bold->FileName.find("LiberationSans-Bold"), std::string::npos);
  // The second argument is the largest size accepted, here 64 MiB; the read with 1000 below must
  // fail on the same file.
  TBytes data = InstalledFonts::ReadFontFile(*bold, 64 << 20);
  ASSERT_FALSE(data.empty());
  EXPECT_NE(TdxFTFace::CreateFromMemory(data), nullptr);
  // Larger than allowed, or no regular file: nothing is read.
  EXPECT_TRUE(InstalledFonts::ReadFontFile(*bold, 1000).empty());
  // A copy of a valid entry with only the path changed, so the folder alone can be the reason for
  // the empty result.
  TInstalledFontFile folder = *bold;
  folder.FileName = "/usr/share/fonts";
  EXPECT_TRUE(InstalledFonts::ReadFontFile(folder, 64 << 20).empty());
  EXPECT_FALSE(InstalledFonts::FindFontFile("No Such Family", false, false));
}

// Overwrites four bytes with the value, highest byte first as font files store numbers: 20 becomes
// 0, 0, 0, 20. The bytes from at to at + 3 must already exist.
void Put32(std::string& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// A collection of two faces made from two files; each face read out of it
// opens as the file it came from.
TEST(InstalledFontFileTest, FacesOfACollectionBecomeFilesOfTheirOwn) {
  std::optional<TInstalledFontFile> sans =
      InstalledFonts::FindFontFile("DejaVu Sans", false, false);
  std::optional<TInstalledFontFile> mono = InstalledFonts::FindFontFile("Liberation Mono", 0, 0);
  ASSERT_TRUE(sans && mono);
  std::string collection = "ttcf";
  // Version 1.0 and a face count of 2. The length is given because the literal begins with a NUL,
  // which would otherwise end it.
  collection += std::string("\0\1\0\0\0\0\0\2", 8);
  // The header takes 12 bytes and each face offset 4, so 12 + 2 * 4 = 20; the offsets are filled
  // in below.
  collection.resize(20, '\0');
  std::vector<int> glyphCounts;
  for (int face = 0; face < 2; ++face) {
    TBytes file = InstalledFonts::ReadFontFile(face ? *mono : *sans, 64 << 20);
    // Kept to tell the faces apart when they are read back.
    glyphCounts.push_back(TdxFTFace::CreateFromMemory(file)->GlyphCount());
    std::string data(file.begin(), file.end());
    const size_t start = collection.size();
    // The offset slots lie at byte 12 for the first face and 16 for the second.
    Put32(collection, 12 + 4 * static_cast<size_t>(face), static_cast<uint32_t>(start));
    int tables = static_cast<uint8_t>(data[4]) << 8 | static_cast<uint8_t>(data[5]);
    for (int i = 0; i < tables; ++i) {
      // Table records start at byte 12, take 16 bytes each and hold the table's offset at their
      // byte 8, so the first two offsets are at 20 and 36.
      size_t offset = 12 + 16 * static_cast<size_t>(i) + 8;
      uint32_t value =
          static_cast<uint8_t>(data[offset]) << 24 | static_cast<uint8_t>(data[offset + 1]) << 16 |
          static_cast<uint8_t>(data[offset + 2]) << 8 | static_cast<uint8_t>(data[offset + 3]);
      // Table offsets count from the start of the whole file, so each one moves by the place where
      // this font begins in the collection; unshifted, they would point into the wrong data.
      Put32(data, offset, value + static_cast<uint32_t>(start));
    }
    collection += data;
  }
  std::string path = testing::TempDir() + "/two-faces.ttc";
  std::ofstream(path, std::ios::binary) << collection;
  for (int face = 0; face < 2; ++face) {
    TBytes data = InstalledFonts::ReadFontFile({"", path, face, false, false}, 64 << 20);
    std::shared_ptr<const TdxFTFace> opened = TdxFTFace::CreateFromMemory(data);
    ASSERT_NE(opened, nullptr) << face;
    EXPECT_EQ(opened->GlyphCount(), glyphCounts[static_cast<size_t>(face)]);
  }
  // A face the collection does not have, and a directory past the file's end.
  EXPECT_TRUE(InstalledFonts::ReadFontFile({"", path, 2, false, false}, 64 << 20).empty());
  // Replaces the first face's offset with the file size, so its table directory would begin just
  // past the last byte.
  Put32(collection, 12, static_cast<uint32_t>(collection.size()));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << collection;
  EXPECT_TRUE(InstalledFonts::ReadFontFile({"", path, 0, false, false}, 64 << 20).empty());
}

}  // namespace
