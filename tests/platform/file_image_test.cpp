#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_image.h"

namespace fs = std::filesystem;

namespace {

// The copy is the file as it was read: truncating or rewriting the file later
// changes nothing in it (and raises no SIGBUS), small files and large ones alike.
TEST(FileImage, ChangesOfTheFileOnDiskDoNotReachTheCopy) {
  const std::string name = (fs::temp_directory_path() / "qv-image-XXXXXX").string();
  std::string path = name;
  int handle = ::mkstemp(path.data());
  ASSERT_GE(handle, 0);
  ::close(handle);
  for (size_t size : {size_t(0), size_t(100), size_t(3) << 20}) {
    SCOPED_TRACE(size);
    std::string text(size, 'a');
    for (size_t i = 0; i < size; i += 4096) text[i] = static_cast<char>('b' + i / 4096 % 20);
    {
      TFileStream file(path, TFileMode::fmCreate);
      file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    }
    std::shared_ptr<const TFileImage> image = TFileImage::Load(path);
    ASSERT_EQ(image->Size(), static_cast<int64_t>(size));
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    {
      TFileStream file(path, TFileMode::fmCreate);
      file.WriteBuffer("zz", 2);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->Data()), size), text);
  }
  fs::remove(path);
  EXPECT_THROW(TFileImage::Load(path), EStreamError);
}

}  // namespace
