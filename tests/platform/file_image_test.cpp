#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file_image.h"

namespace fs = std::filesystem;

namespace {

class FileImage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-image-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FFolder = pattern;
  }
  void TearDown() override { fs::remove_all(FFolder); }
  std::string Path(const char* name) const { return (FFolder / name).string(); }
  static void Put(const std::string& path, const std::string& text) {
    TFileStream file(path, TFileMode::fmCreate);
    file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }
  static std::string Text(size_t size) {
    std::string text(size, 'a');
    for (size_t i = 0; i < size; i += 4096) text[i] = static_cast<char>('b' + i / 4096 % 20);
    return text;
  }
  static std::string Read(const TFileImage& image) {
    return std::string(reinterpret_cast<const char*>(image.Data()),
                       static_cast<size_t>(image.Size()));
  }

  fs::path FFolder;
};

// A file replaced on disk (as a save replaces it, by renaming over it) leaves
// the copy as it was read, small files (copied) and large ones (mapped) alike.
TEST_F(FileImage, AFileReplacedOnDiskLeavesTheCopy) {
  for (size_t size : {size_t(0), size_t(100), size_t(3) << 20}) {
    SCOPED_TRACE(size);
    const std::string text = Text(size);
    Put(Path("doc.pdf"), text);
    std::shared_ptr<const TFileImage> image = TFileImage::Load(Path("doc.pdf"));
    Put(Path("new.pdf"), "other");
    ASSERT_EQ(std::rename(Path("new.pdf").c_str(), Path("doc.pdf").c_str()), 0);
    EXPECT_EQ(Read(*image), text);
    EXPECT_FALSE(image->ChangedOnDisk());
  }
  EXPECT_THROW(TFileImage::Load(Path("none.pdf")), EStreamError);
}

// A file written into in place: a large one (mapped) shows the new bytes and
// says so; a small one was copied and stays as read.
TEST_F(FileImage, AFileWrittenIntoInPlaceIsSeenChanged) {
  for (size_t size : {size_t(100), size_t(3) << 20}) {
    SCOPED_TRACE(size);
    const std::string text = Text(size);
    Put(Path("doc.pdf"), text);
    std::shared_ptr<const TFileImage> image = TFileImage::Load(Path("doc.pdf"));
    EXPECT_FALSE(image->ChangedOnDisk());
    // Written through the same file (not replaced), shorter than it was.
    Put(Path("doc.pdf"), "zz");
    EXPECT_EQ(image->ChangedOnDisk(), size > 100);
    if (size == 100) {
      EXPECT_EQ(Read(*image), text);
    }
  }
}

// A file truncated while open raises no SIGBUS: a small one was copied, a
// large one reads as zeros where its pages are gone.
TEST_F(FileImage, AFileTruncatedWhileOpenStaysReadable) {
  for (size_t size : {size_t(100), size_t(3) << 20}) {
    SCOPED_TRACE(size);
    const std::string text = Text(size);
    Put(Path("doc.pdf"), text);
    std::shared_ptr<const TFileImage> image = TFileImage::Load(Path("doc.pdf"));
    ASSERT_EQ(image->Size(), static_cast<int64_t>(size));
    ASSERT_EQ(::truncate(Path("doc.pdf").c_str(), 4096), 0);
    const std::string seen = Read(*image);
    ASSERT_EQ(seen.size(), size);
    EXPECT_EQ(seen.compare(0, 4096, text, 0, 4096), 0);
    for (size_t i = 4096; i < size; ++i)
      if (seen[i] != text[i] && seen[i] != 0) FAIL() << "byte " << i;
  }
}

// Resident memory of the process in bytes.
int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? int64_t(resident) * ::sysconf(_SC_PAGESIZE) : -1;
}

// Pages given back read the same bytes again: a mapped file's (also once the
// file is renamed over or truncated), and a copy's, which keeps its memory.
// The mapped file's pages stop counting as the process's memory.
TEST_F(FileImage, PagesGivenBackReadTheSameAgain) {
  const size_t large = size_t(8) << 20;
  struct TCase {
    const char* Name;
    size_t Size;
    bool FromStream;
    bool Replace;
    bool Truncate;
  };
  for (const TCase& c : {TCase{"small file", 100, false, false, false},
                         TCase{"mapped file", large, false, false, false},
                         TCase{"copy from a stream", large, true, false, false},
                         TCase{"mapped file renamed over", large, false, true, false},
                         TCase{"mapped file truncated", large, false, false, true}}) {
    SCOPED_TRACE(c.Name);
    const std::string text = Text(c.Size);
    Put(Path("doc.pdf"), text);
    std::shared_ptr<const TFileImage> image;
    if (c.FromStream) {
      TFileStream file(Path("doc.pdf"), TFileMode::fmOpenRead);
      image = TFileImage::Load(file);
    } else {
      image = TFileImage::Load(Path("doc.pdf"));
    }
    ASSERT_EQ(Read(*image), text);
    if (c.Replace) {
      Put(Path("new.pdf"), "other");
      ASSERT_EQ(std::rename(Path("new.pdf").c_str(), Path("doc.pdf").c_str()), 0);
    }
    if (c.Truncate) {
      ASSERT_EQ(::truncate(Path("doc.pdf").c_str(), 4096), 0);
    }
    const int64_t before = ResidentBytes();
    image->ReleaseResidentPages();
    const int64_t after = ResidentBytes();
    if (c.Size == large && !c.FromStream && !c.Truncate) {
      EXPECT_LT(after, before - (4 << 20));
    }
    const std::string seen = Read(*image);
    ASSERT_EQ(seen.size(), c.Size);
    if (!c.Truncate) {
      EXPECT_EQ(seen, text);
      continue;
    }
    EXPECT_EQ(seen.compare(0, 4096, text, 0, 4096), 0);
    for (size_t i = 4096; i < c.Size; ++i)
      if (seen[i] != text[i] && seen[i] != 0) FAIL() << "byte " << i;
  }
}

}  // namespace
